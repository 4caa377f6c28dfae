/*
 * Converts a dialog template between bytes and DialogTemplateData, and fills a Dialog from that
 * data. Writer and reader walk the same order: a header with the item count, the box, menu, class
 * and caption, then the items, each starting on a 4-byte boundary. The reader accepts just the
 * form the writer emits, without menu, own dialog class, named control classes or creation data.
 * Text over the limit is cut when writing but refused when reading.
 */
#include "platform/ui/DialogTemplate.h"

#include "platform/base/ByteOrder.h"
#include "platform/ui/Metrics.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

using base::Le16;
using base::Put16;
using base::Put32;

void PutText(std::vector<uint8_t>& b, const std::u16string& s, size_t max) {
  // The limit counts 16-bit units without the terminator, which is written even after a cut.
  size_t n = std::min(s.size(), max);
  for (size_t i = 0; i < n; ++i) Put16(b, s[i]);
  Put16(b, 0);
}
void Align4(std::vector<uint8_t>& b) {
  while (b.size() % 4) b.push_back(0);
}
void PutBox(std::vector<uint8_t>& b, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  Put16(b, static_cast<uint16_t>(x));
  Put16(b, static_cast<uint16_t>(y));
  Put16(b, static_cast<uint16_t>(cx));
  Put16(b, static_cast<uint16_t>(cy));
}

class Reader {
public:
  explicit Reader(std::span<const uint8_t> b) : b_(b) {}
  bool U16(uint16_t& v) {
    // Align4 can leave pos_ past the end, so the test adds to pos_; subtracting it from the
    // unsigned size would wrap.
    if (pos_ + 2 > b_.size()) return false;
    v = Le16(b_.data() + pos_);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    uint16_t lo, hi;
    if (!U16(lo) || !U16(hi)) return false;
    // The low half comes first: 0x0001 then 0x8000 gives 0x80000001.
    v = lo | (static_cast<uint32_t>(hi) << 16);
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u)) return false;
    v = static_cast<int16_t>(u);
    return true;
  }
  bool Text(std::u16string& s, size_t limit = kMaxTemplateText) {
    s.clear();
    uint16_t c;
    while (U16(c)) {
      // The terminator is tested before the limit, so a text of exactly limit units still passes.
      if (c == 0) return true;
      if (s.size() >= limit) return false;
      s.push_back(c);
    }
    return false;
  }
  bool Align4() {
    // Rounds up to a multiple of four counted from the start of the span: 5 becomes 8, 8 stays.
    pos_ = (pos_ + 3) & ~size_t(3);
    return pos_ <= b_.size();
  }

private:
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
};

bool ReadItem(Reader& r, TemplateItem& it) {
  uint16_t marker, atom, extra;
  if (!r.Align4() || !r.U32(it.style) || !r.U32(it.exStyle) || !r.I16(it.x) || !r.I16(it.y) ||
      !r.I16(it.cx) || !r.I16(it.cy) || !r.U16(it.id))
    return false;
  // 0xFFFF announces a class given as an atom; an item with anything else here is refused.
  if (!r.U16(marker) || marker != 0xFFFF || !r.U16(atom)) return false;
  it.classAtom = atom;
  return r.Text(it.text) && r.U16(extra) && extra == 0;
}
}  // namespace

std::vector<uint8_t> WriteDialogTemplate(const DialogTemplateData& t) {
  std::vector<uint8_t> b;
  // The header count and the loop share this clipped value, so the count matches the items that
  // follow.
  size_t count = std::min(t.items.size(), kMaxTemplateItems);
  Put32(b, t.style);
  Put32(b, t.exStyle);
  Put16(b, static_cast<uint16_t>(count));
  PutBox(b, t.x, t.y, t.cx, t.cy);
  Put16(b, 0);  // no menu
  Put16(b, 0);  // the standard dialog class
  PutText(b, t.caption, kMaxTemplateCaption);
  for (size_t i = 0; i < count; ++i) {
    const TemplateItem& it = t.items[i];
    Align4(b);
    Put32(b, it.style);
    Put32(b, it.exStyle);
    PutBox(b, it.x, it.y, it.cx, it.cy);
    Put16(b, it.id);
    Put16(b, 0xFFFF);
    Put16(b, it.classAtom);
    PutText(b, it.text, kMaxTemplateText);
    Put16(b, 0);  // no creation data
  }
  Align4(b);
  return b;
}

bool ReadDialogTemplate(std::span<const uint8_t> bytes, DialogTemplateData& out) {
  Reader r(bytes);
  uint16_t count, menu, cls;
  // Clears earlier contents; a later failure leaves out partly filled, so use it only after true.
  out = DialogTemplateData{};
  if (!r.U32(out.style) || !r.U32(out.exStyle) || !r.U16(count) || !r.I16(out.x) || !r.I16(out.y) ||
      !r.I16(out.cx) || !r.I16(out.cy))
    return false;
  if (count > kMaxTemplateItems || !r.U16(menu) || menu != 0 || !r.U16(cls) || cls != 0) return false;
  if (!r.Text(out.caption, kMaxTemplateCaption)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    TemplateItem it;
    if (!ReadItem(r, it)) return false;
    out.items.push_back(std::move(it));
  }
  // Bytes after the last item, such as the writer's final padding, are not examined.
  return true;
}

// Multiplying first keeps precision: with a base of 6, 10 units give 60 / 4 = 15, where dividing
// first would give 12.
int DialogUnitsToPixelsX(int du) { return du * GetMetrics().dialogBaseX / 4; }
int DialogUnitsToPixelsY(int du) { return du * GetMetrics().dialogBaseY / 8; }

namespace {
Control& AddFromItem(Dialog& d, const TemplateItem& it) {
  // The low four style bits select the button type and are consulted for the button atom alone.
  uint32_t kind = it.style & 0xF;
  switch (it.classAtom) {
    case kAtomButton:
      if (kind == kBsAutoCheckBox) return d.AddCheckBox(it.id, it.text);
      if (kind == kBsAutoRadioButton) return d.AddRadio(it.id, it.text, 0);
      return d.AddButton(it.id, it.text, kind == kBsDefPushButton);
    case kAtomEdit:
      return d.AddEdit(it.id, it.text);
    case kAtomListBox:
      return d.AddListBox(it.id);
    case kAtomComboBox:
      return d.AddComboBox(it.id);
    default:
      return d.AddStatic(it.id, it.text);
  }
}
}  // namespace

void BuildDialogFromTemplate(Dialog& d, const DialogTemplateData& t) {
  d.SetText(t.caption);
  d.SetStyle(t.style & ~kWsVisible);
  int w = DialogUnitsToPixelsX(t.cx), h = DialogUnitsToPixelsY(t.cy);
  const Metrics& m = GetMetrics();
  w += 2 * m.frameWidth;
  // Compares against the whole kWsCaption mask, so a style holding just part of its bits adds no
  // caption height.
  h += 2 * m.frameHeight + ((t.style & kWsCaption) == kWsCaption ? m.captionHeight : 0);
  d.SetWindowRect({0, 0, w, h});
  for (const TemplateItem& it : t.items) {
    Control& c = AddFromItem(d, it);
    // Replaces the style the control was created with, so the template alone decides whether it is
    // visible or disabled.
    c.SetStyle(it.style);
    int x = DialogUnitsToPixelsX(it.x), y = DialogUnitsToPixelsY(it.y);
    // Position and size are converted separately, so equal sizes stay equal wherever they lie:
    // with a base of 6, x 1 and cx 1 end at 1 + 1 = 2, while converting their sum would give 3.
    c.SetBounds({x, y, x + DialogUnitsToPixelsX(it.cx), y + DialogUnitsToPixelsY(it.cy)});
  }
}

}  // namespace platform::ui
