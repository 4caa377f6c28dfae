// Linked files travel with the copy: every hyperlink to a local file and
// every linked sound or movie of the masters and slides is copied into the
// "external" (hyperlinks) or "externalTemp" (media) folder beside the copy,
// and the link is rewritten to the bare name of the copy. A document gets a
// small page beside it that opens it. A hyperlink whose file is gone is
// shown in the broken-link dialog.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/ui/MessageBox.h"
#include "shared/Encoding.h"
#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "staging/DBrokenLinkDialog.h"
#include "staging/DPreconverter.h"
#include "staging/StagingApp.h"
#include "staging/StagingResources.h"
#include "staging/StagingText.h"

namespace com = platform::com;
namespace ui = platform::ui;
using com::ComError;
using com::DispatchPtr;
using com::Variant;
using staging::EqualsNoCase;

namespace {

constexpr int kIdYes = 6, kIdRetry = 4;
constexpr int kMediaShape = 16, kSoundMedia = 2, kMovieMedia = 3;
// Names tried for a free copy name: report.doc, report1.doc, ... report64999.doc.
constexpr int kUniqueNameTries = 65000;

const char16_t* const kDocumentExtensions[] = {u"doc", u"xls", u"pptx", u"ppt", u"pps",
                                               u"pub", u"mdb", u"csv",  u"zip"};
const char16_t* const kWebPageExtensions[] = {u"htm",  u"html", u"shtml", u"php", u"php3", u"php4",
                                              u"php5", u"asp",  u"aspx",  u"cgi", u"pl"};

template <size_t N>
bool InTable(const std::u16string& extension, const char16_t* const (&table)[N]) {
  for (const char16_t* entry : table)
    if (EqualsNoCase(extension, entry)) return true;
  return false;
}

// The extension after the last dot of the last path part, without the dot.
std::u16string LinkExtension(const std::u16string& address) {
  size_t slash = address.find_last_of(u"/\\");
  size_t dot = address.rfind(u'.');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return u"";
  return address.substr(dot + 1);
}

std::u16string WithoutQueryAndFragment(const std::u16string& name) {
  size_t cut = name.find_first_of(u"?#");
  return cut == std::u16string::npos ? name : name.substr(0, cut);
}

// A name of a link is the last part of its path, "\" or "/" separated.
std::u16string LinkFileName(const std::u16string& path) {
  size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Links written on Windows use "\"; the file system here uses "/".
std::u16string NativeLinkPath(std::u16string path) {
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  return path;
}

bool IsRegularFile(const std::u16string& path) {
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file lies in the folder or below it (after resolving links and "..").
bool LiesUnder(const std::u16string& file, const std::u16string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  auto f = std::filesystem::weakly_canonical(NativePath(file), ec);
  if (ec) return false;
  auto d = std::filesystem::weakly_canonical(NativePath(folder), ec);
  if (ec) return false;
  auto rel = f.lexically_relative(d);
  return !rel.empty() && *rel.begin() != "..";
}

// Copies a regular file, replacing the target. 0 on success, else errno
// (ENOENT when there is no regular file to copy).
int CopyRegularFile(const std::u16string& source, const std::u16string& target) {
  struct stat st {};
  if (::stat(NativePath(source).c_str(), &st) != 0) return errno == ENOTDIR ? ENOENT : errno;
  // Devices, pipes and folders are never copied.
  if (!S_ISREG(st.st_mode)) return ENOENT;
  if (CopyFileTo(source, target, false)) return 0;
  return errno != 0 ? errno : EIO;
}

std::u16string SystemErrorText(int error) {
  std::string text = std::strerror(error);
  return std::u16string(text.begin(), text.end());
}

// The address starts with a URL scheme ("javascript:", "mailto:",
// "http:"): letters, digits, "+", "-" or "." after a letter, then ":". One
// letter before the colon is a drive.
bool HasUrlScheme(const std::u16string& address) {
  const size_t colon = address.find(u':');
  if (colon == std::u16string::npos || colon < 2) return false;
  auto letter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!letter(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char16_t c = address[i];
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return true;
}

}  // namespace

bool IsLocalFileLink(const std::u16string& address) {
  if (address.empty()) return false;
  if (address.find(u"://") != std::u16string::npos || HasUrlScheme(address)) return false;
  if (address.find_first_of(u"?#") != std::u16string::npos) return false;
  return !InTable(LinkExtension(address), kWebPageExtensions);
}

bool IsDocumentExtension(const std::u16string& extension) { return InTable(extension, kDocumentExtensions); }

bool MakeDocumentLinkPage(const std::u16string& pagePath, const std::u16string& documentName) {
  std::u16string page =
      CombinePath(CombinePath(CombinePath(GetInstallPath(), u"Fenwright"), u"res/link"), u"link.html");
  if (::FileExists(pagePath) || !CopyFileTo(page, pagePath, true)) return false;
  // The name goes into the page percent-encoded: the page's script shows it
  // as text and opens it as an address, and no character of it can end a
  // string or open markup.
  return ReplaceTextInFile(pagePath, u"link.doc", UrlEncodeUtf8(documentName));
}

std::u16string DPreconverter::ResolveLinkPath(const std::u16string& folder, const std::u16string& path) {
  if (path.find(u':') != std::u16string::npos || path.rfind(u"\\\\", 0) == 0 || path.rfind(u"/", 0) == 0)
    return path;
  return CombinePath(folder, path);
}

bool DPreconverter::IsFileLocked(const std::u16string& path) {
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Another process that holds the file exclusively has it locked.
  bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

bool DPreconverter::WaitForUnlockedFile(const std::u16string& path) {
  std::u16string message;
  StagingApp().Instance()->LoadString(kFileLockedStringId, message);
  while (IsFileLocked(path)) {
    if (Ask(message + u"\n\n" + path, ui::kMbRetryCancel | ui::kMbIconAsterisk) != kIdRetry) return false;
  }
  return true;
}

void DPreconverter::ShowWarning(const std::u16string& text) { Ask(text, ui::kMbOk | ui::kMbIconExclamation); }

void DPreconverter::ShowSystemError(int error, const std::u16string& prefix) {
  ShowWarning(prefix + SystemErrorText(error));
}

int DPreconverter::AskBrokenLink(const std::u16string& link, std::u16string& newPath) {
  DBrokenLinkDialog dialog;
  dialog.captionText = productName_;
  dialog.linkText = link;
  dialog.DoModal();
  newPath = dialog.newPath;
  // A dialog closed without a button counts as Cancel.
  return dialog.choice == DBrokenLinkDialog::kNone ? int(DBrokenLinkDialog::kCancel) : dialog.choice;
}

bool DPreconverter::MayCopyOutsideFile(const std::u16string& source, const std::u16string& folder) {
  if (LiesUnder(source, folder) || LiesUnder(source, targetFolder_)) return true;
  return outsideFilesAnswer_ > 0;
}

std::u16string DPreconverter::CollectExternalObject(const std::u16string& linkPath,
                                                    const std::u16string& folder, bool toExternalFolder) {
  keptLink_ = false;
  const std::u16string destination = toExternalFolder ? externalFolder_ : externalTempFolder_;
  const std::u16string fileName = LinkFileName(linkPath);
  const std::u16string clean = WithoutQueryAndFragment(fileName);
  const std::u16string suffix = fileName.substr(clean.size());
  const std::u16string source = NativeLinkPath(ResolveLinkPath(folder, linkPath));
  if (!IsBareName(clean)) return u"";
  if (!WaitForUnlockedFile(source)) return u"";

  std::u16string title = GetPathTitle(clean), extension = GetPathExtension(clean);
  std::u16string name = clean;
  int i = 1;
  for (; ::FileExists(CombinePath(destination, name)) && i < kUniqueNameTries; ++i)
    name = title + staging::Num(i) + (extension.empty() ? u"" : u"." + extension);
  if (::FileExists(CombinePath(destination, name))) {
    // No free name is left: the link keeps its address.
    keptLink_ = true;
    return u"";
  }
  std::u16string newLink = name + suffix;

  const std::u16string candidates[] = {WithoutQueryAndFragment(source), CombinePath(folder, clean),
                                       CombinePath(controller_.GetPresentationFolder(), clean)};
  bool copied = false;
  for (const std::u16string& candidate : candidates) {
    if (!IsRegularFile(candidate)) continue;
    if (!MayCopyOutsideFile(candidate, folder)) {
      keptLink_ = true;
      return u"";
    }
    int error = CopyRegularFile(candidate, CombinePath(destination, name));
    if (error == 0) {
      copied = true;
      break;
    }
    if (error != ENOENT && error != ENOTDIR) {
      ShowSystemError(error, u"Couldn't locate externally linked object:\n\n" + candidate + u"\n\n");
      // Nothing was copied: the link keeps its address.
      keptLink_ = true;
      return u"";
    }
  }
  if (!copied) return u"";

  if (IsDocumentExtension(GetPathExtension(name))) {
    std::u16string pageName = name + u".html";
    MakeDocumentLinkPage(CombinePath(destination, pageName), newLink);
    newLink = pageName;
  }
  return newLink;
}

bool DPreconverter::ProcessObjectLinks(const DispatchPtr& hyperlinks, const DispatchPtr& shapes,
                                       const std::u16string& folder) {
  if (hyperlinks) {
    for (long i = 1; i <= com::Get(hyperlinks, u"Count").ToLong().value_or(0); ++i) {
      DispatchPtr link = com::Call(hyperlinks, u"Item", {Variant::I4(int32_t(i))}).ToObject();
      std::u16string address = com::Get(link, u"Address").ToText().value_or(u"");
      if (!IsLocalFileLink(address)) continue;
      std::u16string newLink = CollectExternalObject(address, folder, true);
      if (!newLink.empty()) {
        com::Put(link, u"Address", Variant::Text(newLink));
        continue;
      }
      if (keptLink_ || ignoreAll_) continue;
      std::u16string chosen;
      switch (AskBrokenLink(address, chosen)) {
        case DBrokenLinkDialog::kIgnoreAll:
          ignoreAll_ = true;
          break;
        case DBrokenLinkDialog::kCancel:
          resultCode_ = -2;
          return false;
        case DBrokenLinkDialog::kBrowse: {
          // The author chose this file: it may come from anywhere.
          int answer = outsideFilesAnswer_;
          outsideFilesAnswer_ = 1;
          newLink = CollectExternalObject(chosen, folder, true);
          outsideFilesAnswer_ = answer;
          if (!newLink.empty()) com::Put(link, u"Address", Variant::Text(newLink));
          break;
        }
        default:
          break;
      }
    }
  }
  if (!shapes) return true;
  for (long j = 1; j <= com::Get(shapes, u"Count").ToLong().value_or(0); ++j) {
    try {
      DispatchPtr shape = com::Call(shapes, u"Item", {Variant::I4(int32_t(j))}).ToObject();
      if (com::Get(shape, u"Type").ToLong().value_or(0) != kMediaShape) continue;
      long media = com::Get(shape, u"MediaType").ToLong().value_or(0);
      if (media != kSoundMedia && media != kMovieMedia) continue;
      DispatchPtr format = com::Get(shape, u"LinkFormat").ToObject();
      std::u16string source = com::Get(format, u"SourceFullName").ToText().value_or(u"");
      if (source.empty()) continue;
      std::u16string newLink = CollectExternalObject(source, folder, false);
      if (!newLink.empty()) com::Put(format, u"SourceFullName", Variant::Text(newLink));
    } catch (const ComError&) {
      // Embedded media have no link format.
    }
  }
  return true;
}

std::vector<std::pair<DispatchPtr, DispatchPtr>> DPreconverter::LinkCollections() {
  std::vector<std::pair<DispatchPtr, DispatchPtr>> lists;
  for (bool title : {false, true}) {
    try {
      DispatchPtr master = title ? controller_.GetTitleMaster() : controller_.GetSlideMaster();
      lists.emplace_back(com::Get(master, u"Hyperlinks").ToObject(), com::Get(master, u"Shapes").ToObject());
    } catch (const ComError&) {
      // No such master.
    }
  }
  long count = controller_.GetSlideCount();
  for (long i = 1; i <= count; ++i) {
    DispatchPtr slide = controller_.GetSlide(i);
    DispatchPtr hyperlinks;
    try {
      hyperlinks = com::Get(slide, u"Hyperlinks").ToObject();
    } catch (const ComError&) {
      // A slide whose hyperlinks cannot be read still carries its media.
    }
    lists.emplace_back(hyperlinks, com::Get(slide, u"Shapes").ToObject());
  }
  return lists;
}

std::vector<std::u16string> DPreconverter::ListOutsideFiles(
    const std::vector<std::pair<DispatchPtr, DispatchPtr>>& lists, const std::u16string& folder) {
  std::vector<std::u16string> outside;
  auto consider = [&](const std::u16string& link) {
    std::u16string clean = WithoutQueryAndFragment(LinkFileName(link));
    std::u16string source = WithoutQueryAndFragment(NativeLinkPath(ResolveLinkPath(folder, link)));
    for (const std::u16string& candidate : {source, CombinePath(folder, clean)}) {
      if (!IsBareName(clean) || !IsRegularFile(candidate)) continue;
      if (LiesUnder(candidate, folder) || LiesUnder(candidate, targetFolder_)) return;
      // The author is shown the file that would be copied: a link's target.
      std::error_code ec;
      const std::filesystem::path target = std::filesystem::weakly_canonical(NativePath(candidate), ec);
      const std::u16string shown = ec ? candidate : WidePathFromNative(target.string());
      if (std::find(outside.begin(), outside.end(), shown) == outside.end()) outside.push_back(shown);
      return;
    }
  };
  for (const auto& [hyperlinks, shapes] : lists) {
    try {
      for (long i = 1; hyperlinks && i <= com::Get(hyperlinks, u"Count").ToLong().value_or(0); ++i) {
        DispatchPtr link = com::Call(hyperlinks, u"Item", {Variant::I4(int32_t(i))}).ToObject();
        std::u16string address = com::Get(link, u"Address").ToText().value_or(u"");
        if (IsLocalFileLink(address)) consider(address);
      }
    } catch (const ComError&) {}
    long count = 0;
    try {
      count = shapes ? com::Get(shapes, u"Count").ToLong().value_or(0) : 0;
    } catch (const ComError&) {}
    for (long j = 1; j <= count; ++j) {
      try {
        DispatchPtr shape = com::Call(shapes, u"Item", {Variant::I4(int32_t(j))}).ToObject();
        if (com::Get(shape, u"Type").ToLong().value_or(0) != kMediaShape) continue;
        long media = com::Get(shape, u"MediaType").ToLong().value_or(0);
        if (media != kSoundMedia && media != kMovieMedia) continue;
        DispatchPtr format = com::Get(shape, u"LinkFormat").ToObject();
        std::u16string source = com::Get(format, u"SourceFullName").ToText().value_or(u"");
        if (!source.empty()) consider(source);
      } catch (const ComError&) {}
    }
  }
  return outside;
}

bool DPreconverter::CollectExternalObjects(const std::u16string& presentationFolder) {
  externalFolder_ = CombinePath(targetFolder_, u"external");
  externalTempFolder_ = CombinePath(targetFolder_, u"externalTemp");
  CreateFolder(externalFolder_, false);
  CreateFolder(externalTempFolder_, false);
  ignoreAll_ = false;
  std::vector<std::pair<DispatchPtr, DispatchPtr>> lists = LinkCollections();

  // Files from outside the presentation's folder are copied only when the
  // author agrees to the whole list, once per run.
  if (outsideFilesAnswer_ == 0) {
    std::vector<std::u16string> outside = ListOutsideFiles(lists, presentationFolder);
    if (!outside.empty()) {
      std::u16string text = u"The presentation links to files outside its folder:\n\n";
      for (const std::u16string& file : outside) text += file + u"\n";
      text += u"\nCopy these files into the published presentation?";
      constexpr uint32_t kSecondButtonDefault = 0x100;
      outsideFilesAnswer_ =
          Ask(text, ui::kMbYesNo | ui::kMbIconQuestion | kSecondButtonDefault) == kIdYes ? 1 : -1;
    }
  }
  for (const auto& [hyperlinks, shapes] : lists)
    if (!ProcessObjectLinks(hyperlinks, shapes, presentationFolder)) return false;
  return true;
}
