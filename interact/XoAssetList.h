// The list of files that interaction movies use: "xo-assets.xml" (or the
// name the presentation value _QVCSOASSETS_ gives) in the presentation's
// xoassets folder, one "xo-asset" element per file with its id, type name,
// data and file name. Files picked by the author are copied into the
// xoassets folder as "_ast_<name>".
//
// The list name and the file names read from the list are bare names kept
// inside the xoassets folder: a name with a separator or ".." is refused
// (the list is then not read or written, an asset path reads as empty).
#pragma once

#include <string>
#include <vector>

class PPTController;
namespace tinyxml2 {
class XMLElement;
}

class XoAsset {
public:
  XoAsset() = default;
  XoAsset(long id, int type, std::u16string fileName, std::u16string data)
      : id(id), type(type), fileName(std::move(fileName)), data(std::move(data)) {}
  virtual ~XoAsset() = default;
  XoAsset(const XoAsset&) = default;
  XoAsset& operator=(const XoAsset&) = default;

  long GetId() const { return id; }
  std::u16string GetTypeName() const;
  void Read(const tinyxml2::XMLElement& element);
  void Write(tinyxml2::XMLElement& parent) const;

  long id = -1;
  int type = 0;
  std::u16string fileName;
  std::u16string data;
};

// The index of an asset-type name (any case); 0 when none matches.
int AssetTypeFromName(const std::u16string& name);

class XoAssetList {
public:
  explicit XoAssetList(PPTController* controller) : controller_(controller) {}
  virtual ~XoAssetList() = default;

  void SetController(PPTController* controller) { controller_ = controller; }
  // An empty name takes the presentation's value (Save writes the default
  // "xo-assets.xml" into it when it is empty).
  void Load(const std::u16string& name);
  void Save(const std::u16string& name);
  int GetCount() const { return int(assets_.size()); }
  XoAsset GetAsset(long index) const;
  const std::u16string& GetBasePath() const { return basePath_; }
  // The existing file of the first asset with the id; empty otherwise.
  std::u16string GetAssetPath(long id) const;
  long NextId() const;
  // Takes the file into the xoassets folder (copied as a unique "_ast_"
  // name unless it lies there already) and appends an image asset; its id.
  long AddFile(const std::u16string& path);
  void Add(const XoAsset& asset) { assets_.push_back(asset); }

private:
  std::u16string XoAssetsFolder() const;
  std::u16string ListName(const std::u16string& name, bool writeDefault) const;
  PPTController* controller_;
  std::vector<XoAsset> assets_;
  std::u16string basePath_;
};

inline constexpr char16_t kDefaultAssetListName[] = u"xo-assets.xml";
