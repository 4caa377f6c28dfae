// The dialog in which the author picks on-demand content for the current
// slide: a topic file from disk or the web (step 1), then the modes of its
// topics in a tree of check boxes (step 2). OK leaves the choice in the
// smart-object record as viewer data. The small "Add Link" prompt asks for
// the web address.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "interact/OnDemandContent.h"
#include "shared/DDialog.h"
#include "shared/DGridCtrl.h"

class DStatusBar;
class SmartObjectInfo;

class OnDemandURLPromptDlg : public DDialog {
public:
  static constexpr unsigned kTemplate = 3033;
  static constexpr int kUrlEdit = 3000;

  explicit OnDemandURLPromptDlg(platform::ui::Window* parent);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  std::u16string url;
};

class OnDemandBrowseDlg : public DDialog, public IDGridParent {
public:
  static constexpr unsigned kTemplate = 3031;
  static constexpr int kHelp = 3;
  static constexpr int kAddFile = 3060;
  static constexpr int kAddLink = 3059;
  static constexpr int kSourceLabel = 3110;
  static constexpr int kModesLabel = 3109;
  static constexpr int kLocalPath = 3001;
  static constexpr int kWebPath = 3000;
  static constexpr int kGridPlace = 3104;
  static constexpr int kGrid = 3105;
  static constexpr int kStatusPane = 3008;
  static constexpr int kIconId = 3021;
  static constexpr int kMinWidth = 400;
  static constexpr int kMinHeight = 300;
  // Columns of the modes; column 0 holds the names.
  static constexpr int kSeeIt = 1, kTryIt = 2, kKnowIt = 3;
  // Images of the rows.
  static constexpr int kImageRoot = 0, kImageOutline = 1, kImageLesson = 2, kImageTopic = 3;

  explicit OnDemandBrowseDlg(platform::ui::Window* parent);
  ~OnDemandBrowseDlg() override;

  void SetRecord(SmartObjectInfo* record) { record_ = record; }
  // 0 insert, 1 edit (an edit starts with selections to keep).
  void SetMode(int mode);
  int Mode() const { return mode_; }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnSize(int width, int height) override;
  void OnGetMinMaxInfo(platform::ui::Size& minimum, platform::ui::Size& maximum) const override;
  int OnGridItemChanged(platform::ui::GridControl::Cell* item, int row, int column) override;

  void FillGrid();
  void UpdateControls();
  // True when nothing is to be replaced or the author agrees.
  bool ConfirmReplace();
  void OnAddFile();
  void OnAddLink();

  OnDemandContent& Content() { return content_; }
  DGridCtrl* Grid() const { return grid_; }
  DStatusBar* StatusBar() const { return statusBar_; }
  bool SelectionsExist() const { return selectionsExist_; }

  // What each grid row shows beside its cells.
  struct RowInfo {
    OnDemandNode* node = nullptr;
    int level = 0;  // 0 for the root
    int image = 0;
    std::array<OnDemandMode*, 4> modes{};  // by column; [0] unused
  };
  const std::vector<RowInfo>& Rows() const { return rows_; }
  const std::array<int, 4>& ColumnWidths() const { return columnWidths_; }

private:
  void AddRows(OnDemandNode& node, int level);
  void ApplyContentId();
  void LoadDone();

  SmartObjectInfo* record_ = nullptr;
  OnDemandContent content_;
  DGridCtrl* grid_ = nullptr;
  DStatusBar* statusBar_ = nullptr;
  std::vector<RowInfo> rows_;
  std::array<int, 4> columnWidths_{};
  bool initialized_ = false;
  bool selectionsExist_ = false;
  int mode_ = 0;
  struct Layout {
    platform::ui::Rect client, grid, ok, cancel, help, local, web;
  } layout_;
};

extern const char16_t kReplaceSelectionsText[];
