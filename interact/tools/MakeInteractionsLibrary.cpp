// Writes the installation's Interactions Library into the folder given:
// the quiz and survey builders, one interaction with its configuration,
// play and thumbnail movies, and the on-demand viewer, each movie with a
// picture of the same name. The movies are small: frame labels (Play,
// Config, PrepareConfig, Thumbnail) and the first frame's variables that
// tell the add-in what they are.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/flash/SwfMovie.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"

namespace fs = std::filesystem;
using Vars = std::vector<std::pair<std::u16string, std::u16string>>;

namespace {

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// A movie and its picture (a plain swatch of the colour).
bool Movie(const fs::path& folder, const std::string& name, uint32_t colour, const Vars& variables) {
  platform::flash::SwfMovie movie;
  movie.version = 8;
  movie.width = 640;
  movie.height = 480;
  movie.frameRate = 12;
  movie.background = colour;
  movie.labels = {{"Config", 1}, {"PrepareConfig", 2}, {"Play", 3}, {"Thumbnail", 4}};
  movie.frameCount = 4;
  movie.variables = variables;
  platform::imaging::Image picture(80, 60, platform::imaging::PixelFormat::Rgb32);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.SetPixel(x, y, 0xFF000000u | colour);
  return WriteFile(folder / (name + ".swf"), platform::flash::WriteSwfMovie(movie)) &&
         WriteFile(folder / (name + ".png"), platform::imaging::EncodePng(picture));
}

Vars Builder(const std::u16string& title, const std::u16string& type, const std::u16string& play) {
  return {{u"xoData.xoSupportsNavUI", u"true"}, {u"xoData.xoTitleBarText", title},
          {u"xoData.xoSOType", type},           {u"xoData.xoFramemodeSWFs.play", play},
          {u"xoData.xoPreferredWidth", u"800"}, {u"xoData.xoPreferredHeight", u"600"}};
}

Vars Player(const std::u16string& type) {
  return {{u"xoCanBeRequired", u"true"},
          {u"xoCanBeScored", u"true"},
          {u"xoVisitReporting", u"true"},
          {u"xoData.xoSOType", type}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_interactions_library FOLDER\n");
    return 2;
  }
  const fs::path root(argv[1]);
  std::error_code ec;
  for (const char* sub : {"quizzes", "surveys", "Matching", "Other"}) fs::create_directories(root / sub, ec);
  bool ok =
      Movie(root / "quizzes", "Quiz Builder", 0x2050A0, Builder(u"Quiz Builder", u"quiz", u"Quiz.swf")) &&
      Movie(root / "quizzes", "Quiz", 0x3060B0, Player(u"quiz")) &&
      Movie(root / "surveys", "Survey Builder", 0x20A050,
            Builder(u"Survey Builder", u"survey", u"Survey.swf")) &&
      Movie(root / "surveys", "Survey", 0x30B060, Player(u"survey")) &&
      Movie(root / "Matching", "Matching", 0xA05020,
            {{u"xoData.xoSOType", u"matching"},
             {u"xoData.xoFramemodeSWFs.config", u"Matching Config.swf"},
             {u"xoData.xoFramemodeSWFs.play", u"Matching Play.swf"},
             {u"xoData.xoFramemodeSWFs.thumbnail", u"Matching Thumbnail.swf"}}) &&
      Movie(root / "Matching", "Matching Config", 0xA06030, {{u"xoData.xoSOType", u"matching"}}) &&
      Movie(root / "Matching", "Matching Play", 0xB07040, Player(u"matching")) &&
      Movie(root / "Matching", "Matching Thumbnail", 0xC08050, {}) &&
      Movie(root / "Other", "ODAssetViewer", 0x808080, {{u"xoData.xoSOType", u"odcontent"}});
  if (!ok) {
    std::fprintf(stderr, "make_interactions_library: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
