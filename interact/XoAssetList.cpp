/*
 * Keeps the assets of interaction movies in memory and moves them between that list and an XML
 * file in the xoassets folder. Load replaces the list, AddFile and Add extend it in memory, and
 * nothing reaches the XML file until Save is called. Load and Save also set the base path that
 * GetAssetPath builds on, so one of them has to run before paths are asked for. The controller
 * supplies the assets folder and the stored list name; without it, Load ends with an empty list
 * and Save writes nothing.
 */
#include "interact/XoAssetList.h"

#include <tinyxml2.h>

#include <algorithm>
#include <string>

#include "interact/FlashBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "shared/FileUtil.h"
#include "shared/PPTController.h"
#include "shared/PathUtil.h"
#include "shared/PresentationTagTable.h"
#include "shared/SmartObjectInfo.h"
#include "shared/TextConversion.h"

namespace {
constexpr int kAssetListTag = 10;  // _QVCSOASSETS_
constexpr int kImageType = 3;

// A missing attribute reads as empty text, so Read needs no check for null.
std::u16string Attribute(const tinyxml2::XMLElement& e, const char* name) {
  const char* v = e.Attribute(name);
  return v ? AnsiToWide(v) : u"";
}
}  // namespace

std::u16string XoAsset::GetTypeName() const { return AssetTypeName(type); }

// Index 0 is also what the first type name gives, so a caller cannot tell an unknown name from
// that type.
int AssetTypeFromName(const std::u16string& name) {
  for (int i = 0; i < kAssetTypeCount; ++i)
    if (EqualsNoCase(AssetTypeName(i), name)) return i;
  return 0;
}

void XoAsset::Read(const tinyxml2::XMLElement& element) {
  int value = -1;
  // A missing id and one that is not a number both become -1, the id of a default asset.
  id = element.QueryIntAttribute("id", &value) == tinyxml2::XML_SUCCESS ? value : -1;
  type = AssetTypeFromName(Attribute(element, "type"));
  data = Attribute(element, "data");
  fileName = Attribute(element, "filename");
}

// The attribute names must match those in Read. The type is stored by name rather than index, and
// Read turns it back with AssetTypeFromName.
void XoAsset::Write(tinyxml2::XMLElement& parent) const {
  tinyxml2::XMLElement* e = parent.InsertNewChildElement("xo-asset");
  e->SetAttribute("id", int(id));
  e->SetAttribute("type", WideToAnsi(GetTypeName()).c_str());
  e->SetAttribute("data", WideToAnsi(data).c_str());
  e->SetAttribute("filename", WideToAnsi(fileName).c_str());
}

std::u16string XoAssetList::XoAssetsFolder() const {
  return controller_ ? controller_->GetAssetsFolder() + u"/xoassets" : u"";
}

// A given name wins over the stored one. Only Save passes writeDefault, so loading does not change
// the presentation's value.
std::u16string XoAssetList::ListName(const std::u16string& name, bool writeDefault) const {
  if (!name.empty()) return name;
  std::u16string stored = controller_ ? controller_->GetPresentationTag(kAssetListTag) : u"";
  if (stored.empty() && writeDefault) {
    stored = kDefaultAssetListName;
    if (controller_) controller_->SetPresentationTag(kAssetListTag, stored);
  }
  return stored;
}

// An index outside the list gives a default asset with id -1 and type 0 instead of failing.
XoAsset XoAssetList::GetAsset(long index) const {
  return index >= 0 && size_t(index) < assets_.size() ? assets_[size_t(index)] : XoAsset();
}

void XoAssetList::Load(const std::u16string& name) {
  std::u16string file = ListName(name, false);
  // Cleared before the first return, so a failed load leaves an empty list and not the assets
  // loaded before.
  assets_.clear();
  basePath_ = XoAssetsFolder();
  if (file.empty() || !IsBareName(file) || basePath_.empty()) return;
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(NativePath(basePath_ + u"/" + file).c_str()) != tinyxml2::XML_SUCCESS) return;
  const tinyxml2::XMLElement* root = doc.FirstChildElement("XML");
  const tinyxml2::XMLElement* list = root ? root->FirstChildElement("xo-assets") : nullptr;
  for (auto* e = list ? list->FirstChildElement("xo-asset") : nullptr; e;
       e = e->NextSiblingElement("xo-asset")) {
    XoAsset asset;
    asset.Read(*e);
    assets_.push_back(asset);
  }
}

void XoAssetList::Save(const std::u16string& name) {
  std::u16string file = ListName(name, true);
  basePath_ = XoAssetsFolder();
  if (!IsBareName(file) || basePath_.empty()) return;
  const std::string path = NativePath(basePath_ + u"/" + file);
  tinyxml2::XMLDocument doc;
  // The existing file is read first so that other elements below its root survive the save.
  bool loaded = doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
  tinyxml2::XMLElement* root = nullptr;
  if (loaded) {
    root = doc.FirstChildElement("XML");
    if (!root) return;  // not ours: left as it was
  } else {
    // Clear drops the error and any content of the failed load before a new root is built.
    doc.Clear();
    root = doc.NewElement("XML");
    doc.InsertEndChild(root);
  }
  tinyxml2::XMLElement* fresh = doc.NewElement("xo-assets");
  // Load does not read this value back; it works out the folder from the controller again.
  fresh->SetAttribute("basepath", WideToAnsi(basePath_).c_str());
  for (const XoAsset& asset : assets_) asset.Write(*fresh);
  if (tinyxml2::XMLElement* old = root->FirstChildElement("xo-assets")) {
    // The old element marks the position, so the new one goes in behind it before the old one is
    // deleted. This keeps the list's place among its siblings.
    root->InsertAfterChild(old, fresh);
    root->DeleteChild(old);
  } else {
    root->InsertEndChild(fresh);
  }
  doc.SaveFile(path.c_str());
}

std::u16string XoAssetList::GetAssetPath(long id) const {
  for (const XoAsset& asset : assets_)
    if (asset.id == id) {
      // The first asset with the id decides: when its name is refused or its file is gone, the
      // result is empty and later assets with the same id are not tried.
      if (!IsBareName(asset.fileName)) return u"";
      std::u16string path = basePath_ + u"/" + asset.fileName;
      return FileExists(path) ? path : u"";
    }
  return u"";
}

long XoAssetList::NextId() const {
  // Starting at 0 gives an empty list the id 1 and ignores ids of -1. Ids 3 and 7 give 8; gaps are
  // not filled.
  long highest = 0;
  for (const XoAsset& asset : assets_) highest = std::max(highest, asset.id);
  return highest + 1;
}

long XoAssetList::AddFile(const std::u16string& path) {
  const std::u16string folder = XoAssetsFolder();
  std::u16string name;
  // The path names a file, so the folder gets a made-up file name "x" to be compared on equal
  // terms. A file already in place is listed under its own name without a copy.
  if (!folder.empty() && IsSameFolder(path, folder + u"/x")) {
    SetFileWritable(path, kWritePermission | kReadPermission);
    name = FileNameOf(path);
  } else if (controller_) {
    const std::u16string assets = controller_->GetAssetsFolder();
    // The assets folder is made before the xoassets folder inside it.
    if (!FolderExists(assets)) CreateFolder(assets, false);
    if (!FolderExists(folder)) CreateFolder(folder, false);
    // The prefix goes on before the name is made unique, so the check covers the name really used.
    // An empty result counts as a failed copy below.
    std::u16string unique = PPTController::MakeUniqueFileName(folder, u"_ast_" + FileNameOf(path));
    std::u16string target = folder + u"/" + unique;
    if (!unique.empty() && CopyFileTo(path, target, false)) {
      SetFileWritable(target, kWritePermission | kReadPermission);
      name = unique;
    } else if (controller_->showErrors) {
      platform::ui::AppMessageBox(u"Unable to write file:\n" + target +
                                      u". \nFile may be locked or you don't have write permissions.",
                                  platform::ui::kMbOk);
    }
  }
  // NextId is worked out before the new asset joins the list, so the asset does not count itself.
  assets_.emplace_back(NextId(), kImageType, name, u"");
  return assets_.back().id;
}
