/*
 * Asks how and where to publish a presentation, then stores the answers and runs pre-conversion
 * and conversion. OnInitDialog fills the controls from stored settings and, in an unattended run,
 * presses OK itself. OnOK settles location, title and output folder in that order, each building
 * on the one before, and closes the dialog. Publish relies on those results and reads the controls
 * again to fill the inputs of the conversion dialog. outputOwned_ connects the two stages: it
 * records that this run created or emptied the output folder and so may remove it after a failure.
 */
#include "publish/DPublishDialog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "platform/fs/Fs.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "publish/DConversionDialog.h"
#include "publish/PlayerFiles.h"
#include "shared/PublishReport.h"
#include "publish/PublishResources.h"
#include "shared/AppHelpers.h"
#include "shared/FileUtil.h"
#include "shared/FolderBrowser.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

using platform::base::CompareNoCase;
using platform::base::StartsWithNoCase;

namespace ui = platform::ui;
namespace stdfs = std::filesystem;

namespace {

constexpr char16_t kDefaultSkin[] = u"Brushed Steel";
constexpr char16_t kShellFolders[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr int kHelpOwnComputer = 23, kHelpServer = 24;

using StartPreconvertFn = int (*)(const void*, const void*, const void*, int16_t*, uint16_t*, int, int);
using StartPublishOptionsFn = void (*)();

bool IsOn(const std::u16string& text) { return ParseBoolText(text.c_str(), false); }

// Strips ASCII blanks only; a text of nothing but blanks becomes empty.
std::u16string Trim(const std::u16string& text) {
  auto blank = [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x0B || c == 0x0C;
  };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// "?" (what the code page could not hold) becomes "_".
std::u16string SafeTitle(const std::u16string& text) {
  std::u16string t = AnsiSafeWide(text);
  // A question mark that was in the title from the start is replaced too: "Why?" becomes "Why_".
  std::replace(t.begin(), t.end(), u'?', u'_');
  return t;
}

std::u16string SystemText(int error) { return Utf8ToWide(std::generic_category().message(error)); }

int Ask(const std::u16string& text, uint32_t style) { return ui::AppMessageBox(text, style); }

// The entry to select: the first that begins with text, searching from the
// second entry and wrapping around to the first; -1 when none does.
int FindPrefixFromSecond(const ui::ListControl& list, const std::u16string& text) {
  const int n = list.Count();
  for (int k = 1; k <= n; ++k) {
    // With three entries the order is 1, 2, 0.
    int i = k % n;
    if (StartsWithNoCase(list.ItemAt(i)->text, text)) return i;
  }
  return -1;
}

// The path as the file system resolves it, for comparisons.
stdfs::path Resolved(const std::u16string& path) {
  std::error_code ec;
  // weakly_canonical follows links in the part of the path that exists and accepts a tail that
  // does not, so an output folder can be compared before it is made. An error yields an empty
  // path, which IsWithin as outer takes to hold everything, so such an output folder is refused.
  stdfs::path p = stdfs::weakly_canonical(stdfs::absolute(stdfs::path(NativePath(path)), ec), ec);
  return p.lexically_normal();
}

// True when inner is outer or lies below it.
bool IsWithin(const stdfs::path& inner, const stdfs::path& outer) {
  // Compares whole path components, not characters: "/a/b/c" lies within "/a/b", but "/a/bc" does
  // not.
  auto i = inner.begin(), o = outer.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

}  // namespace

// The texts are told apart by position alone. Among them, 3 is the presentation's path, 4 the
// author, 5 the comments, 7 the location of a server run and 8 the output folder of an unattended
// run; a change of order at the caller would go unnoticed by the compiler.
DPublishDialog::DPublishDialog(std::array<std::u16string, 9> texts, std::array<int32_t, 3> reserved,
                               int32_t unattended, ui::Window* parent)
    : DDialog(kPublishDialogId, parent),
      texts_(std::move(texts)),
      reserved_(reserved),
      unattended_(unattended),
      controller_(std::make_unique<PPTController>()) {
  SetText(u"Publish Presentation");
  AddStatic(kIdcTitleLabel, u"&Title:");
  AddEdit(kIdcTitle);
  AddStatic(kIdcSkinLabel, u"Player &skin:");
  AddComboBox(kIdcSkin);
  AddStatic(kIdcThemeLabel, u"&Label theme:");
  AddComboBox(kIdcLabelTheme);
  AddButton(kIdcOptions, u"&Options...");
  AddStatic(kIdcLayoutLabel, u"La&yout:");
  AddRadio(kIdcNormal, u"&Normal (slide navigation mode)", 1);
  AddRadio(kIdcMaximized, u"&Maximized (view mode)", 1);
  AddCheckBox(kIdcLayoutLock, u"Loc&k the selected layout").Show(false);
  AddStatic(kIdcLocationLabel, u"Lo&cation:");
  AddEdit(kIdcLocation);
  // The location's browse button: the toolkit's edit box has no button of
  // its own, so the dialog's Browse button shows.
  AddButton(kIdcBrowse, u"&Browse...");
  AddCheckBox(kIdcZip, u"Save output in a &ZIP file");
  AddCheckBox(kIdcCdAutorun, u"Create CD &Autorun file");
  AddCheckBox(kIdcLms, u"");
  AddCheckBox(kIdcPodcast, u"&Produce Podcast MP3 file");
  AddButton(kIdcPublishOk, u"OK", true);
  AddButton(kIdcPublishCancel, u"Cancel");
  AddButton(kIdcHelp, u"&Help");
  On(kIdcPublishOk, ui::Code::kClicked, [this](const ui::Notification&) { OnOK(); });
  On(kIdcPublishCancel, ui::Code::kClicked, [this](const ui::Notification&) { OnCancel(); });
  On(kIdcOptions, ui::Code::kClicked, [this](const ui::Notification&) { OnOptions(); });
  On(kIdcHelp, ui::Code::kClicked, [this](const ui::Notification&) { OnHelp(); });
  On(kIdcBrowse, ui::Code::kClicked, [this](const ui::Notification&) { OnBrowse(); });
}

DPublishDialog::~DPublishDialog() = default;

bool DPublishDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = int(kOutputIconId);
  // A non-interactive run without an output folder publishes beside the
  // presentation.
  if (IsUnattended() && texts_[8].empty()) {
    // The result goes back into texts_[8] because GetDefaultFolder, PrepareOutputFolder and
    // Publish each read the unattended folder from there.
    std::u16string folder = controller_->GetPresentationFolder();
    texts_[8] = CombinePath(CombinePath(folder, u"output"), controller_->GetPresentationName());
  }

  // Kept in its cleaned form, exactly as shown, so that WriteCourseName can tell whether the
  // author edited it.
  initialTitle_ = SafeTitle(controller_->GetCourseTitle());
  SetItemText(kIdcTitle, initialTitle_);
  FillSkinCombo();
  FillLabelThemeCombo();

  const std::u16string normal = ReadAddInSetting(u"NormalMode");
  // A setting that was never stored counts as the normal layout.
  const bool isNormal = normal.empty() || IsOn(normal);
  CheckItem(kIdcNormal, isNormal ? 1 : 0);
  CheckItem(kIdcMaximized, isNormal ? 0 : 1);
  for (int id : {kIdcLayoutLabel, kIdcNormal, kIdcMaximized}) EnableItem(id, true);
  ShowItem(kIdcLayoutLock, true);
  CheckItem(kIdcLayoutLock, ReadAddInBool(u"WindowModeLock", false) ? 1 : 0);
  SetItemText(kIdcLms, u"&Enable LMS tracking (SCORM 1.2)");
  CheckItem(kIdcPodcast, ReadAddInBool(u"IsPodCastMP3", false) ? 1 : 0);

  // A server run fixes these choices, so the controls are only disabled. Publish sets zip, LMS and
  // autorun itself for such a run, whatever the boxes show.
  if (IsServerPublishing()) {
    EnableItem(kIdcLocation, false);
    EnableItem(kIdcBrowse, false);
    CheckItem(kIdcLms, 1);
    EnableItem(kIdcLms, false);
    EnableItem(kIdcZip, false);
    EnableItem(kIdcCdAutorun, false);
  } else {
    location_ = GetDefaultFolder();
    SetItemText(kIdcLocation, location_);
    CheckItem(kIdcLms, ReadAddInBool(u"IsLMSCompliant", false) ? 1 : 0);
    CheckItem(kIdcZip, ReadAddInBool(u"SaveAsZIP", false) ? 1 : 0);
    CheckItem(kIdcCdAutorun, ReadAddInBool(u"EnableCDAutorun", false) ? 1 : 0);
  }
  // Has to come last: OnOK reads title and location back from the controls filled above.
  if (IsUnattended()) OnOK();
  return true;
}

void DPublishDialog::FillSkinCombo() {
  auto* list = Get<ui::ListControl>(kIdcSkin);
  list->Clear();
  // Each skin is a folder of the player's skins folder.
  std::vector<std::u16string> names;
  const std::u16string skins = CombinePath(GetInstallPath(), u"Fenwright/lessonplayer/skins");
  // Errors in opening or stepping through the folder land in ec and end the loop, so a missing
  // skins folder gives an empty list.
  std::error_code ec;
  if (!GetInstallPath().empty())
    for (stdfs::directory_iterator it(NativePath(skins), ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory()) names.push_back(WidePathFromNative(it->path().filename().string()));
  std::sort(names.begin(), names.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; });
  for (const auto& n : names) list->AddItem(n);
  // With no entries nothing is selected, and SelectedText later returns an empty skin name.
  if (list->Count() == 0) return;
  std::u16string skin = ReadAddInSetting(u"Skin");
  if (skin.empty()) skin = kDefaultSkin;
  // A skin of exactly the stored name is taken first, so that a skin whose
  // name begins another one's is still found.
  int index = -1;
  for (int i = 0; i < list->Count() && index < 0; ++i)
    if (EqualsNoCase(list->ItemAt(i)->text, skin)) index = i;
  // Without an exact match a stored name that only begins an entry is accepted; failing that, the
  // first skin is selected.
  if (index < 0) index = FindPrefixFromSecond(*list, skin);
  list->SetSelection(index < 0 ? 0 : index);
}

void DPublishDialog::FillLabelThemeCombo() {
  auto* list = Get<ui::ListControl>(kIdcLabelTheme);
  list->Clear();
  for (const auto& name : themes_.GetThemeNames()) list->AddItem(name);
  int index = -1;
  for (int i = 0; i < list->Count() && index < 0; ++i)
    if (StartsWithNoCase(list->ItemAt(i)->text, themes_.GetCurrentTheme())) index = i;
  if (list->Count() > 0) list->SetSelection(index < 0 ? 0 : index);
  // Remembers what OnCancel writes back. OnOptions fills the list again, so after a visit there
  // this is the theme selected on return.
  themeAtStart_ = GetSelectedLabelTheme();
}

std::u16string DPublishDialog::SelectedText(int id) const {
  const auto* list = Get<ui::ListControl>(id);
  // A missing control or an empty selection gives an empty text instead of an invalid index.
  if (!list || list->Selection() < 0) return {};
  return list->ItemAt(list->Selection())->text;
}

std::u16string DPublishDialog::GetSelectedLabelTheme() const { return SelectedText(kIdcLabelTheme); }

// An empty name stands for the theme now selected in the list.
void DPublishDialog::SaveLabelTheme(const std::u16string& name) {
  themes_.SaveSelectedTheme(name.empty() ? GetSelectedLabelTheme() : name);
}

bool DPublishDialog::IsValidTitle(const std::u16string& title) { return IsValidFileName(title); }

// The first source that yields something wins: the given folder of an unattended run, the stored
// setting, the user's and then the machine's registry entry, and last the platform's documents
// folder. The stored word "empty" counts as no setting.
std::u16string DPublishDialog::GetDefaultFolder() {
  if (IsUnattended()) return texts_[8];
  std::u16string folder = ReadAddInSetting(u"DefaultFolder");
  if (!folder.empty() && !EqualsNoCase(folder, u"empty")) return folder;
  folder = ReadRegistryText(HKEY_CURRENT_USER, kShellFolders, u"Personal");
  if (folder.empty()) folder = ReadRegistryText(HKEY_LOCAL_MACHINE, kShellFolders, u"Personal");
  if (folder.empty()) folder = WidePathFromNative(platform::fs::DocumentsFolder());
  return folder;
}

void DPublishDialog::OnCancel() {
  // The theme is written back because OnOptions may have saved another selection in the meantime.
  SaveLabelTheme(themeAtStart_);
  EndDialog(2);
}

void DPublishDialog::OnOptions() {
  auto options =
      reinterpret_cast<StartPublishOptionsFn>(GetBinProcAddress(u"QvHub.dll", "StartPublishOptions"));
  if (!options) return;
  // Saved before the options run and reloaded after them, because refilling the list selects the
  // stored theme; an unsaved selection would be lost.
  SaveLabelTheme(u"");
  options();
  themes_.Reload();
  FillLabelThemeCombo();
}

void DPublishDialog::OnHelp() { OpenHelpTopicByIndex(IsServerPublishing() ? kHelpServer : kHelpOwnComputer); }

void DPublishDialog::OnBrowse() {
  FolderBrowser browser(this, u"", u"", true);
  FolderBrowser::SetStartFolder(GetItemText(kIdcLocation), true);
  browser.SetTitle(u"Select Folder:");
  if (!browser.Browse()) return;
  location_ = browser.GetFolder();
  SetItemText(kIdcLocation, location_);
}

bool DPublishDialog::CheckLocation() {
  struct stat st;
  const std::string native = NativePath(location_);
  if (!native.empty() && ::stat(native.c_str(), &st) == 0) return true;
  // errno is taken before any other call can change it. An empty path never reaches stat and is
  // treated as a folder that does not exist.
  const int error = native.empty() ? ENOENT : errno;
  // Only a missing folder can be cured by creating it; other errors, such as denied access, are
  // shown and end the check.
  if (error != ENOENT) {
    Ask(SystemText(error), ui::kMbOk | ui::kMbIconExclamation);
    return false;
  }
  // An unattended run skips the question and goes straight on to create the folder.
  if (!IsUnattended() && Ask(u"Output folder does not exist!\nDo you want to create the folder now?",
                             ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes)
    return false;
  // A run without questions makes the parents too, so that its default
  // "<presentation folder>/output/<name>" can be made.
  std::error_code ec;
  if (native.empty()) {
    ec = std::make_error_code(std::errc::no_such_file_or_directory);
  } else if (IsUnattended()) {
    // Creates each missing level, whereas the mkdir of the attended run makes just the last one
    // and fails if its parent is missing.
    stdfs::create_directories(native, ec);
  } else if (::mkdir(native.c_str(), 0777) != 0) {
    ec = std::error_code(errno, std::generic_category());
  }
  if (ec) {
    Ask(SystemText(ec.value()), ui::kMbOk | ui::kMbIconExclamation);
    return false;
  }
  return true;
}

// Accepts the trimmed title if it can serve as a file name, since it becomes the name of the
// output folder. Otherwise the presentation's own base name is offered; if that is unusable too,
// the author is told and OnOK stops with the dialog open.
bool DPublishDialog::ChooseTitle() {
  title_ = Trim(GetItemText(kIdcTitle));
  if (IsValidTitle(title_)) return true;
  const std::u16string alternative = SafeTitle(controller_->GetPresentationBaseName());
  std::u16string message =
      u"The Presentation title: \"" + title_ + u"\" contains some invalid filename characters.\n";
  if (!IsValidTitle(alternative)) {
    Ask(message, ui::kMbOk | ui::kMbIconQuestion);
    return false;
  }
  message += u"Would you like to publish using \"" + alternative + u"\" instead?";
  // Unattended runs take the alternative without asking.
  if (!IsUnattended() && Ask(message, ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes) return false;
  title_ = alternative;
  return true;
}

// The output folder may be emptied or removed later, so it must not be, or contain, the
// presentation's folder or its assets folder. For "/docs/talk.ppt" the folders "/docs" and "/" are
// refused, while "/docs/out" passes.
bool DPublishDialog::IsSafeOutputFolder(const std::u16string& folder) {
  std::u16string presentation = texts_[3];
  if (presentation.empty()) presentation = controller_->GetPresentationFullPath();
  const stdfs::path out = Resolved(folder);
  const stdfs::path home = Resolved(GetPathFolder(presentation));
  const stdfs::path assets = Resolved(GetPathFolder(presentation) + GetPathTitle(presentation) + u"_assets");
  // With no known presentation path there is nothing to compare against, and the folder is
  // refused.
  if (!presentation.empty() && !IsWithin(home, out) && !IsWithin(assets, out)) return true;
  Ask(u"The output folder \"" + folder +
          u"\" is or holds the folder of the presentation or of its assets.\nPlease choose another location.",
      ui::kMbOk | ui::kMbIconExclamation);
  return false;
}

bool DPublishDialog::PrepareOutputFolder() {
  if (IsUnattended()) return IsSafeOutputFolder(texts_[8]);  // made in Publish
  if (!IsSafeOutputFolder(outputFolder_)) return false;
  const std::string native = NativePath(outputFolder_);
  // Creating the folder doubles as the test for its existence: success means it is new and belongs
  // to this run, and EEXIST leads to the question about overwriting.
  if (::mkdir(native.c_str(), 0777) == 0) {
    outputOwned_ = true;
    return true;
  }
  const int error = errno;
  if (error != EEXIST) {
    Ask(SystemText(error), ui::kMbOk | ui::kMbIconExclamation);
    return false;
  }
  if (Ask(u"Presentation already exists!\nDo you want to overwrite the existing presentation?",
          ui::kMbYesNo | ui::kMbIconQuestion) != ui::kIdYes)
    return false;
  // Only a real folder is emptied; a link or a file stays as it is.
  if (!DeleteFolderContents(outputFolder_)) {
    Ask(SystemText(ENOTDIR), ui::kMbOk | ui::kMbIconExclamation);
    return false;
  }
  // Set only after the old contents are gone with the author's consent; from here on a failed or
  // cancelled run may remove the folder.
  outputOwned_ = true;
  return true;
}

void DPublishDialog::OnOK() {
  // Read from the control again, because the author may have typed a path without using Browse.
  location_ = GetItemText(kIdcLocation);
  // Publish measures the preparation time from here.
  startTime_ = int64_t(std::time(nullptr));
  if (IsServerPublishing()) location_ = texts_[7];
  // Each failed check returns without EndDialog, so the author can correct the entry and press OK
  // again.
  if (!CheckLocation()) return;
  if (!ChooseTitle()) return;
  // The course gets a folder of its own under the location: "/out" with the title "Talk" gives
  // "/out/Talk". An unattended run publishes to texts_[8] instead.
  outputFolder_ = CombinePath(location_, title_);
  if (!PrepareOutputFolder()) return;
  EndDialog(1);
}

void DPublishDialog::WriteCourseName() {
  const std::u16string course = controller_->GetPresentationTag(0);
  const std::u16string name = controller_->GetPresentationBaseName();
  // Unchanged means that the title is as first shown and also matches the stored tag, or the base
  // name when there is no tag. A tag that SafeTitle had to alter therefore counts as changed and
  // is rewritten, while an untouched title does not cause the presentation to be saved.
  const bool unchanged = title_ == initialTitle_ && (title_ == course || (course.empty() && title_ == name));
  if (unchanged || controller_->IsReadOnly()) return;
  controller_->SetCourseName(title_);
  controller_->SavePresentation();
}

void DPublishDialog::StoreSettings() {
  SetPPTVersionSetting(controller_->GetVersionText());
  WriteAddInSetting(u"LMS_CourseTitle", title_);
  WriteCourseName();
  WriteAddInSetting(u"Skin", SelectedText(kIdcSkin));
  SaveLabelTheme(u"");
  WriteAddInBool(u"NormalMode", IsChecked(kIdcNormal) != 0);
  WriteAddInBool(u"WindowModeLock", IsChecked(kIdcLayoutLock) != 0);
  WriteAddInBool(u"IsPodCastMP3", IsChecked(kIdcPodcast) != 0);
  // Location and output options of these runs were imposed, not chosen, so they must not replace
  // the author's own defaults.
  if (IsServerPublishing() || IsUnattended()) return;
  // Stores the location without the title, so the next course is offered the same parent folder.
  WriteAddInSetting(u"DefaultFolder", location_);
  WriteAddInBool(u"SaveAsZIP", IsChecked(kIdcZip) != 0);
  WriteAddInBool(u"IsLMSCompliant", IsChecked(kIdcLms) != 0);
  WriteAddInBool(u"EnableCDAutorun", IsChecked(kIdcCdAutorun) != 0);
}

int DPublishDialog::RunPreconversion(bool lms, int16_t* flash6, uint16_t* status) {
  // The cast checks nothing: the function type must match the library's export in parameters and
  // calling convention.
  auto start = reinterpret_cast<StartPreconvertFn>(GetBinProcAddress(u"QvStaging.dll", "StartPreconvert"));
  if (!start) return 1;  // no pre-conversion: the presentation goes as it is
  // Built by the same MakePath call as in Publish, which looks for the copy there afterwards; the
  // two have to stay alike.
  const std::u16string copy = MakePath(u"", GetWorkFolder(), controller_->GetPresentationBaseName(), u"ppt");
  const std::u16string lmsMode = lms ? u"SCORM" : u"NONE";
  return start(copy.c_str(), texts_[6].c_str(), lmsMode.c_str(), flash6, status, 1, 1);
}

// Expects OnOK to have succeeded, since title_, location_ and outputFolder_ come from it. The
// stages run in order of cost: settings, a check of the player files, pre-conversion and finally
// the conversion dialog. A stop before the last stage records a report and removes the output
// folder if this run owns it.
void DPublishDialog::Publish() {
  // Done before anything can fail, so the author's choices are remembered even if this run stops
  // early.
  StoreSettings();
  const std::u16string incomplete = MissingPlayerFilesMessage(GetInstallPath());
  if (!incomplete.empty()) {
    PublishReport report;
    report.end = PublishReport::End::kFailed;
    report.failure = incomplete;
    SetLastPublishReport(report);
    ui::AppMessageBox(incomplete, ui::kMbOk | ui::kMbIconHand);
    if (outputOwned_) RemoveFolder(outputFolder_, true);
    return;
  }
  const bool lms = IsChecked(kIdcLms) != 0;
  const bool podcast = IsChecked(kIdcPodcast) != 0;
  const std::u16string copy = MakePath(u"", GetWorkFolder(), controller_->GetPresentationBaseName(), u"ppt");
  int16_t flash6 = 0;
  uint16_t status = 0;
  const int result = RunPreconversion(lms, &flash6, &status);
  // Positive results go on, including the 1 that stands for a missing library. Of the others, -2
  // is a cancel and gets no message box, while 0 and the remaining negative values are failures.
  if (result <= 0) {
    PublishReport report;
    report.end = result == -2 ? PublishReport::End::kCancelled : PublishReport::End::kFailed;
    report.failure = u"There was an unexpected error during pre-conversion";
    SetLastPublishReport(report);
    if (result != -2)
      ui::AppMessageBox(u"There was an unexpected error during pre-conversion",
                        ui::kMbOk | ui::kMbIconExclamation);
    if (outputOwned_) RemoveFolder(outputFolder_, true);
    return;
  }
  ConversionInputs in;
  in.publishArgument1 = texts_[0];
  // flash6 stays 0 when the pre-conversion library is missing, so the variant is then "5".
  in.variant = flash6 != 0 ? u"6" : u"5";
  in.converterSetting = texts_[1];
  // Without the pre-conversion library the converter reads the presentation.
  in.inputFile = FileExists(copy) ? copy : texts_[3];
  in.presentationPath = texts_[3];
  in.normalLayout = IsChecked(kIdcNormal) != 0;
  in.layoutLock = IsChecked(kIdcLayoutLock) != 0;
  in.preconvertStatus = status == 1;
  in.skin = SelectedText(kIdcSkin);
  in.author = texts_[4];
  in.comments = texts_[5];
  in.saveAsZip = IsChecked(kIdcZip) != 0;
  in.cdAutorun = IsChecked(kIdcCdAutorun) != 0;
  in.lmsPackage = lms;
  in.podcastName = podcast ? title_ : u"";
  in.outputFolder = outputFolder_;
  in.outputOwned = outputOwned_;
  if (IsServerPublishing()) {
    // Overrides what was read from the boxes above, as the disabled zip box need not be ticked.
    in.saveAsZip = in.lmsPackage = true;
    in.cdAutorun = false;
    in.runMode = kRunServer;
  } else if (IsUnattended()) {
    in.outputFolder = texts_[8];
    // PrepareOutputFolder only compared this folder with the presentation's; here it is emptied or
    // made, which is why it counts as owned from now on.
    if (IsExistingFolder(in.outputFolder))
      DeleteFolderContents(in.outputFolder);
    else
      CreateFolder(in.outputFolder, true);
    in.outputOwned = true;
    in.saveAsZip = in.lmsPackage = in.cdAutorun = false;
    in.podcastName.clear();
    in.runMode = kRunUnattended;
  } else {
    in.runMode = kRunInteractive;
  }
  // Covers the time from pressing OK to this point, pre-conversion included.
  in.preparationSeconds = int(int64_t(std::time(nullptr)) - startTime_);
  // Borrows controller_, which this dialog owns; DoModal returns only after the run's dialog has
  // ended, so the pointer stays valid throughout.
  DConversionDialog run(std::move(in), controller_.get(), nullptr);
  run.DoModal();
}
