/*
 * Tests whether the files of the lesson player are present below the installation folder and words
 * the message for those that are not. A fixed list of relative paths is checked one by one on
 * disk, where a pattern is satisfied by a single matching file. The message is built from that
 * result, and an empty text means that nothing is missing. No result is kept, so a repaired
 * installation is noticed at the next call.
 */
#include "publish/PlayerFiles.h"

#include <filesystem>
#include <system_error>

#include "shared/PathUtil.h"
#include "shared/TextConversion.h"

namespace stdfs = std::filesystem;

namespace {

// Relative paths; "*" in a file name matches any text of one name.
// (A missing converter is told by the run itself: it cannot be started.)
constexpr const char16_t* kNeeded[] = {
    u"Fenwright/lessonplayer/index.html",       u"Fenwright/lessonplayer/player.js",
    u"Fenwright/lessonplayer/application.xml",  u"Fenwright/lessonplayer/ruffle.js",
    u"Fenwright/lessonplayer/core.ruffle.*.js", u"Fenwright/lessonplayer/*.wasm.js",
};

// Only the first star is a wildcard, and it must stand for at least one character:
// "core.ruffle.js" has 14 characters and fails against "core.ruffle.*.js", whose fixed parts take
// 15. The length test also keeps head and tail from overlapping.
bool Matches(const std::string& name, const std::string& pattern) {
  const size_t star = pattern.find('*');
  if (star == std::string::npos) return name == pattern;
  const std::string head = pattern.substr(0, star), tail = pattern.substr(star + 1);
  return name.size() > head.size() + tail.size() && name.compare(0, head.size(), head) == 0 &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// A folder or file that cannot be read counts as absent. The star is looked for in the file name
// alone; the folder part is taken literally.
bool Present(const stdfs::path& folder, const std::string& pattern) {
  std::error_code ec;
  if (pattern.find('*') == std::string::npos) return stdfs::is_regular_file(folder / pattern, ec);
  for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && Matches(it->path().filename().string(), pattern)) return true;
  return false;
}

}  // namespace

std::vector<std::u16string> MissingPlayerFiles(const std::u16string& installPath) {
  std::vector<std::u16string> missing;
  const stdfs::path root = NativePath(installPath);
  for (const char16_t* needed : kNeeded) {
    const stdfs::path relative = WideToUtf8(needed);
    // With an empty installation path every entry is reported without a look at the disk, since
    // the relative paths would otherwise be searched in the current directory.
    if (installPath.empty() || !Present(root / relative.parent_path(), relative.filename().string()))
      missing.push_back(needed);
  }
  return missing;
}

// An unknown installation folder gets its own text, because a list of every file would hide the
// real cause.
std::u16string MissingPlayerFilesMessage(const std::u16string& installPath) {
  const std::vector<std::u16string> missing = MissingPlayerFiles(installPath);
  if (missing.empty()) return u"";
  if (installPath.empty())
    return u"The course cannot be published: the installation folder is not known (the machine's setting "
           u"InstallPath is missing). Install Fenwright again (cmake --install), or register it with "
           u"QvHost --register PREFIX/bin/QvShim.so.";
  std::u16string list;
  for (const std::u16string& m : missing) list += u"\n  " + m;
  return u"The course cannot be published: the installation in \"" + installPath +
         u"\" lacks files of the lesson player:" + list +
         u"\nInstall Fenwright again (cmake --install BUILD-FOLDER --prefix " + installPath +
         u"; the Flash player emulator comes from scripts/setup.d/swf.sh).";
}
