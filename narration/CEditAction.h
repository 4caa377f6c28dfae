// The audio editor's undoable actions: every change to the edited sound or
// its marker flags is a named action with Do and Undo; a group runs several
// as one entry of the undo history. The undo manager keeps the undo and
// redo stacks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "narration/CScratchClip.h"

class CMarkerFlag;
class CWaveFile;
class DAudioEditorDialog;

class CEditAction {
public:
  explicit CEditAction(std::string name) : name_(std::move(name)) {}
  virtual ~CEditAction();
  CEditAction(const CEditAction&) = delete;
  CEditAction& operator=(const CEditAction&) = delete;

  virtual bool Do() = 0;
  virtual bool Undo() = 0;

  const std::string& GetName() const { return name_; }
  void AddSubAction(std::unique_ptr<CEditAction> action);
  size_t SubActionCount() const { return subActions_ ? subActions_->size() : 0; }
  CEditAction* GetSubAction(size_t i) const { return (*subActions_)[i].get(); }

protected:
  std::string name_;
  std::unique_ptr<std::vector<std::unique_ptr<CEditAction>>> subActions_;
};

// Runs its sub-actions in order and undoes them last first. When one fails,
// those already run are reverted before the group fails, so a failing group
// leaves sound and markers as they were.
class CEditActionGroup : public CEditAction {
public:
  explicit CEditActionGroup(std::string name) : CEditAction(std::move(name)) {}
  bool Do() override;
  bool Undo() override;
};

class CMarkerTypeChangeAction : public CEditAction {
public:
  CMarkerTypeChangeAction(DAudioEditorDialog& editor, CMarkerFlag* flag);
  bool Do() override;
  bool Undo() override { return Do(); }

private:
  DAudioEditorDialog& editor_;
  CMarkerFlag* flag_;
};

// Moves every flag from a time on (or, with a slide number, from that
// slide's start boundary on) by a shift. A negative shift removes the
// range [start, end]: the flags inside gather at its start and the slide
// flags among them stay gap milliseconds apart.
class CMarkerGroupMoveAction : public CEditAction {
public:
  CMarkerGroupMoveAction(DAudioEditorDialog& editor, double startMs, double endMs, double shiftMs,
                         double gapMs, long slide);
  bool Do() override;
  bool Undo() override;

private:
  bool DoMove();
  bool UndoMove();

  DAudioEditorDialog& editor_;
  double start_, end_, shift_, gap_;
  long slide_;
  int firstMoved_ = -1;
  std::vector<int> levels_;
  std::vector<double> saved_;
};

class CMarkerMoveAction : public CEditAction {
public:
  // A dragged flag: swaps with the position where the drag began.
  CMarkerMoveAction(DAudioEditorDialog& editor, CMarkerFlag* flag);
  // A programmatic move of the flag to a time.
  CMarkerMoveAction(DAudioEditorDialog& editor, CMarkerFlag* flag, double timeMs);
  bool Do() override;
  bool Undo() override { return Do(); }

private:
  DAudioEditorDialog& editor_;
  CMarkerFlag* flag_;
  double storedPosition_ = 0;
  double storedTime_ = 0;
  bool msMode_ = false;
};

class CDeleteSelectionAction : public CEditAction {
public:
  CDeleteSelectionAction(DAudioEditorDialog& editor, double startMs, double endMs, bool refreshScroll);
  bool Do() override;
  bool Undo() override;

private:
  bool DoDelete();
  bool UndoDelete();

  DAudioEditorDialog& editor_;
  double start_, end_;
  bool refreshScroll_;
  std::unique_ptr<CWaveFile> keptSound_;
  std::unique_ptr<CClip> keptView_;
};

class CInsertSoundAction : public CEditAction {
public:
  CInsertSoundAction(DAudioEditorDialog& editor, double atMs, const CWaveFile& sound, const CClip* view,
                     bool refreshScroll);
  ~CInsertSoundAction() override;
  bool Do() override;
  bool Undo() override;
  void SetRefreshScroll(bool on) { refreshScroll_ = on; }

private:
  DAudioEditorDialog& editor_;
  double at_;
  std::unique_ptr<CWaveFile> sound_;
  std::unique_ptr<CClip> view_;
  bool refreshScroll_;
};

class CInsertSilenceAction : public CEditAction {
public:
  CInsertSilenceAction(DAudioEditorDialog& editor, double startMs, double endMs, bool refreshScroll);
  bool Do() override;
  bool Undo() override;

private:
  DAudioEditorDialog& editor_;
  double start_, end_;
  bool refreshScroll_;
};

class CUndoManager {
public:
  // Records an action whose effect has already happened.
  void Push(DAudioEditorDialog& editor, std::unique_ptr<CEditAction> action);
  // Runs the action and records it; a failed action is dropped.
  bool Execute(DAudioEditorDialog& editor, std::unique_ptr<CEditAction> action);
  void Undo();
  void Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The names of one stack, newest first.
  void FillHistoryList(std::vector<std::string>& list, bool undo) const;
  const std::vector<std::unique_ptr<CEditAction>>& UndoStack() const { return undo_; }
  const std::vector<std::unique_ptr<CEditAction>>& RedoStack() const { return redo_; }
  void Clear() {
    undo_.clear();
    redo_.clear();
  }

private:
  std::vector<std::unique_ptr<CEditAction>> undo_, redo_;
};
