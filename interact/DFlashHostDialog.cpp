/*
 * Hosts one Flash movie in a modal dialog and carries values between the movie's variables and the
 * dialog's members. OnInitDialog loads the movie, pushes the inputs, jumps to the start label and
 * only then shows and sizes the control. While the dialog is open, the movie's commands reach the
 * bridge through the site's command handler or, for Flash 9 and later, through a poll timer. The
 * ways of closing run CollectResults before EndDialog, since the results live in the movie.
 * SaveNow writes the same results to a shape while the dialog stays open.
 */
#include "interact/DFlashHostDialog.h"

#include <algorithm>

#include "interact/FlashBridge.h"
#include "interact/InteractionCommand.h"
#include "interact/InteractionFlows.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/SmartObjectInfo.h"

using platform::ui::Rect;

const char16_t kSavePromptText[] = u"Would you like to save?";

namespace {
std::u16string TrueFalse(bool on) { return on ? u"true" : u"false"; }

// Swallows whatever f throws, so that one failed call into the player does not stop the calls
// after it.
template <typename F>
void Try(F&& f) {
  try {
    f();
  } catch (...) {}
}

// The digits and the minus sign are plain ASCII, so copying char by char gives valid UTF-16: -1
// becomes u"-1".
std::u16string Decimal(long value) {
  std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}
}  // namespace

DFlashHostDialog::DFlashHostDialog(platform::ui::Window* parent) : DDialog(kTemplate, parent) {
  SetName(u"DFlashHostDialog");
  SetText(u"Interactions");
  SetWindowRect({100, 100, 100 + 477, 100 + 439});
  site_.AddTo(*this, kFlashId, ClientRect(), false);
  site_.SetCommandHandler([this](const std::u16string& command, const std::u16string& args) {
    if (EqualsNoCase(command, u"xoFWMethod")) FlashBridgeDispatch(this, nullptr, Flash(), args);
  });
  // Escape and the Cancel command come here; the bridge's "CANCEL" calls OnCancel.
  On(platform::ui::kIdCancel, platform::ui::Code::kClicked,
     [this](const platform::ui::Notification&) { ClosePrompt(); });
}

DFlashHostDialog::~DFlashHostDialog() { site_.Release(); }

// The flag is set only while DoModal runs, because OnInitDialog refuses a movie without its own
// navigation in that case. The result says nothing about saving; that is in accepted.
bool DFlashHostDialog::RunModal() {
  standalone = true;
  DoModal();
  standalone = false;
  return supportsNavUI;
}

std::u16string DFlashHostDialog::MovieFolderPath(const std::u16string& value) const {
  // A movie at the top of the library names files beside it.
  std::u16string folder = GetParentFolder(movie);
  // With movie "Quiz/a.swf", the value "p.swf" names a file in the library's Quiz folder.
  return JoinPath(JoinPath(libraryFolder, folder), value);
}

bool DFlashHostDialog::OnInitDialog() {
  DDialog::OnInitDialog();
  smallIcon = kIconId;
  // The control stays hidden until the movie has its inputs and stands at its start label, so the
  // user does not see it half set up.
  site_.Show(false);
  OnShowWindow();
  const std::u16string file = JoinPath(libraryFolder, movie);
  // The file test comes first, so no player is requested for a missing movie.
  if (!FileExists(file) || !site_.EnsurePlayer()) {
    EndDialog(platform::ui::kIdCancel);
    return true;
  }
  CShockwaveFlash& flash = Flash();
  Try([&] { flash.SetMovie(file); });
  // This variable belongs to the movie, so it can be read only after SetMovie.
  supportsNavUI = ReadFlashBool(flash.GetVariable(u"xoData.xoSupportsNavUI"), false);
  if (standalone && !supportsNavUI) {
    EndDialog(platform::ui::kIdCancel);
    return true;
  }
  struct Named {
    const char16_t* variable;
    std::u16string* member;
  } named[] = {{u"xoData.xoFramemodeSWFs.thumbnail", &thumbnailMovie},
               {u"xoData.xoFramemodeSWFs.config", &configMovie},
               {u"xoData.xoFramemodeSWFs.play", &playMovie},
               {u"xoData.xoImageFile", &pictureFile}};
  bool namedPicture = false, namedPlay = false;
  // An empty variable leaves its member as the caller set it. A value is taken as relative to the
  // movie's own folder.
  for (auto& n : named) {
    std::u16string value = flash.GetVariable(n.variable);
    if (value.empty()) continue;
    *n.member = MovieFolderPath(value);
    if (n.member == &pictureFile) namedPicture = true;
    if (n.member == &playMovie) namedPlay = true;
  }
  // Unless the movie named both its picture and its play movie, a PNG beside the play movie, or
  // beside the config movie when there is no play movie, becomes the picture: play.swf gives
  // play.png. If that file does not exist, pictureFile keeps its value.
  if (!(namedPicture && namedPlay)) {
    std::u16string base = playMovie.empty() ? configMovie : playMovie;
    if (!base.empty()) {
      std::u16string png = StripExtension(base) + u".png";
      if (FileExists(png)) pictureFile = png;
    }
  }
  // The inputs go in before the jump, so that the frame at the label finds them already set.
  PushInputs();
  Try([&] { flash.TGotoLabel(u"/", startLabel.empty() ? u"Config" : startLabel); });
  site_.Show(true);
  std::u16string title = flash.GetVariable(u"xoData.xoTitleBarText");
  if (!title.empty()) SetText(title);
  // From here on OnSize lays out the control; earlier size changes leave it alone.
  layoutReady = true;
  FitToMovie();
  if (IsFlash9OrLater(flash)) SetTimer(kPollTimer, kFlashPollMs);
  return true;
}

void DFlashHostDialog::PushInputs() {
  CShockwaveFlash& flash = Flash();
  std::u16string xoassets;
  // Without a controller the movie still gets the variable, but as an empty path.
  if (PPTController* controller = CommandController())
    xoassets = controller->GetAssetsFolder() + u"/xoassets";
  Try([&] { flash.SetVariable(u"testdata", data); });
  Try([&] { flash.SetVariable(u"xoData.xoAssetsPath", xoassets); });
  Try([&] { flash.SetVariable(u"testdata", data); });
  WriteFlashList(flash, u"xoData", u"xoInputArg", inputArgs);
  // The values below come from an existing interaction. A new one keeps whatever defaults its
  // movie has.
  if (newInteraction) return;
  Try([&] { flash.SetVariable(u"xoGotoPassIndex", Decimal(passSlide)); });
  Try([&] { flash.SetVariable(u"xoGotoFailIndex", Decimal(failSlide)); });
  Try([&] { flash.SetVariable(u"xoData.xoIsRequired", TrueFalse(required)); });
  Try([&] { flash.SetVariable(u"xoData.xoIsScored", TrueFalse(scored)); });
  Try([&] { flash.SetVariable(u"xoData.xoSOType", type); });
}

Rect DFlashHostDialog::MovieArea(int ownWidth, int ownHeight, int preferredWidth, int preferredHeight,
                                 const Rect& minimum, const Rect& maximum) {
  int width = preferredWidth, height = preferredHeight;
  // If either preferred side is 100 or less, both are dropped for the movie's own size: 800 x 90
  // with an own size of 550 x 400 gives 550 x 400.
  if (preferredWidth <= 100 || preferredHeight <= 100) {
    width = ownWidth;
    height = ownHeight;
  }
  // Each side is then limited separately, so the proportions may change: 1200 x 600 with a maximum
  // of 1024 x 1024 becomes 1024 x 600. std::clamp requires that minimum does not exceed maximum.
  width = std::clamp(width, minimum.Width(), maximum.Width());
  height = std::clamp(height, minimum.Height(), maximum.Height());
  return {0, 0, width, height};
}

void DFlashHostDialog::FitToMovie() {
  CShockwaveFlash& flash = Flash();
  int ownWidth = int(LeadingNumber(flash.GetVariable(u"_width")));
  int ownHeight = int(LeadingNumber(flash.GetVariable(u"_height")));
  // Gives up only when neither side is known. A single missing side goes on as 0 and is raised to
  // the minimum unless a preferred size replaces it.
  if (ownWidth <= 0 && ownHeight <= 0) return;
  Rect area =
      MovieArea(ownWidth, ownHeight, int(LeadingNumber(flash.GetVariable(u"xoData.xoPreferredWidth"))),
                int(LeadingNumber(flash.GetVariable(u"xoData.xoPreferredHeight"))), minSize, maxSize);
  Rect window = WindowRect();
  Rect client = ClientRect();
  // The area is meant for the client, so the borders and title bar are added back. A window of 477
  // x 439 with a client of 461 x 400 has a frame of 16 x 39, so an area of 550 x 400 needs a
  // window of 566 x 439.
  int frameWidth = window.Width() - client.Width(), frameHeight = window.Height() - client.Height();
  SetWindowRect({window.left, window.top, window.left + area.Width() + frameWidth,
                 window.top + area.Height() + frameHeight});
  site_.SetBounds(ClientRect());
}

void DFlashHostDialog::OnSize(int width, int height) {
  DDialog::OnSize(width, height);
  if (layoutReady) site_.SetBounds(ClientRect());
}

void DFlashHostDialog::OnShowWindow() {
  platform::ui::Window* parent = Parent();
  if (!parent) return;
  Rect mine = WindowRect(), theirs = parent->WindowRect();
  // Only the top left corners are compared; a parent of another size at the same corner still
  // causes the shift.
  if (mine.left == theirs.left && mine.top == theirs.top) {
    mine.Offset(30, 30);
    SetWindowRect(mine);
  }
}

void DFlashHostDialog::OnTimer(int id) {
  if (id == kPollTimer)
    FlashBridgePoll(this, nullptr, Flash());
  else
    DDialog::OnTimer(id);
}

// Only reads from the movie and overwrites the members, so it can run repeatedly, as it does when
// a save is followed by closing. It must run while the movie is still loaded.
void DFlashHostDialog::CollectResults() {
  CShockwaveFlash& flash = Flash();
  outputArgs = ReadFlashList(flash, u"xoData", u"xoOutputArg");
  data = flash.GetVariable(u"testdata");
  interactionCount = int32_t(LeadingNumber(flash.GetVariable(u"xoInteractionCount")));
  visitReporting = ReadFlashBool(flash.GetVariable(u"xoVisitReporting"), false);
  canBeRequired = ReadFlashBool(flash.GetVariable(u"xoCanBeRequired"), false);
  canBeScored = ReadFlashBool(flash.GetVariable(u"xoCanBeScored"), false);
  required = ReadFlashBool(flash.GetVariable(u"xoData.xoIsRequired"), false);
  scored = ReadFlashBool(flash.GetVariable(u"xoData.xoIsScored"), false);
  passSlide = int32_t(LeadingNumber(flash.GetVariable(u"xoGotoPassIndex")));
  failSlide = int32_t(LeadingNumber(flash.GetVariable(u"xoGotoFailIndex")));
  type = flash.GetVariable(u"xoData.xoSOType");
}

void DFlashHostDialog::OnOK() {
  CollectResults();
  accepted = true;
  EndDialog(platform::ui::kIdOk);
}

void DFlashHostDialog::OnCancel() {
  CollectResults();
  EndDialog(platform::ui::kIdCancel);
}

void DFlashHostDialog::ClosePrompt() {
  CollectResults();
  // An earlier Yes may have set this and left the dialog open for the movie to finish, so each new
  // prompt starts from false.
  accepted = false;
  if (noClosePrompt) {
    EndDialog(platform::ui::kIdCancel);
    return;
  }
  int answer = platform::ui::AppMessageBox(kSavePromptText, platform::ui::kMbYesNoCancel);
  if (answer == platform::ui::kIdYes) {
    accepted = true;
    std::u16string names = Flash().GetVariable(u"eventMgr.names");
    // A movie with a usable list of event names gets the event and the dialog stays open, leaving
    // the movie to finish its work and close through the bridge. An empty list, or one that begins
    // with the character 1, means that nobody would answer, so the dialog closes itself.
    if (!names.empty() && names[0] != u'\x01') {
      FlashTriggerEvent(Flash(), u"SaveAndClose", {});
      return;
    }
    EndDialog(platform::ui::kIdOk);
  } else if (answer == platform::ui::kIdNo) {
    EndDialog(platform::ui::kIdCancel);
  }
}

void DFlashHostDialog::SaveNow() {
  // Turns away a second save that arrives while the first is still inside the calls below.
  if (saving) return;
  saving = true;
  try {
    CollectResults();
    SmartObjectInfo record;
    record.smartObjectsFolder = smartObjectsFolder;
    if (PPTController* controller = CommandController()) {
      record.assetsFolder = controller->GetAssetsFolder();
      record.xoAssetsFolder = record.assetsFolder + u"/xoassets";
    }
    record.ParseMovieUrl(JoinPath(libraryFolder, movie));
    record.data = data;
    record.SetPictureFile(pictureFile);
    record.SetThumbnailMovie(thumbnailMovie);
    record.SetConfigMovie(configMovie);
    record.SetPlayMovie(playMovie);
    record.slideIndex = slideIndex;
    record.interactionCount = interactionCount;
    record.visitReporting = visitReporting;
    record.canBeRequired = canBeRequired;
    record.canBeScored = canBeScored;
    record.required = required;
    record.scored = scored;
    record.passSlide = passSlide;
    record.failSlide = failSlide;
    record.type = type;
    ShapePtr placed;
    // The first save inserts a shape and later ones update it. The flag is cleared after the
    // insertion returns, so an insertion that throws is tried again as new at the next save.
    if (newInteraction) {
      placed = InsertSmartObjectShape(record, &site_);
      newInteraction = false;
    } else {
      placed = UpdateSmartObjectShape(record, &site_, shape);
    }
    // A null result keeps the shape known so far.
    if (placed) shape = placed;
    if (PPTController* controller = CommandController()) controller->SavePresentation();
  } catch (...) {}
  // Stands after the catch so that a failed save also clears the flag; otherwise later saves would
  // return at once.
  saving = false;
}
