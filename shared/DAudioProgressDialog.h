// A small modeless progress window: one text line over a progress bar. It
// exists from construction (no modal loop) until it is closed or
// destroyed; the narration library shows it while it prepares, reads and
// exports sounds, the interactions library while it copies on-demand
// content. It also owns the message boxes shown meanwhile.
#pragma once

#include <functional>
#include <string>

#include "shared/DDialog.h"

class DAudioProgressDialog : public DDialog {
public:
  static constexpr int kProgressId = 3102;
  static constexpr int kTextId = 3103;
  // The narration library's template; the interactions library passes its own.
  static constexpr unsigned kNarrationTemplate = 1112;
  static constexpr unsigned kInteractionsTemplate = 3034;

  explicit DAudioProgressDialog(platform::ui::Window* parent = nullptr,
                                unsigned templateId = kNarrationTemplate);
  ~DAudioProgressDialog() override;

  bool OnInitDialog() override;
  // Shows the window with the range 0..100.
  void ShowProgress();
  void SetMessage(const std::u16string& text);
  std::u16string GetMessage() const;
  void SetRange(int lo, int hi);
  void SetPos(int pos);
  int GetPos() const;
  void Close();

  // Tests and logs: told every position the bar is moved to.
  static void SetPositionObserver(std::function<void(int)> observer);
};
