// The Flash display control: what the interaction library places on a
// slide for every interaction and Flash movie. It hosts the Flash player
// and plays its movie there, keeps a copy of the movie and a picture of
// itself in its stream (SwfViewContents), draws that picture (or a
// placeholder) whenever the container asks, and opens the interaction
// editor of the add-in core on its verb "Configure".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Classes.h"
#include "platform/com/OleControl.h"
#include "platform/imaging/Image.h"
#include "shared/DDialog.h"
#include "shared/ShockwaveFlash.h"

// The display properties the control keeps for the player; only Movie is
// persisted, the others start from these defaults in every new object.
struct StoredFlashProperties {
  virtual ~StoredFlashProperties() = default;
  int32_t alignMode = 0;
  int32_t backgroundColor = -1;
  std::u16string base;
  std::u16string bgColor;
  bool deviceFont = false;
  bool embedMovie = true;
  int32_t frameNum = -1;
  bool loop = false;
  bool menu = true;
  std::u16string movie;
  bool playing = false;
  int32_t quality = 1;
  std::u16string quality2 = u"High";
  std::u16string sAlign;
  std::u16string scale = u"ShowAll";
  int32_t scaleMode = 0;
  std::u16string swRemote;
  std::u16string wMode = u"Window";
  std::u16string flashVars;
};

// The control's content: set the client site first, activate when
// visible, inside-out, cannot link inside, recompose on resize.
constexpr uint32_t kSwfViewMiscStatus = 0x20000 | 0x100 | 0x80 | 0x10 | 0x1;
// The library's string table (module "QvSwfView"): the names of the
// control and of its page, the page's caption and the verb.
constexpr unsigned kStringControlName = 1, kStringPageName = 2, kStringPageCaption = 200,
                   kStringConfigure = 258;
std::u16string SwfViewString(unsigned id);
// The control's verbs: "Configure", numbered 0.
std::vector<platform::com::OleVerb> SwfViewVerbs();

extern const char16_t kSwfViewProgId[];
extern const char16_t kSwfViewClsid[];
extern const char16_t kSwfViewPropPageProgId[];
extern const char16_t kSwfViewPropPageClsid[];

class CQvSwfViewCtrl : public platform::com::DispatchObject,
                       public platform::com::OleControl,
                       public platform::com::EventSource {
public:
  CQvSwfViewCtrl();
  ~CQvSwfViewCtrl() override;
  static long LiveObjects();

  // OleControl.
  platform::com::HRESULT InitNew() override;
  platform::com::HRESULT SaveContents(std::vector<uint8_t>& stream) override;
  platform::com::HRESULT LoadContents(std::span<const uint8_t> stream) override;
  void SetClientSize(int width, int height) override;
  platform::com::HRESULT CreateControlWindow() override;
  void DestroyControlWindow() override;
  void Draw(platform::imaging::Image& target, int left, int top, int width, int height) override;
  // Verb 0 ("Configure", also the primary verb a double click runs) opens
  // the interaction editor; the properties verb shows the property page.
  platform::com::HRESULT DoVerb(int32_t verb) override;
  std::vector<platform::com::OleVerb> Verbs() const override { return SwfViewVerbs(); }
  uint32_t MiscStatus() const override { return kSwfViewMiscStatus; }
  bool IsModified() const override { return modified_; }
  platform::com::ConnectionPoint& EventPoint() override { return events_; }

  // The Movie the container's property bag gives (used while the control
  // was never saved or loaded).
  void SetExchangedMovie(const std::u16string& movie) { exchangedMovie_ = movie; }
  // The movie text to play after a load: the Movie when its file can be
  // read, else the temporary copy of the embedded movie with the Movie's
  // query; empty when neither.
  std::u16string ResolveMoviePath() const;
  // Shows an interaction's movie with its data and assets folder.
  void LoadInteractionMovie(const std::u16string& url);
  void ForwardStoredProperties();
  // Timer 1: the snapshot of the control.
  void OnTimer(int id);
  // Verb 0: the add-in core's interaction editor, when it is there.
  void RunSmartObjectEditor();
  // The property frame with the control's one page, modal.
  void ShowPropertyPages();

  const StoredFlashProperties& Properties() const { return props_; }
  const platform::imaging::Image* Picture() const { return picture_.get(); }
  const std::optional<std::vector<uint8_t>>& EmbeddedMovie() const { return embedded_; }
  const std::u16string& TempMoviePath() const { return tempMoviePath_; }
  CShockwaveFlash& Player() { return player_; }
  bool SnapshotPending() const { return timer_ != 0; }

private:
  void AddMembers();
  void SetEmbedMovie(bool embed);
  void TakeHandedOverPicture();
  void Snapshot();
  void CreatePlayer();
  void OnFSCommand(const std::u16string& command, const std::u16string& args);
  void DropTempMovie();
  void KillTimer();

  CShockwaveFlash player_;
  StoredFlashProperties props_;
  bool playerCreated_ = false;
  bool streamFlag_ = false;
  bool modified_ = false;
  bool movieLoaded_ = false;
  std::u16string exchangedMovie_;
  std::optional<std::vector<uint8_t>> embedded_;
  std::u16string tempMoviePath_;
  std::unique_ptr<platform::imaging::Image> picture_;
  int width_ = 0, height_ = 0;
  platform::com::ConnectionPoint events_;
  platform::com::DispatchPtr sink_;
  uint32_t sinkCookie_ = 0;
  int timer_ = 0;
};

// The control's property page (dialog 200, caption "General", 193 by 66
// dialog units): the wrapper's name, and to look at, the movie the control
// shows with the movie's size and the display properties the control keeps.
// It binds no property.
class CQvSwfViewPropPage : public DDialog {
public:
  static constexpr int kDialogId = 200;
  static constexpr int kWrapperTextId = 1000, kMovieLabelId = 1001, kMovieId = 1002, kSizeId = 1003,
                       kPropertiesId = 1004;
  CQvSwfViewPropPage(const CQvSwfViewCtrl& control, platform::ui::Window* parent);
  bool OnInitDialog() override;

private:
  const CQvSwfViewCtrl& control_;
};

// The frame the container shows the control's pages in: "General" on its
// one tab, with OK, Cancel and Apply (nothing to apply).
class CQvSwfViewPropFrame : public DDialog {
public:
  static constexpr int kTabsId = 1100, kApplyId = 1101;
  explicit CQvSwfViewPropFrame(const CQvSwfViewCtrl& control);
  ~CQvSwfViewPropFrame() override;
  bool OnInitDialog() override;
  CQvSwfViewPropPage& Page() { return page_; }

private:
  CQvSwfViewPropPage page_;
};

// The class factory of the control (the module hands it out).
platform::com::ClassFactory& SwfViewFactory();
