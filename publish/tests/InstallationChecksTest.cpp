// What the author learns before and after a conversion: the installation's
// player files checked before it starts, and the converter's errors read
// from its log afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "publish/ConversionProblems.h"
#include "publish/PlayerFiles.h"
#include "shared/TextConversion.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const char* name) {
  fs::path dir = fs::path(FW_TEST_BINARY_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(PlayerFiles, EachMissingFileIsNamedAndAWholeInstallationPasses) {
  const fs::path root = Scratch("PlayerFiles");
  const std::u16string install = Utf8ToWide(root.string());
  const char* files[] = {"Fenwright/lessonplayer/index.html",
                         "Fenwright/lessonplayer/player.js",
                         "Fenwright/lessonplayer/application.xml",
                         "Fenwright/lessonplayer/ruffle.js",
                         "Fenwright/lessonplayer/core.ruffle.0123abcd.js",
                         "Fenwright/lessonplayer/0123abcd.wasm.js"};
  for (const char* f : files) Touch(root / f);
  EXPECT_TRUE(MissingPlayerFiles(install).empty());
  EXPECT_EQ(MissingPlayerFilesMessage(install), u"");

  // The emulator's build-named files are matched by their pattern only: a
  // bare ".wasm" or a folder of the right name does not count.
  fs::remove(root / "Fenwright/lessonplayer/0123abcd.wasm.js");
  Touch(root / "Fenwright/lessonplayer/0123abcd.wasm");
  fs::remove(root / "Fenwright/lessonplayer/ruffle.js");
  fs::create_directories(root / "Fenwright/lessonplayer/ruffle.js");
  EXPECT_EQ(MissingPlayerFiles(install),
            (std::vector<std::u16string>{u"Fenwright/lessonplayer/ruffle.js", u"Fenwright/lessonplayer/*.wasm.js"}));
  const std::u16string message = MissingPlayerFilesMessage(install);
  EXPECT_NE(message.find(u"\n  Fenwright/lessonplayer/*.wasm.js"), std::u16string::npos);
  EXPECT_NE(message.find(u"cmake --install"), std::u16string::npos);

  EXPECT_EQ(MissingPlayerFiles(u"").size(), std::size(files));
  EXPECT_NE(MissingPlayerFilesMessage(u"").find(u"InstallPath"), std::u16string::npos);
}

TEST(ConversionProblems, TheLogsErrorCountAndFirstReasonsAreReadAsPlainText) {
  const fs::path dir = Scratch("ConversionProblems");
  // The shape of the converter's log: info lines, error lines, the count.
  std::ofstream(dir / "convertLog.html")
      << "<html><body>\n    <br><font color='#000000'> INFO:Processing slide: 1...</font>\n"
      << "<br><font color='#CC0000'><b>ERROR (minor):[0]</b> Stack=Slide::Import:the chart &amp; its "
         "&lt;data&gt; were left out. Reason=</font>\n"
      << "<br><font color='#FF0000'><b>ERROR (major):[1]</b> Stack=Picture: Reason=bad\n  JPEG</font>\n"
      << "<br><font color='#990000'><b>ERROR (normal):[2]</b> third</font>\n"
      << "<li><font face='Arial'>Number of errors = 4</font></li></body></html>\n";
  ConversionProblems p = ReadConversionProblems(Utf8ToWide((dir / "convertLog.html").string()), 2);
  EXPECT_EQ(p.errors, 4);  // the stated count, more than the lines
  ASSERT_EQ(p.reasons.size(), 2u);
  EXPECT_EQ(p.reasons[0], u"ERROR (minor):[0] Stack=Slide::Import:the chart & its <data> were left out.");
  EXPECT_EQ(p.reasons[1], u"ERROR (major):[1] Stack=Picture: Reason=bad JPEG");

  // A clean log, a missing log and one without the count.
  std::ofstream(dir / "clean.html") << "<br><font> INFO:x</font><li>Number of errors = 0</li>";
  EXPECT_EQ(ReadConversionProblems(Utf8ToWide((dir / "clean.html").string())).errors, 0);
  EXPECT_EQ(ReadConversionProblems(Utf8ToWide((dir / "none.html").string())).errors, 0);
  std::ofstream(dir / "cut.html") << "<br><b>ERROR (minor):[0]</b> cut short <fo";
  p = ReadConversionProblems(Utf8ToWide((dir / "cut.html").string()));
  EXPECT_EQ(p.errors, 1);
  ASSERT_EQ(p.reasons.size(), 1u);
  EXPECT_EQ(p.reasons[0], u"ERROR (minor):[0] cut short");
}

}  // namespace
