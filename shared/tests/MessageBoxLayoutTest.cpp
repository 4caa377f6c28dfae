#include "platform/base/ByteOrder.h"
#include "shared/MessageBoxLayout.h"

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Metrics.h"
#include "shared/tests/UiTestSupport.h"

using platform::base::Le16;

using namespace platform::ui;

namespace {

// Built-in metrics: 1280-pixel screen, 32-pixel icons, dialog base units 8 × 16;
// built-in font: upper case 7, "o" "e" "a" 6, "l" 3, blank 4, line height 13.
class MessageBoxLayoutTest : public uitest::UiTest {
protected:
  static XMessageBoxParams None() { return XMessageBoxParams{}; }
  static std::vector<int> Lefts(const CXDialogTemplate& t) {
    std::vector<int> out;
    for (const auto& [id, r] : t.ButtonPixels()) out.push_back(r.left);
    return out;
  }
};

TEST_F(MessageBoxLayoutTest, ShortTextWithoutIcon) {
  CXDialogTemplate t(nullptr, u"Hello", u"Caption", kMbOk | kMbNoResources, None());
  EXPECT_EQ(t.TextPixels(), (Rect{16, 16, 53, 34}));  // "Hello" is 25 pixels wide, one line
  EXPECT_EQ(t.BoxPixels(), (Rect{0, 0, 280, 79}));    // row at 44, 23 high, 12 below
  ASSERT_EQ(t.ButtonPixels().size(), 1u);
  EXPECT_EQ(t.ButtonPixels()[0].second, (Rect{101, 44, 179, 67}));  // centred
  EXPECT_EQ(t.Header().cx, 140);
  EXPECT_EQ(t.Header().cy, 39);
  EXPECT_EQ(t.Header().style, 0x90C80880u);
  ASSERT_EQ(t.Items().size(), 2u);
  const CXDialogItem& ok = *t.Items()[1];
  EXPECT_EQ(ok.id, 1);
  EXPECT_EQ(ok.style, 0x50010001u);  // the default push button
  EXPECT_EQ((std::vector<int>{ok.x, ok.y, ok.cx, ok.cy}), (std::vector<int>{50, 22, 39, 11}));
  const CXDialogItem& text = *t.Items()[0];
  EXPECT_EQ(text.id, kIdXmbText);
  EXPECT_EQ(text.style, 0x50000000u);
  EXPECT_EQ((std::vector<int>{text.x, text.y, text.cx, text.cy}), (std::vector<int>{8, 8, 18, 9}));
}

TEST_F(MessageBoxLayoutTest, IconMovesTheTextAndTheRow) {
  CXDialogTemplate t(nullptr, u"Hello", u"Caption", kMbOk | kMbIconAsterisk | kMbNoResources, None());
  EXPECT_EQ(t.IconId(), kIconAsterisk);
  EXPECT_EQ(t.TextPixels(), (Rect{56, 16, 93, 34}));
  EXPECT_EQ(t.ButtonPixels()[0].second.top, 52);  // below the icon (8 + 34) + 10
  EXPECT_EQ(t.BoxPixels().bottom, 87);
  ASSERT_EQ(t.Items().size(), 3u);
  EXPECT_EQ(t.Items()[0]->id, kIdXmbIcon);
  EXPECT_EQ(t.Items()[0]->cx, 34 * 4 / 8);
  EXPECT_EQ(t.Items()[0]->text, u"");
}

TEST_F(MessageBoxLayoutTest, LongTextWrapsWithinHalfTheScreenPlusEighty) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += u"word ";
  for (uint32_t icon : {0u, kMbIconHand}) {
    CXDialogTemplate t(nullptr, text, u"Caption", kMbOk | icon | kMbNoResources, None());
    int limit = 1280 / 2 + 80 - (icon ? 32 + 16 : 0);
    int textWidth = t.TextPixels().Width() - 12;
    EXPECT_LE(textWidth, limit) << icon;
    EXPECT_GT(textWidth, limit - 30) << icon;  // lines are filled
    EXPECT_GT(t.TextPixels().Height(), 13 * 10) << icon;
    EXPECT_EQ(t.BoxPixels().right, t.TextPixels().right + (icon ? 8 : 0)) << icon;
  }
  // One word longer than the line is broken too.
  CXDialogTemplate t(nullptr, std::u16string(500, u'W'), u"Caption", kMbOk | kMbNoResources, None());
  EXPECT_LE(t.TextPixels().Width() - 12, 720);
}

TEST_F(MessageBoxLayoutTest, ButtonRows) {
  struct Case {
    uint32_t style;
    uint32_t countdown;
    uint32_t options;
    bool report;
    int boxWidth;
    std::vector<int> lefts;
    int width;
    int defaultId;
  } cases[] = {
      // Five buttons (Yes, No, Cancel, Help, Report): 5 × 78 + 4 × 6 = 414, box 414 + 32.
      {kMbYesNoCancel | kMbHelp, 0, 0, true, 446, {16, 100, 184, 268, 352}, 78, 6},
      // A countdown makes every button 100 wide.
      {kMbOkCancel, 5, 0, false, 280, {37, 143}, 100, 1},
      // Buttons at the right.
      {kMbOk, 0, 1, false, 280, {190}, 78, 1},
      // Default button bits: second, third (too many for two buttons: the first).
      {kMbOkCancel | 0x100, 0, 0, false, 280, {59, 143}, 78, 2},
      {kMbOkCancel | 0x200, 0, 0, false, 280, {59, 143}, 78, 1},
      {kMbAbortRetryIgnore | 0x200, 0, 0, false, 280, {17, 101, 185}, 78, 5},
  };
  for (const Case& c : cases) {
    XMessageBoxParams p;
    p.countdownSeconds = c.countdown;
    p.options = c.options;
    if (c.report) p.reportFunction = [](const std::u16string&, uint32_t) {};
    CXDialogTemplate t(nullptr, u"Hello", u"Caption", c.style | kMbNoResources, p);
    EXPECT_EQ(t.BoxPixels().Width(), c.boxWidth) << c.style;
    EXPECT_EQ(Lefts(t), c.lefts) << c.style;
    EXPECT_EQ(t.ButtonPixels()[0].second.Width(), c.width) << c.style;
    EXPECT_EQ(t.DefaultButtonId(), c.defaultId) << c.style;
  }
}

TEST_F(MessageBoxLayoutTest, CheckBoxBelowTheButtons) {
  CXDialogTemplate t(nullptr, u"Hello", u"Caption", kMbOk | kMbDontAskAgain | kMbNoResources, None());
  // "Don't ask me again" is 99 pixels; the box is a third wider; 35 below the row top (44).
  EXPECT_EQ(t.CheckBoxPixels(), (Rect{17, 79, 149, 95}));
  EXPECT_EQ(t.BoxPixels(), (Rect{0, 0, 280, 103}));
  EXPECT_EQ(t.Items().back()->id, kIdXmbCheckBox);
  EXPECT_EQ(t.Items().back()->style, 0x50010003u);
  EXPECT_EQ(t.ExtraFlags() & 7, kXmbFlagCheckAsk);
  // A long caption widens the box.
  XMessageBoxParams p;
  p.useCallerCaptions = 1;
  p.captions[static_cast<int>(XmbCaption::kCheckShow)] = std::u16string(60, u'W');  // 600 pixels
  CXDialogTemplate wide(nullptr, u"Hello", u"Caption", kMbOk | kMbDontShowAgain, p);
  EXPECT_EQ(wide.BoxPixels().Width(), 17 + 800);
  // Only the first check box bit counts.
  CXDialogTemplate both(nullptr, u"Hello", u"Caption",
                        kMbOk | kMbDontTellAgain | kMbDontShowAgain | kMbNoResources, None());
  EXPECT_EQ(both.Items().back()->text, u"Don't tell me again");
}

TEST_F(MessageBoxLayoutTest, TemplateBytes) {
  CXDialogTemplate t(nullptr, u"Hello", u"Caption",
                     kMbYesNo | kMbIconQuestion | kMbSystemModal | kMbNoResources, None());
  std::vector<uint8_t> bytes = t.BuildTemplate();
  DialogTemplateData d;
  ASSERT_TRUE(ReadDialogTemplate(bytes, d));
  EXPECT_EQ(d.style, 0x90C80880u | kDsSysModal);
  EXPECT_EQ(d.caption, u"Caption");
  EXPECT_EQ(d.x, 0);
  EXPECT_EQ(d.cx, t.Header().cx);
  ASSERT_EQ(d.items.size(), 4u);  // icon, text, Yes, No
  EXPECT_EQ(d.items[2].id, 6);
  EXPECT_EQ(d.items[2].classAtom, kAtomButton);
  EXPECT_EQ(d.items[2].text, u"&Yes");
  EXPECT_EQ(d.items[1].classAtom, kAtomStatic);
  EXPECT_EQ(bytes.size() % 4, 0u);
  // The header: style, extended style, count, x, y, cx, cy.
  EXPECT_EQ(bytes[8], 4);
  EXPECT_EQ(Le16(bytes.data() + 14), t.Header().cx);
}

}  // namespace
