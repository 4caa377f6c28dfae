// The sound files that narration and background audio keep in the
// presentation's assets folder, named by tags: putting one there, and
// deleting those no tag names any more.
//
// A tag names a file by its bare name (ResolveAssetPath); a name that would
// lead out of the folder resolves to nothing.
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "platform/base/AsciiCase.h"
#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/PresentationTagTable.h"
#include "shared/XMessageBox.h"

using platform::base::StartsWithNoCase;

using namespace platform::com;

namespace {

constexpr int kNarrationTag = 19, kBackgroundAudioTag = 8;

// A path as SamePath compares it: "\\" as "/", letters without case.
std::u16string PathKey(std::u16string path) {
  for (char16_t& c : path) c = c == u'\\' ? u'/' : platform::base::AsciiLower(c);
  return path;
}

bool IsSymlink(const std::u16string& path) {
  std::error_code ec;
  return std::filesystem::is_symlink(NativePath(path), ec);
}

// A custom property's value read so that a failure shows: nullopt when the
// collection or one of its items cannot be read; empty text when there is
// no such property.
std::optional<std::u16string> ReadCustomPropertyStrict(const DispatchPtr& presentation,
                                                       const std::u16string& name) {
  Variant props, count;
  if (!InvokeByName(CallKind::PropertyGet, &props, presentation, u"CustomDocumentProperties") ||
      !InvokeByName(CallKind::PropertyGet, &count, props.ToObject(), u"Count"))
    return std::nullopt;
  long n = count.ToLong().value_or(-1);
  if (n < 0) return std::nullopt;
  for (long i = 1; i <= n; ++i) {
    Variant item, itemName, value;
    if (!InvokeByName(CallKind::PropertyGet, &item, props.ToObject(), u"Item", {Variant::I4(int32_t(i))}) ||
        !InvokeByName(CallKind::PropertyGet, &itemName, item.ToObject(), u"Name"))
      return std::nullopt;
    if (PathKey(VariantToText(itemName)) != PathKey(name)) continue;
    if (!InvokeByName(CallKind::PropertyGet, &value, item.ToObject(), u"Value")) return std::nullopt;
    return VariantToText(value);
  }
  return std::u16string();
}

}  // namespace

std::u16string PPTController::GetSlideNarrationPath(long slide, const std::u16string& folder) {
  return ResolveAssetPath(GetSlideTag(slide, kNarrationTag), folder);
}

int PPTController::CopyIntoAssets(long slide, const std::u16string& source, bool asBackgroundAudio) {
  std::u16string assets;
  try {
    assets = GetAssetsFolder();
  } catch (const ComError&) {
    return 0;
  }
  auto record = [&](const std::u16string& name) {
    return asBackgroundAudio ? SetPresentationTag(kBackgroundAudioTag, name)
                             : SetSlideTag(slide, kNarrationTag, name);
  };
  if (SameFolder(assets + u"/", source) && FileExists(source)) {
    // Already there: named, not copied again.
    SetFileWritable(source, kWritePermission);
    return record(GetPathFileName(source)) ? 1 : 0;
  }
  CreateFolder(assets, true);
  std::u16string name = MakeUniqueFileName(assets, GetPathFileName(source));
  std::u16string target = name.empty() ? u"" : CombinePath(assets, name);
  // A linked source is not followed: what the folder holds is a copy of a
  // plain file.
  bool copied =
      !target.empty() && FileExists(source) && !IsSymlink(source) && CopyFileTo(source, target, false);
  if (!copied) {
    if (showErrors)
      XMessageBox(nullptr,
                  XText(u"Unable to write file:\n" + (target.empty() ? source : target) +
                        u". \nFile may be locked or you don't have write permissions."),
                  XText(u""), platform::ui::kMbOk);
    return 0;
  }
  SetFileWritable(target, kWritePermission);
  return record(name) ? 1 : 0;
}

void PPTController::PurgeUnusedAssets() {
  // The keep list must be complete: a tag that cannot be read would leave a
  // live narration file off it, so any read error deletes nothing.
  std::unordered_set<std::u16string> keep;
  auto keepIfThere = [&](const std::u16string& path) {
    if (!path.empty() && FileExists(path)) keep.insert(PathKey(path));
  };
  std::u16string assets;
  try {
    long count = GetId(GetId(GetPresentation(), 2011).ToObject(), 11).ToLong().value_or(-1);
    if (count < 0) return;
    const std::u16string narrationName = PresentationTagName(kNarrationTag);
    for (long s = 1; s <= count; ++s) {
      std::u16string name = VariantToText(CallId(GetSlideTags(s), 0, {Variant::Text(narrationName)}));
      if (!name.empty()) keepIfThere(ResolveAssetPath(name, u""));
    }
    std::optional<std::u16string> background =
        ReadCustomPropertyStrict(GetPresentation(), PresentationTagName(kBackgroundAudioTag));
    if (!background) return;
    keepIfThere(ResolveAssetPath(*background, u""));
    assets = GetAssetsFolder();
  } catch (const ComError&) {
    return;
  }
  for (const std::u16string& file : FindFiles(assets, u"", false, 0)) {
    if (StartsWithNoCase(GetPathFileName(file), u"_ast_")) continue;
    if (!keep.count(PathKey(file))) DeleteFileForced(file);
  }
}

void PPTController::DeleteSlideTagByName(long slide, const std::u16string& name) {
  Call(GetSlideTags(slide), u"Delete", {Variant::Text(name)});
}

void PPTController::DeleteSlideTag(long slide, int tagIndex) {
  DeleteSlideTagByName(slide, PresentationTagName(tagIndex));
}

int PPTController::DeleteDocumentProperty(const std::u16string& collection, const std::u16string& name) {
  try {
    Variant props, item;
    if (!InvokeByName(CallKind::PropertyGet, &props, GetPresentation(), collection)) return 0;
    if (!InvokeByName(CallKind::PropertyGet, &item, props.ToObject(), u"Item", {Variant::Text(name)}))
      return 0;
    return InvokeByName(CallKind::Method, nullptr, item.ToObject(), u"Delete") ? 1 : 0;
  } catch (const ComError&) {
    return 0;
  }
}

int PPTController::DeleteCustomProperty(const std::u16string& name) {
  return DeleteDocumentProperty(u"CustomDocumentProperties", name);
}

int PPTController::DeleteCustomPropertyByTag(int tagIndex) {
  std::u16string name = PresentationTagName(tagIndex);
  return name.empty() ? 0 : DeleteCustomProperty(name);
}

long PPTController::GetPresentationCount() {
  return GetId(GetId(application_, 2001).ToObject(), 11).ToLong().value_or(0);
}
