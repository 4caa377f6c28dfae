// Shapes the converter cannot draw well (WordArt, 3-D effects and shadows
// of shapes and lines) become metafile pictures: each is copied alone onto a
// blank scratch slide with a white background, the slide is exported as a
// metafile, the background is taken out of it, and the shape is tagged with
// the picture's name. Three passes: number every shape (groups' items too),
// write the pictures, then move the numbers' pictures into the shapes' tags.
#include <cstdio>
#include <functional>
#include <memory>

#include "shared/FileUtil.h"
#include "shared/PathUtil.h"
#include "shared/Settings.h"
#include "staging/DPreconverter.h"
#include "staging/StagingText.h"

namespace com = platform::com;
using com::ComError;
using com::DispatchPtr;
using com::Variant;
using staging::LeadingInt;
using staging::Num;

namespace {

constexpr int kPictureTag = 20, kShapeNumberTag = 21;
constexpr int kWordArt = 0, kThreeD = 1, kShadow = 2, kThreeDLine = 3, kShadowLine = 4;
constexpr long kAutoShape = 1, kGroup = 6, kLine = 9, kTextEffect = 15, kTextBox = 17;
constexpr long kGradientFill = 3, kBlankLayout = 12;
constexpr int32_t kWhite = 0xFFFFFF;

// QvTools' stripBack (input path, output path, wide text flag): non-zero
// when the output metafile was written.
using StripBackFunction = int (*)(const void*, const void*, int);

// A shape is to be replaced and the installation has no stripBack: the run
// stops rather than leaving the shape in place without a word.
struct StripToolMissing {};

long TypeOf(const DispatchPtr& shape) { return com::Get(shape, u"Type").ToLong().value_or(0); }

// Visible of the shape's ThreeD or Shadow format; a shape without one has
// no such effect.
bool EffectVisible(const DispatchPtr& shape, const char16_t* format) {
  try {
    return com::Get(com::Get(shape, format).ToObject(), u"Visible").ToLong().value_or(0) == -1;
  } catch (const ComError&) {
    return false;
  }
}

long CountOf(const DispatchPtr& collection) {
  return collection ? com::Get(collection, u"Count").ToLong().value_or(0) : 0;
}

// A group's items; none when they cannot be read.
DispatchPtr GroupItemsOf(const DispatchPtr& group) {
  try {
    return com::Get(group, u"GroupItems").ToObject();
  } catch (const ComError&) {
    return nullptr;
  }
}

DispatchPtr ItemOf(const DispatchPtr& collection, long i) {
  return com::Call(collection, u"Item", {Variant::I4(int32_t(i))}).ToObject();
}

// The first shape of a pasted range, or the range itself when it is a shape.
DispatchPtr FirstShape(const DispatchPtr& range) {
  try {
    if (DispatchPtr first = ItemOf(range, 1)) return first;
  } catch (const ComError&) {}
  return range;
}

std::u16string Numbered(const char* pattern, uint32_t n) {
  char name[64];
  std::snprintf(name, sizeof name, pattern, n);
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

}  // namespace

bool DPreconverter::FileExists(const std::u16string& path) {
  std::FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool DPreconverter::StripBackground(const std::u16string& input, const std::u16string& output) {
  auto strip = reinterpret_cast<StripBackFunction>(GetBinProcAddress(u"QvTools.dll", "stripBack"));
  if (!strip) return false;
  return strip(input.c_str(), output.c_str(), 1) != 0;
}

void DPreconverter::ReadReplacementSettings() {
  // "1" on, "2" on with gradients made solid first; anything else, and a
  // position past the end of the text, off.
  const std::u16string& bits = config_.preconvertBits;
  for (size_t i = 0; i < 5; ++i) {
    char16_t c = i < bits.size() ? bits[i] : u'0';
    replacement_[i] = {c == u'1' || c == u'2', c == u'2'};
  }
}

long DPreconverter::NumberShapes(const DispatchPtr& shape) {
  long count = 1;
  try {
    controller_.SetShapeTag(shape, kShapeNumberTag, Num(shapeNumber_));
  } catch (const ComError&) {}
  ++shapeNumber_;
  if (TypeOf(shape) != kGroup) return count;
  DispatchPtr items = GroupItemsOf(shape);
  for (long i = 1; i <= CountOf(items); ++i) {
    try {
      count += NumberShapes(ItemOf(items, i));
    } catch (const ComError&) {}
  }
  return count;
}

bool DPreconverter::ConvertShape(const DispatchPtr& shape) {
  ++pictureNumber_;
  const bool threeD = EffectVisible(shape, u"ThreeD"), shadow = EffectVisible(shape, u"Shadow");
  auto replaceWith = [&](int setting) { return ReplaceShapeWithWmf(shape, replacement_[setting].second); };
  switch (TypeOf(shape)) {
    case kAutoShape:
    case kTextBox:
      if (threeD && replacement_[kThreeD].first) return replaceWith(kThreeD);
      if (shadow && replacement_[kShadow].first) return replaceWith(kShadow);
      return false;
    case kTextEffect:
      return replacement_[kWordArt].first && replaceWith(kWordArt);
    case kLine:
      if (threeD && replacement_[kThreeDLine].first) return replaceWith(kThreeDLine);
      if (shadow && replacement_[kShadowLine].first) return replaceWith(kShadowLine);
      return false;
    case kGroup:
      // With every setting off no item can be replaced: the group is not
      // copied out at all.
      for (const auto& setting : replacement_)
        if (setting.first) return ConvertGroup(shape);
      return false;
    default:
      return false;
  }
}

DispatchPtr DPreconverter::AddScratchSlide() {
  DispatchPtr slides = controller_.GetSlides();
  if (!slides) throw ComError(com::E_FAIL, u"The slides cannot be reached");
  long count = CountOf(slides);
  return com::Call(slides, u"Add", {Variant::I4(int32_t(count + 1)), Variant::I4(kBlankLayout)}).ToObject();
}

void DPreconverter::DeleteScratchSlide(const DispatchPtr& slide) {
  try {
    if (slide) com::Call(slide, u"Delete");
  } catch (const ComError&) {}
}

bool DPreconverter::ConvertGroup(const DispatchPtr& group) {
  DispatchPtr scratch = AddScratchSlide();
  bool any = false;
  try {
    com::Call(group, u"Copy");
    DispatchPtr pasted = com::Call(com::Get(scratch, u"Shapes").ToObject(), u"Paste").ToObject();
    // The pasted items keep the numbers of the group's items: tags travel
    // with copies.
    DispatchPtr items = com::Call(pasted, u"Ungroup").ToObject();
    for (long i = 1; i <= CountOf(items); ++i) {
      try {
        if (ConvertShape(ItemOf(items, i))) any = true;
      } catch (const ComError&) {
        // This item stays as it is.
      }
    }
  } catch (...) {
    DeleteScratchSlide(scratch);
    throw;
  }
  DeleteScratchSlide(scratch);
  return any;
}

bool DPreconverter::ReplaceShapeWithWmf(const DispatchPtr& shape, bool solidFillFirst) {
  if (!GetBinProcAddress(u"QvTools.dll", "stripBack")) throw StripToolMissing{};
  const uint32_t n = uint32_t(pictureNumber_);
  const std::u16string folder = CombinePath(targetFolder_, u"replshapes");
  const std::u16string input = CombinePath(folder, Numbered("wmf_in_%03u.wmf", n));
  const std::u16string output = CombinePath(folder, Numbered("wmf_out_%03u.wmf", n));
  if (FolderExists(folder)) {
    DeleteFileForced(input);
    DeleteFileForced(output);
  } else {
    CreateFolder(folder, false);
  }
  if (solidFillFirst) {
    DispatchPtr fill = com::Get(shape, u"Fill").ToObject();
    if (com::Get(fill, u"Type").ToLong().value_or(0) == kGradientFill) com::Call(fill, u"Solid");
  }
  DispatchPtr scratch = AddScratchSlide();
  bool result = false;
  try {
    com::Call(shape, u"Copy");
    DispatchPtr pasted = FirstShape(com::Call(com::Get(scratch, u"Shapes").ToObject(), u"Paste").ToObject());
    com::Put(scratch, u"DisplayMasterShapes", Variant::I4(0));
    com::Put(scratch, u"FollowMasterBackground", Variant::I4(0));
    DispatchPtr background = com::Get(com::Get(scratch, u"Background").ToObject(), u"Fill").ToObject();
    com::Call(background, u"Solid");
    com::Put(com::Get(background, u"ForeColor").ToObject(), u"RGB", Variant::I4(kWhite));
    com::Call(scratch, u"Export",
              {Variant::Text(input), Variant::Text(u"wmf"), Variant::I4(-1), Variant::I4(-1)});
    StripBackground(input, output);
    DeleteFileForced(input);
    if (FileExists(output)) {
      replacedShapes_.push_back({u"replshapes\\" + Numbered("wmf_out_%03u.wmf", n),
                                 LeadingInt(controller_.GetShapeTag(pasted, kShapeNumberTag))});
      result = true;
    }
  } catch (...) {
    // The scratch slide never stays in the copy.
    DeleteScratchSlide(scratch);
    throw;
  }
  DeleteScratchSlide(scratch);
  return result;
}

long DPreconverter::TagReplacedShapes(const DispatchPtr& shape) {
  long count = 1;
  int32_t number = LeadingInt(controller_.GetShapeTag(shape, kShapeNumberTag));
  try {
    controller_.DeleteShapeTag(shape, kShapeNumberTag);
  } catch (const ComError&) {}
  for (const ReplacedShape& r : replacedShapes_) {
    if (r.shapeNumber != number) continue;
    try {
      controller_.SetShapeTag(shape, kPictureTag, r.picture);
    } catch (const ComError&) {}
    break;
  }
  ++shapeNumber_;
  if (TypeOf(shape) != kGroup) return count;
  DispatchPtr items = GroupItemsOf(shape);
  for (long i = 1; i <= CountOf(items); ++i) {
    try {
      count += TagReplacedShapes(ItemOf(items, i));
    } catch (const ComError&) {}
  }
  return count;
}

bool DPreconverter::ConvertShapes() {
  ReadReplacementSettings();
  replacedShapes_.clear();
  const long slides = controller_.GetSlideCount();
  auto eachShape = [&](long s, const std::function<void(const DispatchPtr&)>& visit, bool skipErrors) {
    long count = controller_.GetShapeCount(s);
    for (long j = 1; j <= count; ++j) {
      try {
        visit(controller_.GetSlideShape(s, j));
      } catch (const ComError&) {
        if (!skipErrors) throw;
      }
    }
  };
  shapeNumber_ = 1, pictureNumber_ = 0;
  for (long s = 1; s <= slides; ++s)
    eachShape(
        s, [&](const DispatchPtr& shape) { NumberShapes(shape); }, false);
  shapeNumber_ = 1, pictureNumber_ = 0;
  try {
    for (long s = 1; s <= slides; ++s) {
      eachShape(
          s, [&](const DispatchPtr& shape) { ConvertShape(shape); }, false);
      SetProgress(s);
    }
  } catch (const StripToolMissing&) {
    ShowWarning(
        u"Shapes cannot be replaced by pictures: the stripBack tool of QvTools is missing from the "
        u"installation.\n\nReinstall the product, or switch shape replacement off.");
    return false;
  }
  shapeNumber_ = 1, pictureNumber_ = 0;
  for (long s = 1; s <= slides; ++s)
    eachShape(
        s, [&](const DispatchPtr& shape) { TagReplacedShapes(shape); }, true);
  return true;
}
