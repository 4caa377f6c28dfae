// The names the lesson player builds from a course's data (movies, sounds,
// the logo a setting names) are files inside the course folder: its
// safeName, run in node over the installed player script, takes only a
// relative path without "..", scheme, drive or UNC prefix, also once its
// %-escapes are decoded as a browser decodes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process/Process.h"
#include "platform/testing/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The text as a JSON string.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

TEST(LessonPlayerNames, OnlyRelativeNamesInsideTheCourseAreTaken) {
  FW_NEED_TOOL(fw_test::Installed("node"), "runs the player's script in node");
  const struct {
    std::string name;
    bool taken;
  } cases[] = {
      {"slide_1.swf", true},
      {"fonts/font_1.swf", true},
      {"My Logo.png", true},
      {"caf%C3%A9.png", true},
      {"x..y.swf", true},
      {"\xe6\x97\xa5\xe6\x9c\xac.png", true},
      {"", false},
      {"\\\\host\\x.swf", false},  // a UNC name
      {"//host/x.swf", false},
      {"\\x.swf", false},
      {"/etc/passwd", false},  // a leading slash
      {"%2fetc/passwd", false},
      {"..", false},
      {"../x.swf", false},
      {"fonts/../../x.swf", false},
      {"..\\x.swf", false},
      {"%2e%2e/x.swf", false},
      {"%2E%2E%2Fx.swf", false},
      {"%252e%252e/x.swf", false},  // escaped twice
      {"./x.swf", false},
      {"C:x.swf", false},  // a drive
      {"c:\\x.swf", false},
      {"http:", false},  // a scheme
      {"http://127.0.0.1/x.swf", false},
      {"javascript:alert(1)", false},
      {"HTTPS:x.swf", false},
      {"x\x01.swf", false},
      {"%E0%A4%A", false},  // an escape that does not decode
  };
  const fs::path dir = fs::path(FW_TEST_BINARY_DIR) / "player-names";
  fs::create_directories(dir);
  std::ofstream names(dir / "names.txt", std::ios::binary);
  for (const auto& c : cases) names << Json(c.name) << "\n";
  names.close();
  platform::process::RunResult r = platform::process::Run(
      {"node", FW_SOURCE_DIR "/publish/tests/data/player_names.js",
       FW_TEST_TREE "/Fenwright/lessonplayer/player.js", (dir / "names.txt").string()},
      {}, 60000);
  ASSERT_TRUE(r.started) << r.error;
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream answers(r.output);
  for (const auto& c : cases) {
    std::string answer;
    ASSERT_TRUE(std::getline(answers, answer)) << r.output;
    EXPECT_EQ(answer, c.taken ? "1" : "0") << Json(c.name);
  }
}

}  // namespace
