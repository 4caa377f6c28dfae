/*
 * Carries a publish command from first checks to finished upload. Publish tests for a
 * presentation, slides and a saved file, then RunPublish makes the work folder and calls
 * StartPublish in QvOutput.dll. For a server publish, PrepareServer runs before that call, so a
 * missing account or silent host stops the command before any output is made, and Upload runs
 * after it. The upload folder and credential pass from PrepareServer to Upload through RunPublish,
 * while account and server data are read from the shared configuration. A guard object deletes the
 * work folder when RunPublish ends.
 */
#include "core/Publish.h"

#include "core/Addin.h"
#include "core/Commands.h"
#include "core/Configuration.h"
#include "core/Resources.h"
#include "core/SavePrompt.h"
#include "core/ServerFunctions.h"
#include "platform/com/ComError.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/Settings.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"
#include "upload/QvUpload.h"

namespace core {

namespace com = platform::com;

namespace {

using StartPublishExport = int (*)(const void*, const void*, const void*, const void*, const void*,
                                   const void*, const void*, const void*, const void*, int, int, int, int,
                                   int);

constexpr int kPublishCancelled = 2;
constexpr int kUploadAttempts = 4;
constexpr int kUploadOk = 0, kUploadRefused = 11, kUploadNoTransfer = 14;
constexpr size_t kReplyChars = 1024;
constexpr char16_t kWorkFolderFallback[] = u"presentation";

// Throws instead of returning null, so callers can use the reference without a test.
PPTController& Controller() {
  PPTController* c = TheController();
  if (!c) throw com::ComError(com::E_FAIL, u"The add-in is not connected to PowerPoint.");
  return *c;
}

std::u16string Decimal(long value) { return Utf8ToWide(std::to_string(value)); }

bool AccountComplete(const Configuration& c) {
  // A value beginning with "@" counts as not filled in, just like an empty one.
  auto bad = [](const std::u16string& s) { return s.empty() || s[0] == u'@'; };
  if (bad(c.userName) || bad(c.serverAddress)) return false;
  // No upload without a password: the default key must never become the
  // credential.
  return !DecryptPassword(c.password).empty();
}

std::u16string UnableToConnect(const std::u16string& server) {
  return u"Unable to connect to host '" + server + u"'.";
}

// Removes the work folder when the command ends, on every path.
struct WorkFolderGuard {
  // Being a destructor, it also runs on early returns and exceptions. RunPublish makes the guard
  // only after CreateWorkFolder has succeeded.
  ~WorkFolderGuard() { DeleteWorkFolder(); }
};

}  // namespace

void Fenwright::Publish(int kind) {
  PPTController& c = Controller();
  com::DispatchPtr list = c.GetPresentations();
  // A count that cannot be read as a number is taken as 0 and gives the same message as having no
  // presentation.
  if (!list || com::GetId(list, 11).ToLong().value_or(0) < 1) {
    ShowInfoMessage(kStringNoPresentation);
    return;
  }
  if (c.GetSlideCount() < 1) {
    ShowInfoMessage(kStringNoSlides);
    return;
  }
  // Comes last so that the user is not asked to save a presentation that cannot be published
  // anyway.
  if (!EnsureSavedAndUnchanged()) return;
  RunPublish(kind);
}

void Fenwright::RunPublish(int kind) {
  PPTController& c = Controller();
  Configuration& config = TheConfiguration();
  const std::u16string fullPath = c.GetPresentationFullPath();
  const std::u16string baseName = c.GetPresentationBaseName();
  const std::u16string fileName = c.GetPresentationName();
  const std::u16string author = c.GetBuiltInProperty(u"Author");
  const std::u16string comments = c.GetBuiltInProperty(u"Comments");

  // The base name becomes a folder only as a bare name.
  if (!CreateWorkFolder(IsValidFileName(baseName) ? baseName : kWorkFolderFallback)) {
    ShowErrorText(u"The work folder for publishing could not be made.");
    return;
  }
  WorkFolderGuard guard;
  const std::u16string workFolder = GetWorkFolder();

  std::u16string uploadFolder, credential;
  // On false PrepareServer has already told the user, or the user has cancelled, so nothing is
  // shown here.
  if (kind == kPublishToServer && !PrepareServer(workFolder, baseName, &uploadFolder, &credential)) return;

  if (!LoadBinLibrary(u"QvOutput.dll")) {
    ShowErrorMessage(kStringFilesMissing);
    return;
  }
  // The cast cannot check the signature: nine pointers, then five ints, must match what the
  // library exports. The strings are named variables, so their pointers stay valid throughout the
  // call.
  auto start = reinterpret_cast<StartPublishExport>(GetBinProcAddress(u"QvOutput.dll", "StartPublish"));
  if (!start) return;  // nothing was published, so nothing is sent either
  const std::u16string zero = u"0";
  // Read after PrepareServer, which may have opened the Options dialog where this value is edited.
  const std::u16string quality = Decimal(config.soundQuality);
  const std::u16string workingCopy = workFolder + u"/" + fileName;
  const std::u16string product = TheVersionInfo().GetProductName();
  // Empty for a local publish; for a server publish the output goes where Upload will look for the
  // archive.
  const std::u16string outputFolder = kind == kPublishToServer ? uploadFolder : u"";
  int result =
      start(zero.c_str(), quality.c_str(), workingCopy.c_str(), fullPath.c_str(), author.c_str(),
            comments.c_str(), product.c_str(), outputFolder.c_str(), unattended_.c_str(), 1, 0, 1, 0, 1);
  // Only a cancelled run stops here; after other results Upload checks for itself that the archive
  // exists.
  if (result == kPublishCancelled) return;
  if (kind == kPublishToServer) Upload(workFolder, uploadFolder, fileName, credential);
}

bool Fenwright::PrepareServer(const std::u16string& workFolder, const std::u16string& baseName,
                              std::u16string* uploadFolder, std::u16string* credential) {
  Configuration& config = TheConfiguration();
  if (!AccountComplete(config)) {
    if (!AskQuestion(kStringAccount)) return false;
    // 6 is the 1-based number of the Server tab. The account is tested again afterwards because
    // the dialog may be cancelled or left incomplete.
    OpenOptionsDialog(6);
    if (!AccountComplete(config)) return false;
  }
  const HostCheck check =
      CheckServerHost(config.serverAddress, config.serverPort, LoadCoreString(kStringHostCheckPath));
  // A cancelled check ends quietly, since the user asked for it; other results except an answer
  // show the server error.
  if (check == HostCheck::kCancelled) return false;
  if (check != HostCheck::kAnswered) {
    ShowServerError(config.serverAddress + u":" + Decimal(config.serverPort), config.lendingSite);
    return false;
  }
  *credential = CallBlowfishCoder(config.userName, 0, DecryptPassword(config.password));
  // An empty result means the coder gave no credential, so the command stops before anything is
  // published.
  if (credential->empty()) {
    ShowErrorMessage(kStringFilesMissing);
    return false;
  }
  *uploadFolder = workFolder + u"/upload";
  // The base name becomes part of a path to be deleted, so it is used only as a bare name; one
  // with a separator could point outside the upload folder. Old output is cleared before
  // publishing so that it cannot be mistaken for the new archive.
  if (IsValidFileName(baseName)) RemoveFolder(*uploadFolder + u"/" + baseName, true);
  RemoveFolder(*uploadFolder, true);
  CreateFolder(*uploadFolder, false);
  return true;
}

void Fenwright::Upload(const std::u16string& workFolder, const std::u16string& uploadFolder,
                       const std::u16string& fileName, const std::u16string& credential) {
  Configuration& config = TheConfiguration();
  const std::u16string version =
      u"2000.2.1." + (config.buildDate.empty() ? Utf8ToWide(GetBuildDateText()) : config.buildDate);
  const std::u16string title = ReadAddInSetting(u"LMS_CourseTitle");
  // The title is used twice in the archive path: "Intro" gives upload/Intro/Intro.zip. It must
  // therefore be a valid bare name.
  if (!IsValidFileName(title)) {
    ShowErrorText(u"The course title \"" + title + u"\" cannot be used as a folder name; nothing was sent.");
    return;
  }
  const std::u16string archive = uploadFolder + u"/" + title + u"/" + title + u".zip";
  if (!FileExists(archive)) {
    ShowErrorText(u"The published course \"" + archive + u"\" was not found; nothing was sent.");
    return;
  }
  // The setting may also hold the words BYPASS or AUTO from the Options dialog instead of an
  // address.
  const std::u16string proxy = StripUrlScheme(config.proxyAddress);
  const std::u16string path = u"/lms/publish/";
  const std::u16string empty;
  std::u16string reply;
  int status = kUploadNoTransfer;
  // Up to four calls. Status 14, or status 0 with the reply "404", tries again; any other outcome
  // leaves the loop at once. The last status and reply are the ones judged below.
  for (int attempt = 0; attempt < kUploadAttempts; ++attempt) {
    // Zeroed for each attempt, so a call that writes nothing leaves an empty reply and not the
    // previous one.
    char16_t buffer[kReplyChars] = {};
    if (!LoadBinLibrary(u"QvUpload.dll")) {
      ShowErrorMessage(kStringFilesMissing);
      DeleteFileForced(archive);
      return;
    }
    auto upload = reinterpret_cast<StartUploadFunction>(GetBinProcAddress(u"QvUpload.dll", "startUpload"));
    if (!upload) return;
    // The argument after 5 and 1 is 0 on the first attempt and 1 on each repeat.
    status = upload(proxy.c_str(), config.serverAddress.c_str(), path.c_str(), version.c_str(),
                    config.userName.c_str(), credential.c_str(), title.c_str(), empty.c_str(),
                    archive.c_str(), fileName.c_str(), config.soundQuality, 5, 1, attempt == 0 ? 0 : 1,
                    config.serverPort, 1, buffer);
    // Guarantees an end mark before the buffer is copied as a string, even if the library filled
    // all 1024 characters.
    buffer[kReplyChars - 1] = 0;
    reply = buffer;
    if (status != kUploadOk && status != kUploadNoTransfer) break;
    if (status == kUploadOk && reply != u"404") break;
  }
  // A refusal is handled together with success because its reply is read by the same rules: a path
  // to open, "600" or "404".
  if (status == kUploadOk || status == kUploadRefused) {
    if (!reply.empty() && reply[0] == u'/') {
      if (reply.find(u"versionWarning=1") != std::u16string::npos) {
        UpgradeDlg notice;
        notice.caption = LoadCoreString(kStringNewerCaption);
        notice.message = LoadCoreString(kStringNewerText);
        notice.okText = LoadCoreString(kStringNewerOk);
        notice.cancelText = LoadCoreString(kStringNewerCancel);
        notice.address = config.serverAddress + u":" + Decimal(uint32_t(config.serverPort));
        // The notice is modal and its result is not used; the browser opens after it is closed,
        // whichever button was chosen.
        notice.DoModal();
      }
      // The reply is a path beginning with "/", so it can be appended directly to the server's
      // address.
      OpenUrlInBrowser(MakeServerUrl(config.serverAddress, config.serverPort) + reply);
    } else if (reply == u"600") {
      UpgradeDlg notice;
      notice.caption = LoadCoreString(kStringOutdatedCaption);
      notice.message = LoadCoreString(kStringOutdatedText);
      notice.okText = LoadCoreString(kStringOutdatedOk);
      notice.cancelText = u"Cancel";
      notice.address = MakeServerUrl(config.serverAddress, config.serverPort);
      notice.DoModal();
    } else if (reply == u"404") {
      // Reached when the fourth attempt also ended with "404"; earlier ones were retried.
      ShowErrorText(UnableToConnect(config.serverAddress));
    }
  } else if (status == kUploadNoTransfer) {
    ShowErrorText(UnableToConnect(config.serverAddress));
  }
  // The early returns above skip this step; the guard in RunPublish still deletes the folder after
  // them.
  RecreateFolder(workFolder);
}

}  // namespace core
