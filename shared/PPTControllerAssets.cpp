// The assets folder follows the presentation when it is saved under another
// name: narration, background audio, interaction data and on-demand content
// are copied from <old name>_assets into <new name>_assets.
#include <optional>

#include "platform/fs/Fs.h"
#include "shared/FileUtil.h"
#include "shared/FolderTree.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PptDispatch.h"
#include "shared/StringUtil.h"

using namespace platform::com;

namespace {

std::u16string Text(const Variant& v) { return v.ToText().value_or(u""); }

bool EndsWithNoCase(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The entry itself, links not followed.
platform::fs::EntryType EntryOf(const std::u16string& path) {
  return platform::fs::TypeOf(NativePath(path), false);
}

bool IsRealFolder(const std::u16string& path) { return EntryOf(path) == platform::fs::EntryType::Folder; }
bool IsRealFile(const std::u16string& path) { return EntryOf(path) == platform::fs::EntryType::File; }

// Copies one file of the presentation's data: a source that is a regular
// file goes into the target, whose folder (one level) is created first when
// missing. Failures are passed over.
void CopyAssetFile(const std::u16string& source, const std::u16string& target,
                   const std::u16string& newFolder) {
  if (source.empty() || target.empty() || !IsRealFile(source)) return;
  if (!FolderExists(newFolder)) CreateFolder(newFolder, false);
  CopyFileTo(source, target, false);
}

// Restores the controller's working presentation when it goes.
class WorkingPresentationScope {
public:
  WorkingPresentationScope(PPTController& c, PPTController::DispatchPtr saved)
      : c_(c), saved_(std::move(saved)) {}
  ~WorkingPresentationScope() { c_.SetPresentation(saved_); }
  WorkingPresentationScope(const WorkingPresentationScope&) = delete;
  WorkingPresentationScope& operator=(const WorkingPresentationScope&) = delete;

private:
  PPTController& c_;
  PPTController::DispatchPtr saved_;
};

}  // namespace

std::u16string AssetsFolderOfPath(const std::u16string& fullPath) {
  std::u16string base = fullPath;
  if (EndsWithNoCase(base, u".pptx"))
    base.resize(base.size() - 5);
  else if (EndsWithNoCase(base, u".ppt"))
    base.resize(base.size() - 4);
  return base + u"_assets";
}

bool PPTController::SaveAsWithAssets(const std::u16string& fileName, int copyAudio, int optionValue,
                                     int thirdArgument, int presentationFormat, ErrorInfo* error) {
  ErrorInfo local;
  ErrorInfo& e = error ? *error : local;
  DispatchPtr presentation;
  std::u16string oldFolder;
  try {
    presentation = GetPresentation();
    // A presentation never saved has no folder, and so no data to carry.
    if (!GetPresentationFolder().empty()) oldFolder = GetAssetsFolder();
  } catch (const ComError& ex) {
    e.description = ex.Description();
    return false;
  }
  DispatchPtr options;
  std::optional<long> alerts;
  try {
    options = GetApplicationObject2037();
    alerts = GetId(options, 2011).ToLong();
    InvokeId(options, 2011, CallKind::PropertyPut, {Variant::I4(optionValue ? -1 : 0)});
  } catch (const ComError&) {
    // Without the options object the save goes on as the settings stand.
  }
  Args args{Variant::Text(fileName), Variant::I4(presentationFormat ? 1 : 11)};
  if (thirdArgument) args.push_back(Variant::I4(0));
  LockSaveEvents(1);
  HRESULT hr = InvokeId(presentation, 2036, CallKind::Method, std::move(args), nullptr, &e);
  LockSaveEvents(0);
  if (Succeeded(hr) && !oldFolder.empty()) CarryAssets(AssetsFolderOfPath(fileName), oldFolder, copyAudio);
  if (alerts) InvokeId(options, 2011, CallKind::PropertyPut, {Variant::I4(int32_t(*alerts))});
  if (Failed(hr) && e.description.empty())
    e.description = u"The presentation could not be saved as " + fileName;
  return Succeeded(hr);
}

void PPTController::CarryAssetsAfterSave(const std::u16string& oldFullPath) {
  CarryAssetsForPresentation(GetPresentation(), oldFullPath);
}

void PPTController::CarryAssetsForPresentation(DispatchPtr presentation, const std::u16string& oldFullPath) {
  // A presentation that had no file before the save has no data to carry.
  if (!presentation || oldFullPath.empty()) return;
  std::u16string newFullPath;
  try {
    newFullPath = Text(GetId(presentation, 2024));
  } catch (const ComError&) {
    return;
  }
  if (newFullPath.empty()) return;
  std::u16string newFolder = AssetsFolderOfPath(newFullPath), oldFolder = AssetsFolderOfPath(oldFullPath);
  if (SamePath(newFolder, oldFolder)) return;
  // The queries below read the saved presentation, whichever is active.
  WorkingPresentationScope scope(*this, working_);
  SetPresentation(presentation);
  CarryAssets(newFolder, oldFolder, 1);
}

void PPTController::CarryAssets(const std::u16string& newFolder, const std::u16string& oldFolder,
                                int copyAudio) {
  if (newFolder.empty() || oldFolder.empty() || SamePath(newFolder, oldFolder)) return;
  if (copyAudio) CopyAudioAssets(newFolder, oldFolder);
  CopyXoAssets(newFolder, oldFolder);
}

void PPTController::CopyAudioAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
  if (EqualsNoCase(newFolder, oldFolder)) return;
  for (long slide = 1, count = GetSlideCount(); slide <= count; ++slide) {
    if (GetSlideTag(slide, 19).empty()) continue;
    CopyAssetFile(GetSlideNarration(slide, oldFolder), GetSlideNarration(slide, newFolder), newFolder);
  }
  CopyAssetFile(GetBackgroundAudioPath(oldFolder), GetBackgroundAudioPath(newFolder), newFolder);
}

void PPTController::CopyXoAssets(const std::u16string& newFolder, const std::u16string& oldFolder) {
  const std::u16string newData = CombinePath(newFolder, u"xoassets");
  const std::u16string oldData = CombinePath(oldFolder, u"xoassets");
  if (EqualsNoCase(newData, oldData)) return;
  std::vector<std::u16string> files = ListXoAssetFiles(oldData);
  if (!files.empty() && !FolderExists(newFolder)) CreateFolder(newFolder, false);
  for (const std::u16string& file : files) {
    if (!FolderExists(newData)) CreateFolder(newData, false);
    // A link put where the data folder should be is not written through.
    if (!IsRealFolder(newData)) break;
    CopyFileTo(file, CombinePath(newData, GetPathFileName(file)), false);
  }
  CopyOnDemandAssets(newFolder, oldFolder);
}

std::vector<std::u16string> PPTController::ListXoAssetFiles(const std::u16string& folder) {
  std::u16string where = folder;
  if (where.empty()) {
    try {
      where = CombinePath(GetAssetsFolder(), u"xoassets");
    } catch (const ComError&) {
      return {};
    }
  }
  std::vector<std::u16string> files;
  if (!IsRealFolder(where)) return files;
  for (std::u16string& f : FindFiles(where, u"", true, 0))
    if (IsRealFile(f)) files.push_back(std::move(f));
  return files;
}

std::u16string PPTController::ResolveAssetPath(const std::u16string& fileName, const std::u16string& folder) {
  if (fileName.empty()) return u"";
  std::u16string name = GetPathFileName(fileName);
  if (!IsBareName(name)) return u"";
  std::u16string where = folder;
  if (where.empty()) {
    try {
      where = GetAssetsFolder();
    } catch (const ComError&) {
      return u"";
    }
  }
  return CombinePath(where, name);
}

std::u16string PPTController::GetSlideNarration(long index, const std::u16string& folder) {
  return ResolveAssetPath(GetSlideTag(index, 19), folder);
}

std::u16string PPTController::GetBackgroundAudioPath(const std::u16string& folder) {
  return ResolveAssetPath(GetPresentationTag(8), folder);
}
