/*
 * Keeps the trusted folders as lines of a text file, which is read anew for each query. Adding a
 * folder runs in a fixed order: the name is screened, the trust folder made if missing, the file
 * searched for the entry, and then the whole file is written again with one line more. The helpers
 * at the top serve mainly the screening, which does not ask whether the folder exists.
 */
#include "shared/FlashTrust.h"

#include "platform/codepage/CodePage.h"
#include "platform/fs/Fs.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"

namespace fs = platform::fs;

namespace {

std::u16string Trim(const std::u16string& s) {
  size_t b = s.find_first_not_of(u" \t\r\n\f\v"), e = s.find_last_not_of(u" \t\r\n\f\v");
  return b == std::u16string::npos ? std::u16string() : s.substr(b, e - b + 1);
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The folder without its trailing separators ("/" stays "/").
std::u16string StripTrailing(std::u16string s) {
  while (s.size() > 1 && IsSeparator(s.back())) s.pop_back();
  return s;
}

bool IsRoot(const std::u16string& folder) {
  std::u16string f = StripTrailing(folder);
  if (f.size() == 1 && IsSeparator(f[0])) return true;                  // "/" or "\"
  if (f.size() == 2 && f[1] == u':') return true;                       // "C:"
  if (f.size() == 3 && f[1] == u':' && IsSeparator(f[2])) return true;  // "C:\" kept by the strip
  // "\\server" and "\\server\share" are the roots of a network share.
  if (f.size() > 2 && IsSeparator(f[0]) && IsSeparator(f[1])) {
    // Counts the separators after the leading pair: "\\server\share" has one and is a root,
    // "\\server\share\courses" has two and is not.
    size_t seps = 0;
    for (size_t i = 2; i < f.size(); ++i) seps += IsSeparator(f[i]);
    return seps <= 1;
  }
  return false;
}

// A "." or ".." step would let "/courses/.." stand for the root and
// "<home>/." for the home folder: such names are refused outright.
bool HasDotStep(const std::u16string& folder) {
  size_t start = 0;
  // With <= a start equal to the size still gives a valid empty step, as after the trailing
  // separator of "/a/"; start then passes the size and the loop ends.
  while (start <= folder.size()) {
    size_t end = start;
    while (end < folder.size() && !IsSeparator(folder[end])) ++end;
    std::u16string step = folder.substr(start, end - start);
    if (step == u"." || step == u"..") return true;
    start = end + 1;
  }
  return false;
}

// Runs of separators as one ("/home//me" is "/home/me"); a leading pair,
// which starts a network path, is kept.
std::u16string CollapseSeparators(const std::u16string& folder) {
  std::u16string out;
  for (size_t i = 0; i < folder.size(); ++i)
    if (!(i > 1 && IsSeparator(folder[i]) && IsSeparator(folder[i - 1]))) out += folder[i];
  return out;
}

bool IsAbsolute(const std::u16string& folder) {
  return (!folder.empty() && IsSeparator(folder[0])) ||
         (folder.size() >= 3 && folder[1] == u':' && IsSeparator(folder[2]));
}

std::string FilePath() { return NativePath(CombinePath(GetFlashTrustFileFolder(), GetFlashTrustFileName())); }

}  // namespace

std::u16string GetFlashTrustFileName() {
  std::u16string name;
  for (char16_t c : std::u16string(u"Vandrelite FenwrightTrust.cfg"))
    if (c != u' ') name += c;
  return name;
}

std::u16string GetFlashTrustFileFolder() { return GetFlashTrustFolder(); }

bool IsFlashPathTrusted(const std::u16string& folder) {
  std::string data;
  if (!fs::IsFile(FilePath()) || !fs::ReadFile(FilePath(), &data, 16u << 20)) return false;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    // Lines are written with "\r\n" but split at "\n", so Trim has to take off the "\r" left at
    // the end before the paths are compared.
    std::u16string line =
        Trim(platform::codepage::ToUtf16(std::string_view(data).substr(start, end - start)));
    start = end + 1;
    if (line.empty() || line[0] == u'#') continue;
    if (SamePath(line, folder)) return true;
  }
  return false;
}

bool IsTrustableFolder(const std::u16string& folder) {
  std::u16string f = Trim(folder);
  // Blanks at either end are refused because IsFlashPathTrusted trims each line and would read
  // back a different path.
  if (f.empty() || f != folder || !IsAbsolute(f) || IsRoot(f) || HasDotStep(f)) return false;
  // A line break inside the name would turn one entry into two lines of the file.
  for (char16_t c : f)
    if (c < 0x20) return false;
  std::string home = fs::HomeFolder();
  if (!home.empty() && SamePath(StripTrailing(CollapseSeparators(f)),
                                StripTrailing(CollapseSeparators(WidePathFromNative(home)))))
    return false;
  return true;
}

bool AddFlashTrustPath(const std::u16string& folder) {
  if (!IsTrustableFolder(folder)) return false;
  std::u16string trustFolder = GetFlashTrustFileFolder();
  // The result of CreateFolder is not used, since it is also false for a folder that exists by
  // now; the second test decides.
  if (!FolderExists(trustFolder)) CreateFolder(trustFolder, true);
  if (!FolderExists(trustFolder)) return false;
  std::string path = FilePath();
  std::string line = platform::codepage::FromUtf16(folder) + "\r\n";
  if (fs::IsFile(path)) {
    if (IsFlashPathTrusted(folder)) return true;
    std::string data;
    // An existing file that cannot be read ends the call here, as writing without its old contents
    // would lose the other entries.
    if (!fs::ReadFile(path, &data, 16u << 20)) return false;
    // Without a line break after the last entry, "/a" and a new "/b" would run together as "/a/b".
    if (!data.empty() && data.back() != '\n') data += "\r\n";
    return WriteSettingsFile(WidePathFromNative(path), data + line);
  }
  std::string header = "# " + platform::codepage::FromUtf16(GetFlashTrustFileName()) +
                       "\r\n# \r\n# This file was automatically created by Vandrelite Fenwright\r\n"
                       "# This file directs Macromedia Flash Player to provide local\r\n"
                       "# security rules for local .SWF files.\r\n# \r\n\r\n";
  return WriteSettingsFile(WidePathFromNative(path), header + line);
}
