// The small windows of the audio editor and the audio options: the
// statistics dialog, the progress message window, the undo and redo
// history pop-up and the preset name prompt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/DDialog.h"

class DStatisticsDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 1210;
  enum : int { kName = 1153, kFolder, kSlides, kAnimations, kQuality, kDuration, kSize };

  explicit DStatisticsDialog(platform::ui::Window* parent = nullptr);
  void SetName(const std::u16string& text) { texts_[0] = text; }
  void SetFolder(const std::u16string& text) { texts_[1] = text; }
  void SetCounts(int slides, int animations);
  // From the sound's format and data length, and its length in ms.
  void SetSoundInfo(int channels, unsigned samplesPerSec, unsigned bitsPerSample, uint64_t dataBytes,
                    double lengthMs);
  const std::u16string& TextOf(int id) const { return texts_[size_t(id - kName)]; }
  bool OnInitDialog() override;

private:
  std::u16string texts_[7];
};

// A caption-less modeless window with one centred line of text.
class DMessageWindow : public DDialog {
public:
  static constexpr unsigned kTemplate = 1140;
  static constexpr int kText = 1116;
  explicit DMessageWindow(platform::ui::Window* parent);
  ~DMessageWindow() override;
  void SetText(const std::u16string& text) { SetItemText(kText, text); }
  void Show() { Window::Show(true); }
};

// What the history pop-up needs of its owner.
class UndoHistoryOwner {
public:
  virtual ~UndoHistoryOwner() = default;
  // The names of the stack's actions, newest first.
  virtual std::vector<std::u16string> HistoryNames(bool undo) = 0;
  // Performs the Undo (32814) or Redo (32815) command once.
  virtual void PerformCommand(int command) = 0;
};

class DUndoHistoryPopup : public DDialog {
public:
  static constexpr unsigned kTemplate = 1236;
  static constexpr int kList = 1173;
  static constexpr int kLabel = 1174;
  static constexpr int kUndoCommand = 32814;
  static constexpr int kRedoCommand = 32815;

  explicit DUndoHistoryPopup(platform::ui::Window* parent);
  void SetPosition(int x, int y) { x_ = x, y_ = y; }
  void SetOwner(UndoHistoryOwner* owner, bool undo) {
    owner_ = owner;
    undo_ = undo;
  }
  bool OnInitDialog() override;

private:
  void OnChoose();
  int x_ = 0, y_ = 0;
  UndoHistoryOwner* owner_ = nullptr;
  bool undo_ = true;
};

class DPresetNameDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 1114;
  static constexpr int kPrompt = 1090;
  static constexpr int kEdit = 1048;
  explicit DPresetNameDialog(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  const std::u16string& GetName() const { return name_; }

private:
  std::u16string name_;
};

// The "Insert silence" dialog of the audio editor.
class DInsertSilenceDialog : public DDialog {
public:
  static constexpr unsigned kTemplate = 1115;
  enum : int { kSeconds = 1048, kUpDown = 1091, kInsert = 1041, kOverwrite = 1042, kPlace = 1094 };
  explicit DInsertSilenceDialog(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  double Seconds() const { return seconds_; }
  int Place() const { return place_; }
  int InsertFlag() const { return insert_; }

private:
  void OnArrow();
  void OnPlace();
  double seconds_ = 5.0;
  int place_ = 1;
  int insert_ = 1;
  int upDownPos_ = 5;
};
