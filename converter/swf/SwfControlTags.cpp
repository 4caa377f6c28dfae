/*
 * Serialises control tags. Tags with a body build it in a scratch stream and pass it to Emit with
 * their code, so the whole body exists before the tag goes out. Sprites do the same with nested
 * tags. Imports also share the innermost live SwfImportScope, which makes their output depend on
 * what was written earlier in the movie.
 */
#include "converter/swf/SwfControlTags.h"

void SwfShowFrame::Write(SwfStream& out) const {
  out.WriteTag(static_cast<int>(SwfTagCode::ShowFrame), 0, nullptr);
}

SwfSetBackgroundColor::SwfSetBackgroundColor(const SwfColor& color) : color_(color) {
  // The copy drops its alpha, so the body is three bytes whatever the caller's colour had set.
  color_.writeAlpha = false;
}

void SwfSetBackgroundColor::Write(SwfStream& out) const {
  SwfStream body;
  color_.Write(body);
  Emit(out, SwfTagCode::SetBackgroundColor, body);
}

SwfPlaceObject2::SwfPlaceObject2(bool hasClipDepth, bool hasRatio, bool hasCharacter, bool move,
                                 std::uint16_t depth, std::uint16_t characterId,
                                 std::optional<SwfMatrix> matrix, std::optional<SwfCxform> cxform,
                                 std::uint16_t ratio, std::optional<std::string> name,
                                 std::uint16_t clipDepth)
    : hasClipDepth_(hasClipDepth),
      hasRatio_(hasRatio),
      hasCharacter_(hasCharacter),
      move_(move),
      depth_(depth),
      characterId_(characterId),
      matrix_(std::move(matrix)),
      cxform_(std::move(cxform)),
      ratio_(ratio),
      name_(std::move(name)),
      clipDepth_(clipDepth) {}

void SwfPlaceObject2::Write(SwfStream& out) const {
  SwfStream body;
  // These eight flags fill one byte, and the optional fields below must follow under the same
  // conditions. A character placed with only a matrix gives 00000110, then depth, id and matrix.
  body.WriteBits(0, 1);  // no clip actions
  body.WriteBits(hasClipDepth_, 1);
  body.WriteBits(name_.has_value(), 1);
  body.WriteBits(hasRatio_, 1);
  body.WriteBits(cxform_.has_value(), 1);
  body.WriteBits(matrix_.has_value(), 1);
  body.WriteBits(hasCharacter_, 1);
  body.WriteBits(move_, 1);
  body.WriteUI16(depth_);
  if (hasCharacter_) body.WriteUI16(characterId_);
  if (matrix_) matrix_->Write(body);
  if (cxform_) cxform_->Write(body);
  if (hasRatio_) body.WriteUI16(ratio_);
  if (name_) body.WriteString(*name_);
  if (hasClipDepth_) body.WriteUI16(clipDepth_);
  Emit(out, SwfTagCode::PlaceObject2, body);
}

void SwfDefineSprite::AddTag(std::unique_ptr<SwfTag> tag) {
  if (!tag) return;
  // Counted before the move below, which leaves the pointer null.
  if (tag->IsShowFrame()) ++frameCount_;
  tags_.push_back(std::move(tag));
}

void SwfDefineSprite::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(id_);
  body.WriteUI16(static_cast<std::uint32_t>(frameCount_));
  for (const auto& t : tags_) t->Write(body);
  body.WriteUI16(0);  // End
  Emit(out, SwfTagCode::DefineSprite, body);
}

void SwfAssetEntry::Write(SwfStream& out) const {
  out.WriteUI16(id);
  out.WriteString(name);
}

void SwfExportAssets::AddAsset(std::unique_ptr<SwfAssetEntry> entry) {
  if (entry) entries_.push_back(std::move(entry));
}

void SwfExportAssets::Write(SwfStream& out) const {
  SwfStream body;
  body.WriteUI16(static_cast<std::uint32_t>(entries_.size()));
  for (const auto& e : entries_) e->Write(body);
  Emit(out, SwfTagCode::ExportAssets, body);
}

void SwfImportAssets::AddAsset(std::unique_ptr<SwfAssetEntry> entry) {
  if (entry) entries_.push_back(std::move(entry));
}

namespace {
SwfImportScope* g_importScope = nullptr;  // the converter writes one movie at a time
}  // namespace

// Scopes nest like a stack: a new one starts with an empty set and hides the outer one until its
// destructor puts that back, so they must end in reverse order.
SwfImportScope::SwfImportScope() : previous_(g_importScope) { g_importScope = this; }
SwfImportScope::~SwfImportScope() { g_importScope = previous_; }

void SwfImportAssets::Write(SwfStream& out) const {
  std::vector<const SwfAssetEntry*> fresh;
  // insert reports false for a pair of URL and id already seen; the name plays no part. After ids
  // 1 and 2, a tag with 2 and 3 from the same URL writes only 3.
  for (const auto& e : entries_)
    if (!g_importScope || g_importScope->imported_.insert({url_, e->id}).second) fresh.push_back(e.get());
  // A tag that had no entries to begin with is still written, with a count of 0.
  if (fresh.empty() && !entries_.empty()) return;  // all brought in before
  SwfStream body;
  body.WriteString(url_);
  body.WriteUI16(static_cast<std::uint32_t>(fresh.size()));
  for (const SwfAssetEntry* e : fresh) e->Write(body);
  Emit(out, SwfTagCode::ImportAssets, body);
}
