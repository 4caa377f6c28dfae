// Smart objects on slides: recognising them, numbering them per slide,
// their fields with defaults, and the copy of their on-demand content.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/AsciiCase.h"
#include "platform/imaging/Codecs.h"
#include "platform/imaging/Image.h"
#include "platform/ui/Window.h"

#include "platform/com/Classes.h"
#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"
#include "shared/Settings.h"
#include "shared/SmartObjects.h"
#include "shared/TOCItem.h"

using namespace platform::com;

// IsFlashControlClass compares a shape's class name with each entry without regard to case; a
// class missing from this table is never taken for a Flash control, and so never for a smart
// object.
const char16_t* const kFlashControlClassNames[kFlashControlClassCount] = {
    u"FlashControl",   u"QvSwfView",      u"QVFlashControl",
    u"ZRFlashControl", u"ZRFlashWrapper", u"TessarineFlashWrapper"};

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Reads the number at the start of a text as strtol does: "12abc" gives 12, and a text that
// doesn't start with a number, the empty one included, gives 0.
long LeadingLong(const std::u16string& text) {
  std::string a;
  for (char16_t c : text) {
    // Reading stops here because the cast below keeps only the low byte: U+0131 would otherwise
    // turn into 0x31, the digit 1.
    if (c > 0x7F) break;
    a += char(c);
  }
  return std::strtol(a.c_str(), nullptr, 10);
}

// The index of the slide that holds a shape (raises).
long ParentSlideIndex(const DispatchPtr& shape) {
  // The -1 stands for an answer that is not a number; a failing call still raises, so callers need
  // their own catch.
  return GetId(GetId(shape, 1).ToObject(), 2018).ToLong().value_or(-1);
}

// The shape's OLE object (raises).
DispatchPtr OleObject(const DispatchPtr& shape) {
  return GetId(GetId(shape, 2003).ToObject(), 2004).ToObject();
}

}  // namespace

// The fallback "Unknown" is not in kFlashControlClassNames, so a null object or a nameless class
// fails the control test without a special case.
std::u16string GetOleObjectClassName(const DispatchPtr& object) {
  if (!object) return u"Unknown";
  std::u16string name = object->ClassName();
  return name.empty() ? u"Unknown" : name;
}

bool IsFlashControlClass(const std::u16string& name) {
  for (const char16_t* n : kFlashControlClassNames)
    if (platform::base::EqualsNoCase(name, n)) return true;
  return false;
}

// A failure becomes an empty address, in which HasUrlParam finds nothing, so a shape that can't be
// read is simply not a smart object.
std::u16string GetFlashMovieUrl(const DispatchPtr& shape) {
  try {
    FlashWrapper flash(OleObject(shape));
    return flash.GetMovie();
  } catch (const ComError&) {
    return u"";
  }
}

std::u16string MakeUrlParamPrefix(const std::u16string& name, bool first) {
  return (first ? u"?" : u"&") + name + u"=";
}

// Looks for "?name=" first and then for "&name=", with case counting. On a match start is the
// index of the ? or &, and end is where the value begins, not where it stops: for
// "a.swf?testdata=1" and "testdata" they are 5 and 15. Without a match both stay -1; either
// pointer may be null.
bool HasUrlParam(const std::u16string& url, const std::u16string& name, long* start, long* end) {
  if (start) *start = -1;
  if (end) *end = -1;
  for (bool first : {true, false}) {
    std::u16string prefix = MakeUrlParamPrefix(name, first);
    size_t at = url.find(prefix);
    if (at == std::u16string::npos) continue;
    if (start) *start = long(at);
    if (end) *end = long(at + prefix.size());
    return true;
  }
  return false;
}

std::u16string GetSmartObjectParamName(int kind) {
  // The field's kind is the position in this table and the entry is an index into the tag table,
  // so the order must follow the numbering of the kSo constants. A kind out of range gives an
  // empty name, which WriteShapeField takes as nothing to write.
  static const int kTagIndex[kSoFieldCount] = {22, 23, 16, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  return kind >= 0 && kind < kSoFieldCount ? PresentationTagName(kTagIndex[kind]) : u"";
}

// Accepts an id only if it can stand as a single path component: "unit1" passes, while "..",
// "a/b", "c:x", control characters and anything over 255 characters are refused.
bool IsBareOnDemandId(const std::u16string& id) {
  if (id.empty() || id.size() > 255 || id == u"." || id == u"..") return false;
  for (char16_t c : id)
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == 0x7F) return false;
  return true;
}

// Maps each id to the number of slides that use it. Only the first smart object of a slide (number
// 0) is asked, so an id found only on a later object does not appear.
std::map<std::u16string, long> CountOnDemandIds(PPTController& controller) {
  std::map<std::u16string, long> ids;
  for (long i = 1, n = controller.GetSlideCount(); i <= n; ++i) {
    std::u16string id = controller.GetSmartObjectField(i, 0, kSoOnDemandId);
    if (!id.empty()) ++ids[id];
  }
  return ids;
}

bool SlideHasSmartObjects(PPTController& controller, long slide) {
  return controller.CountSmartObjects(slide) > 0;
}

bool PPTController::IsFlashControlShape(const DispatchPtr& shape) {
  if (!shape) return false;
  try {
    // An answer that is no number compares unequal to 12 and is refused as well. The test comes
    // first, so the OLE object is asked for only on shapes that pass it.
    if (GetId(shape, 124).ToLong() != 12) return false;
    return IsFlashControlClass(GetOleObjectClassName(OleObject(shape)));
  } catch (const ComError&) {
    return false;
  }
}

std::u16string PPTController::GetShapeMovieUrl(const DispatchPtr& shape) { return GetFlashMovieUrl(shape); }

// Both conditions must hold: the OLE class is in the table and the movie address carries a
// testdata parameter. The address is read only after the class has matched.
bool PPTController::IsSmartObjectShape(const DispatchPtr& shape) {
  return IsFlashControlShape(shape) && HasUrlParam(GetShapeMovieUrl(shape), u"testdata");
}

// Here shape is the place among all shapes of the slide, counted from 1, unlike the number n taken
// by GetSmartObjectShape.
bool PPTController::IsSmartObjectShapeAt(long slide, long shape) {
  try {
    return IsSmartObjectShape(GetSlideShape(slide, shape));
  } catch (const ComError&) {
    return false;
  }
}

long PPTController::CountSmartObjects(long slide) {
  long count = 0, shapes = 0;
  try {
    shapes = GetShapeCount(slide);
  } catch (const ComError&) {
    return 0;
  }
  // Each true adds 1. A shape that can't be fetched counts as 0 and doesn't end the count.
  for (long i = 1; i <= shapes; ++i) count += IsSmartObjectShapeAt(slide, i);
  return count;
}

long PPTController::CountFlashShapes(long slide) {
  long count = 0;
  try {
    for (long i = 1, n = GetShapeCount(slide); i <= n; ++i) {
      // The inner catch passes over one unreadable shape and keeps the count so far; the outer one
      // is for a slide whose shape count can't be read.
      try {
        count += IsFlashControlShape(GetSlideShape(slide, i));
      } catch (const ComError&) {}
    }
  } catch (const ComError&) {
    return 0;
  }
  return count;
}

// Finds a smart object by its number on the slide, counted from 0 over smart objects only. If
// shapes 2 and 4 are smart, n = 0 gives shape 2 and n = 1 gives shape 4. A number that is negative
// or too high gives null.
PPTController::DispatchPtr PPTController::GetSmartObjectShape(long slide, long n) {
  long shapes = 0;
  try {
    shapes = GetShapeCount(slide);
  } catch (const ComError&) {
    return nullptr;
  }
  long ordinal = 0;
  for (long i = 1; i <= shapes; ++i) {
    DispatchPtr shape;
    try {
      shape = GetSlideShape(slide, i);
    } catch (const ComError&) {
      continue;
    }
    if (!IsSmartObjectShape(shape)) continue;
    if (ordinal++ == n) return shape;
  }
  return nullptr;
}

// Works in three steps: the raw tag is read, slide references are turned into positions, and an
// empty result is replaced by the field's default. The ordinal serves only the default id.
std::u16string PPTController::ReadShapeField(const DispatchPtr& shape, long ordinal, int kind) {
  if (kind < 0 || kind >= kSoFieldCount) return u"";
  std::u16string value;
  // This field is kept in a tag of the slide, not of the shape, so all smart objects on one slide
  // share its value.
  if (kind == kSoRequired) {
    try {
      value = GetSlideTag(ParentSlideIndex(shape), 16);
    } catch (const ComError&) {}
  } else if (shape) {
    value = GetShapeTag(shape, GetSmartObjectParamName(kind));
  }
  // The tag holds a slide ID while callers get a position, so the reference still fits after
  // slides are moved. Whatever can't be resolved becomes "-1"; the value is then never empty, and
  // the defaults below don't apply to these two fields.
  if (kind == kSoPassSlide || kind == kSoFailSlide) {
    long index = GetSlideIndexByID(LeadingLong(value));
    long position = index == -1 ? -1 : GetSlidePosition(*this, index, false);
    if (position == 0 || position < -1) position = -1;
    value = Ascii(std::to_string(position));
  }
  if (!value.empty()) return value;
  switch (kind) {
    case kSoId: {
      if (!shape) return u"";
      try {
        char b[64];
        // The first object on slide 3 gets "so003_000". This id is worked out at each reading and
        // not stored, so it changes when the slide moves or an earlier smart object is removed.
        std::snprintf(b, sizeof b, "so%03ld_%03ld", ParentSlideIndex(shape), ordinal);
        return Ascii(b);
      } catch (const ComError&) {
        return u"";
      }
    }
    case kSoType:
      return u"unknown";
    case kSoRequired:
    case kSoScored:
      return u"true";
    case kSoInteractionCount:
      return u"0";
    default:
      return u"";
  }
}

std::u16string PPTController::GetSmartObjectField(long slide, long n, int kind) {
  DispatchPtr shape = GetSmartObjectShape(slide, n);
  // A missing object gives an empty text, whereas an existing object without the tag gives the
  // default, such as "true" or "unknown".
  return shape ? ReadShapeField(shape, n, kind) : u"";
}

// The counterpart of ReadShapeField: it takes the same values and stores them in the same places,
// the required flag on the slide and the rest on the shape.
void PPTController::WriteShapeField(const DispatchPtr& shape, int kind, const std::u16string& text) {
  if (kind == kSoRequired) {
    try {
      SetSlideTag(ParentSlideIndex(shape), 16, text);
    } catch (const ComError&) {}
    return;
  }
  std::u16string value = text;
  if (kind == kSoPassSlide || kind == kSoFailSlide) {
    long position = LeadingLong(text), id = -1;
    std::vector<long> order = GetSlideOrder(*this, false);
    // Positions count from 1 and the vector from 0: with the order {4, 7, 9}, position 2 stores
    // the ID of slide 7. Text without a number reads as 0 and, like a position past the end,
    // stores -1.
    if (position >= 1 && size_t(position) <= order.size()) id = GetSlideID(order[size_t(position - 1)]);
    if (id == 0 || id < -1) id = -1;
    value = Ascii(std::to_string(id));
  }
  std::u16string name = GetSmartObjectParamName(kind);
  if (!name.empty() && shape) SetObjectTagByName(shape, name, value);
}

// For the pass and fail slides the number is a position in the slide order, not a slide ID, since
// it goes through the same translation.
void PPTController::WriteShapeFieldNumber(const DispatchPtr& shape, int kind, long value) {
  WriteShapeField(shape, kind, Ascii(std::to_string(value)));
}

void PPTController::SetSmartObjectField(long slide, long n, int kind, const std::u16string& text) {
  if (DispatchPtr shape = GetSmartObjectShape(slide, n)) WriteShapeField(shape, kind, text);
}

namespace {

// Whether folder, once resolved (links followed), is a folder directly
// inside parent; a path that does not exist yet is resolved as far as it
// does.
bool DirectlyInside(const std::filesystem::path& folder, const std::filesystem::path& parent) {
  std::error_code ec;
  std::filesystem::path f = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  std::filesystem::path p = std::filesystem::weakly_canonical(parent, ec);
  if (ec) return false;
  // The name is compared as well as the parent, because a link named a that leads to its neighbour
  // b resolves to the right parent but to another folder.
  return f.parent_path() == p && f.filename() == folder.filename();
}

}  // namespace

// Returns the number of folders handed to the copy. An id used on several slides is one key in the
// map, so its folder is copied once.
long PPTController::CopyOnDemandAssets(const std::u16string& targetFolder,
                                       const std::u16string& sourceFolder) {
  if (targetFolder.empty() || sourceFolder.empty()) return 0;
  const std::u16string sourceRoot = CombinePath(sourceFolder, u"odassets");
  const std::u16string targetRoot = CombinePath(targetFolder, u"odassets");
  long copied = 0;
  for (const auto& [id, slides] : CountOnDemandIds(*this)) {
    // The id comes from a shape tag, that is from the file: it must name a
    // folder of its own inside both odassets folders.
    if (!IsBareOnDemandId(id)) continue;
    std::u16string source = CombinePath(sourceRoot, id), target = CombinePath(targetRoot, id);
    if (!FolderExists(source)) continue;
    // Both ends are resolved, since a link on either side would move the reading or the writing to
    // another folder.
    if (!DirectlyInside(NativePath(source), NativePath(sourceRoot)) ||
        !DirectlyInside(NativePath(target), NativePath(targetRoot)))
      continue;
    CopyFolderWithProgress(source, target, 100);
    ++copied;
  }
  return copied;
}

void SetFlashControlImage(const std::u16string& path, bool deleteAfter) {
  WriteSmartObjectsSetting(u"FlashControlImage", path);
  WriteSmartObjectsSetting(u"FlashControlImageDelete", deleteAfter ? u"true" : u"false");
}

// The window gives only the size of the picture. The pixels are white except where paint draws,
// and a null paint leaves a blank image.
bool CaptureWindowToBmp(platform::ui::Window* window, const std::u16string& path,
                        const std::function<void(platform::imaging::Image&)>& paint) {
  if (!window || path.empty()) return false;
  const platform::ui::Rect client = window->ClientRect();
  if (client.IsEmpty()) return false;
  try {
    platform::imaging::Image shot(client.Width(), client.Height(), platform::imaging::PixelFormat::Rgb32);
    for (int y = 0; y < shot.Height(); ++y)
      for (int x = 0; x < shot.Width(); ++x) shot.SetPixel(x, y, 0xFFFFFFFFu);
    if (paint) paint(shot);
    std::vector<uint8_t> bmp = platform::imaging::EncodeBmp32(shot);
    std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    // The state of the stream gathers earlier failures too, so a file that couldn't be opened or
    // fully written also gives false here.
    return bool(out.flush());
  } catch (const std::exception&) {
    return false;
  }
}
