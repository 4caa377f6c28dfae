/*
 * Turns the record of one interaction into a movie address and back, and exchanges its fields with
 * a running Flash control. Reading an address takes ParseMovieUrl and then LoadDataFile, which
 * swaps a data reference for the text of the file it names. Writing goes through GetMovieUrl,
 * which builds the inline form or lets SaveDataFile make the reference first. The show methods
 * load a movie, push the data and jump to a frame label, in that order; ReadData takes the values
 * back. The free functions handle the reference document and split paths for these steps.
 */
#include "shared/SmartObjectInfo.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/AsciiCase.h"
#include "platform/com/ComError.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/ShockwaveFlash.h"
#include "shared/SmartObjects.h"
#include "shared/TextConversion.h"
#include "shared/StringUtil.h"

using platform::base::StartsWithNoCase;

namespace {

constexpr char16_t kLibrarySubfolder[] = u"Interactions Library";
constexpr char16_t kFilePrefix[] = u"file:///";

bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Reads the digits at the start: "12abc" gives 12, a text without leading digits gives 0. Copying
// stops at the first non-ASCII character, so narrowing to char loses nothing.
long LeadingLong(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

// Any other text, the empty one included, reads as false.
bool ReadBool(const std::u16string& text) { return EqualsNoCase(text, u"true") || text == u"1"; }

// An empty variable gives -1, the value passSlide and failSlide start with; a text without digits
// gives 0 instead.
long ReadSlideRef(const std::u16string& text) { return text.empty() ? -1 : LeadingLong(text); }

// Player calls whose failure is dropped.
template <typename F>
void Try(F&& f) {
  // Only ComError is dropped; other exceptions pass through. Callers wrap each player call by
  // itself, so one failing call does not keep the next from running.
  try {
    f();
  } catch (const platform::com::ComError&) {}
}

}  // namespace

std::u16string StripFilePrefix(const std::u16string& url) {
  if (!StartsWithNoCase(url, kFilePrefix)) return url;
  // Paths are absolute here: "file:///tmp/a" and "file:////tmp/a" both
  // name /tmp/a.
  size_t from = 7;
  while (from + 1 < url.size() && url[from + 1] == u'/') ++from;
  return url.substr(from);
}

std::u16string SmartObjectInfo::GetLibraryFolder() const {
  if (smartObjectsFolder.empty()) return u"";
  std::u16string folder = smartObjectsFolder;
  if (!IsSep(folder.back())) folder += u'/';
  return folder + kLibrarySubfolder + u"/";
}

std::u16string SmartObjectInfo::GetPicturePath() const {
  return pictureFile.empty() ? u"" : GetLibraryFolder() + pictureFile;
}

std::u16string SmartObjectInfo::MakeLibraryRelative(const std::u16string& path) const {
  std::u16string p = path.empty() ? movie : path;
  for (char16_t& c : p)
    if (c == u'\\') c = u'/';
  std::u16string library = GetLibraryFolder();
  if (!library.empty()) {
    // The folder is looked for anywhere in the path, with case significant, and the text up to its
    // end is dropped: "/x/SmartObjects/Interactions Library/Quiz/q.swf" becomes "Quiz/q.swf".
    size_t at = p.find(library);
    if (at != std::u16string::npos) p = p.substr(at + library.size());
  }
  return p;
}

void SmartObjectInfo::SetPictureFile(const std::u16string& path) {
  // The empty path is handled here because MakeLibraryRelative would take it for the movie and
  // store that as the picture.
  pictureFile = path.empty() ? u"" : MakeLibraryRelative(path);
}

void SmartObjectInfo::SetData(const std::u16string& text, bool encode) {
  data = encode ? UrlEncodeUtf8(text) : text;
}

std::u16string SmartObjectInfo::GetData(bool encode) const { return encode ? UrlEncodeUtf8(data) : data; }

std::u16string SmartObjectInfo::GetDataReference(bool encode) const {
  return encode ? UrlEncodeUtf8(dataReference) : dataReference;
}

void SmartObjectInfo::ParseMovieUrl(const std::u16string& url) {
  std::u16string text = StripFilePrefix(url);
  long start = -1, end = -1;
  std::u16string path = text, value;
  // The path ends before the "?" or "&" at start and the value runs from end to the end of the
  // text: "/m/q.swf?testdata=a%20b" gives the path "/m/q.swf" and the data "a b". Without the
  // parameter the whole text is the path and the data becomes empty.
  if (HasUrlParam(text, u"testdata", &start, &end)) {
    value = UrlDecodeUtf8(text.substr(size_t(end)));
    path = text.substr(0, size_t(start));
  }
  // An empty path leaves the current movie in place, apart from its slashes and library prefix.
  movie = MakeLibraryRelative(path);
  data = value;
}

void SmartObjectInfo::LoadDataFile() {
  std::u16string name = dataFileName, text = data;
  // ParseMovieUrl has already decoded the data, so it is not decoded again here. A reference with
  // a refused name also counts as resolved: both fields become empty.
  if (ResolveXoDataRef(xoAssetsFolder, name, text, false)) {
    dataFileName = name;
    data = text;
  }
}

void SmartObjectInfo::SaveDataFile() {
  // A name already set is kept, so saving again overwrites the same file instead of adding
  // another.
  if (dataFileName.empty()) {
    if (!FolderExists(assetsFolder)) CreateFolder(assetsFolder, false);
    if (!FolderExists(xoAssetsFolder)) CreateFolder(xoAssetsFolder, false);
    char name[32];
    // Slide index 3 gives "xodata_003.xml"; when that file exists, the first name tried next is
    // "xodata_003_000.xml".
    std::snprintf(name, sizeof name, "xodata_%03d.xml", int(slideIndex));
    dataFileName = MakeNumberedFileName(xoAssetsFolder, AnsiToWide(name));
  }
  dataReference = WriteXoDataRef(CombinePath(xoAssetsFolder, dataFileName), data, false);
}

std::u16string SmartObjectInfo::GetMovieUrl() {
  // The length is that of the unencoded text: 4096 characters stay inline even if encoding makes
  // them longer, 4097 go to a file. Clearing the name means that data growing long again gets a
  // newly chosen file; the earlier one stays on disk.
  if (data.size() <= kMaxInlineData) {
    dataFileName.clear();
    return BuildInlineMovieUrl();
  }
  // Must come first, since it makes the reference that the next call puts into the address.
  SaveDataFile();
  return BuildReferenceMovieUrl();
}

// The value is appended as it stands, so it must be encoded already. The prefix is the "?" form,
// so the path must not carry parameters of its own.
std::u16string AppendTestDataParam(const std::u16string& path, const std::u16string& encodedValue) {
  if (encodedValue.empty()) return path;
  return path + MakeUrlParamPrefix(u"testdata", true) + encodedValue;
}

std::u16string SmartObjectInfo::BuildInlineMovieUrl() const {
  return AppendTestDataParam(GetLibraryFolder() + GetPlayMovie(), GetData(true));
}

std::u16string SmartObjectInfo::BuildReferenceMovieUrl() const {
  return AppendTestDataParam(GetLibraryFolder() + GetPlayMovie(), GetDataReference(true));
}

// Flags travel as the words that ReadBool understands, so ReadVariables gets the same values back.
void SmartObjectInfo::PushVariables(CShockwaveFlash& control) const {
  Try([&] { control.SetVariable(u"xoGotoPassIndex", long(passSlide)); });
  Try([&] { control.SetVariable(u"xoGotoFailIndex", long(failSlide)); });
  Try([&] { control.SetVariable(u"xoData.xoIsRequired", required ? u"true" : u"false"); });
  Try([&] { control.SetVariable(u"xoData.xoIsScored", scored ? u"true" : u"false"); });
  Try([&] { control.SetVariable(u"xoData.xoSOType", type); });
}

void SmartObjectInfo::PushData(CShockwaveFlash& control, bool prepare) const {
  Try([&] { control.SetVariable(u"xoData.xoAssetsPath", xoAssetsFolder); });
  // With empty data the movie's own "testdata" is left alone, and only the configuration path
  // sends the movie to its preparing frame.
  if (!data.empty())
    Try([&] { control.SetVariable(u"testdata", data); });
  else if (prepare)
    Try([&] { control.TGotoLabel(u"/", u"PrepareConfig"); });
  PushVariables(control);
}

void SmartObjectInfo::ShowPlayMovie(CShockwaveFlash& control) const {
  // The movie is loaded first because the variables belong to it; the jump comes last so that the
  // frame finds them set.
  Try([&] { control.SetMovie(GetLibraryFolder() + GetPlayMovie()); });
  PushData(control, false);
  Try([&] { control.TGotoLabel(u"/", u"Play"); });
}

void SmartObjectInfo::ShowConfigMovie(CShockwaveFlash& control) const {
  Try([&] { control.SetMovie(GetLibraryFolder() + GetConfigMovie()); });
  PushData(control, true);
  Try([&] { control.TGotoLabel(u"/", u"Config"); });
}

// Unlike the pushing methods, nothing is caught here: a ComError reaches the caller, and the
// fields assigned before it keep their new values.
void SmartObjectInfo::ReadData(CShockwaveFlash& control) {
  data = control.GetVariable(u"testdata");
  ReadVariables(control);
}

void SmartObjectInfo::ReadVariables(CShockwaveFlash& control) {
  std::u16string count = control.GetVariable(u"xoInteractionCount");
  interactionCount = count.empty() ? 0 : int32_t(LeadingLong(count));
  canBeRequired = ReadBool(control.GetVariable(u"xoCanBeRequired"));
  canBeScored = ReadBool(control.GetVariable(u"xoCanBeScored"));
  passSlide = int32_t(ReadSlideRef(control.GetVariable(u"xoGotoPassIndex")));
  failSlide = int32_t(ReadSlideRef(control.GetVariable(u"xoGotoFailIndex")));
  required = ReadBool(control.GetVariable(u"xoData.xoIsRequired"));
  scored = ReadBool(control.GetVariable(u"xoData.xoIsScored"));
  type = control.GetVariable(u"xoData.xoSOType");
}

std::u16string ReadTextFile(const std::u16string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return u"";
  std::string bytes, out;
  // The last block is usually short, which makes read fail although bytes arrived; the test of
  // gcount keeps them and ends the loop once nothing more comes.
  char block[4096];
  while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, size_t(in.gcount()));
  out.reserve(bytes.size());
  // Only a "\r" directly before "\n" is dropped; a lone one stays in the text.
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
  return AnsiToWide(out);
}

int ReadXoDataRef(const std::u16string& folder, const tinyxml2::XMLElement* element, std::u16string& fileName,
                  std::u16string& text) {
  fileName.clear();
  text.clear();
  const tinyxml2::XMLElement* ref = element ? element->FirstChildElement("xo-data-ref") : nullptr;
  const char* attr = ref ? ref->Attribute("filename") : nullptr;
  if (!attr || !*attr) return 0;
  std::u16string name = AnsiToWide(attr);
  // The name comes from the presentation: it names a file of the xoassets
  // folder itself, never a path of its own.
  if (!IsBareName(name) || name.find(u'\\') != std::u16string::npos ||
      name.find(u':') != std::u16string::npos)
    return 1;
  // The name is given even when the file cannot be opened; the text is then empty and the result
  // still 1.
  fileName = name;
  text = ReadTextFile(CombinePath(folder, name));
  return 1;
}

bool ResolveXoDataRef(const std::u16string& folder, std::u16string& fileName, std::u16string& data,
                      bool decode) {
  std::u16string text = decode ? UrlDecodeUtf8(data) : data;
  // A quick test that spares ordinary data the XML parser; data that merely mentions the word
  // still has to parse and have the right elements.
  if (text.find(u"xo-data-ref") == std::u16string::npos) return false;
  tinyxml2::XMLDocument doc;
  std::string ansi = WideToAnsi(text);
  if (doc.Parse(ansi.data(), ansi.size()) != tinyxml2::XML_SUCCESS) return false;
  // Filled in place of the caller's strings, which thus stay untouched when no reference is found.
  std::u16string name, content;
  if (!ReadXoDataRef(folder, doc.FirstChildElement("XML"), name, content)) return false;
  fileName = name;
  data = content;
  return true;
}

std::u16string MakeXoDataRefText(const std::u16string& fileName) {
  return u"<XML><xo-data-ref filename=\"" + XmlAttributeEscape(fileName) + u"\" /></XML>";
}

std::u16string WriteXoDataRef(const std::u16string& path, const std::u16string& data, bool decode) {
  WriteTextFile(path, decode ? UrlDecodeUtf8(data) : data, false);
  // Only the last part of the path goes into the reference, as ReadXoDataRef joins it to the
  // folder again and refuses anything with separators.
  return MakeXoDataRefText(FileNameOf(path));
}

std::u16string StripExtension(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos ? path : path.substr(0, dot);
}

std::u16string ExtensionOf(const std::u16string& path) {
  size_t dot = path.rfind(u'.');
  return dot == std::u16string::npos ? u"" : path.substr(dot + 1);
}

// A text without a separator comes back whole, here and from FileNameOf alike.
std::u16string GetParentFolder(const std::u16string& path) {
  size_t sep = path.find_last_of(u"\\/");
  return sep == std::u16string::npos ? path : path.substr(0, sep);
}

std::u16string FileNameOf(const std::u16string& path) {
  size_t sep = path.find_last_of(u"\\/");
  return sep == std::u16string::npos ? path : path.substr(sep + 1);
}

bool IsSameFolder(const std::u16string& a, const std::u16string& b) {
  std::u16string x = GetParentFolder(a), y = GetParentFolder(b);
  // Equal lengths are needed before the loop, which indexes both texts by the first one's size.
  // Either slash matches the other, and only ASCII letters are folded.
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    char16_t p = x[i] == u'/' ? u'\\' : AsciiLower(x[i]), q = y[i] == u'/' ? u'\\' : AsciiLower(y[i]);
    if (p != q) return false;
  }
  return true;
}

std::u16string MakeNumberedFileName(const std::u16string& folder, const std::u16string& name) {
  if (!FileExists(CombinePath(folder, name))) return name;
  size_t dot = name.rfind(u'.');
  std::u16string ext = dot == std::u16string::npos ? u"" : name.substr(dot);
  std::u16string base = dot == std::u16string::npos ? name : name.substr(0, dot);
  for (int i = 0; i < 1000; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "_%03d", i);
    std::u16string candidate = base + AnsiToWide(n) + ext;
    if (!FileExists(CombinePath(folder, candidate))) return candidate;
  }
  // With every number taken the existing name is returned, so a caller that writes to it replaces
  // that file.
  return name;
}
