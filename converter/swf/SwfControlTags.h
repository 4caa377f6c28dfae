// Frames, placement, background, movie clips and shared assets.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfTag.h"

class SwfShowFrame : public SwfTag {
public:
  void Write(SwfStream& out) const override;
  bool IsShowFrame() const override { return true; }
};

class SwfSetBackgroundColor : public SwfTag {
public:
  explicit SwfSetBackgroundColor(const SwfColor& color);
  void Write(SwfStream& out) const override;

private:
  SwfColor color_;
};

class SwfPlaceObject2 : public SwfTag {
public:
  // An absent matrix, colour transform or name leaves that field out.
  SwfPlaceObject2(bool hasClipDepth, bool hasRatio, bool hasCharacter, bool move, std::uint16_t depth,
                  std::uint16_t characterId, std::optional<SwfMatrix> matrix, std::optional<SwfCxform> cxform,
                  std::uint16_t ratio, std::optional<std::string> name, std::uint16_t clipDepth);
  void Write(SwfStream& out) const override;
  std::uint16_t Depth() const { return depth_; }
  std::uint16_t CharacterId() const { return characterId_; }
  const std::optional<SwfMatrix>& Matrix() const { return matrix_; }
  const std::optional<SwfCxform>& Cxform() const { return cxform_; }
  const std::optional<std::string>& Name() const { return name_; }
  bool IsMove() const { return move_; }
  bool HasCharacter() const { return hasCharacter_; }

private:
  bool hasClipDepth_, hasRatio_, hasCharacter_, move_;
  std::uint16_t depth_, characterId_;
  std::optional<SwfMatrix> matrix_;
  std::optional<SwfCxform> cxform_;
  std::uint16_t ratio_;
  std::optional<std::string> name_;
  std::uint16_t clipDepth_;
};

class SwfDefineSprite : public SwfCharacterTag {
public:
  SwfDefineSprite() = default;
  explicit SwfDefineSprite(std::uint16_t id) : SwfCharacterTag(id) {}
  // Appends a control tag; a ShowFrame adds one to the frame count.
  void AddTag(std::unique_ptr<SwfTag> tag);
  void Write(SwfStream& out) const override;
  int FrameCount() const { return frameCount_; }

private:
  int frameCount_ = 0;
  std::vector<std::unique_ptr<SwfTag>> tags_;
};

struct SwfAssetEntry {
  SwfAssetEntry(std::uint16_t id_, std::string name_) : id(id_), name(std::move(name_)) {}
  void Write(SwfStream& out) const;
  std::uint16_t id;
  std::string name;
};

class SwfExportAssets : public SwfTag {
public:
  void AddAsset(std::unique_ptr<SwfAssetEntry> entry);
  void Write(SwfStream& out) const override;

private:
  std::vector<std::unique_ptr<SwfAssetEntry>> entries_;
};

// Within one written movie an asset is imported once: an import (at the
// top or in a sprite) leaves out the entries an earlier one of the same
// movie brought in, and is left out when none is left. A player registers
// an imported character once per movie; a group of many texts, each sprite
// with its own import of the shared fonts, otherwise loads the font movie
// again for every text before it shows (a table came up a minute late).
class SwfImportAssets : public SwfTag {
public:
  explicit SwfImportAssets(std::string url) : url_(std::move(url)) {}
  void AddAsset(std::unique_ptr<SwfAssetEntry> entry);
  void Write(SwfStream& out) const override;

private:
  std::string url_;
  std::vector<std::unique_ptr<SwfAssetEntry>> entries_;
};

// The imports written while it lives belong to one movie (SwfMovie sets one
// up for each movie it writes); without one every import is written whole.
class SwfImportScope {
public:
  SwfImportScope();
  ~SwfImportScope();
  SwfImportScope(const SwfImportScope&) = delete;
  SwfImportScope& operator=(const SwfImportScope&) = delete;

private:
  std::set<std::pair<std::string, std::uint16_t>> imported_;
  SwfImportScope* previous_;
  friend class SwfImportAssets;
};
