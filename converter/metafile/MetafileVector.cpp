#include "converter/metafile/MetafileVector.h"

#include <zlib.h>

#include "converter/base/WException.h"
#include "converter/metafile/EmfInterpreter.h"
#include "converter/swf/SwfCharacterIds.h"
#include "converter/swf/SwfControlTags.h"
#include "converter/metafile/WmfInterpreter.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le32;

namespace {

// Sets the character-id counter for one call and puts it back afterwards
// (the saved base stays as it was).
class CharacterIdScope {
public:
  explicit CharacterIdScope(std::uint16_t firstId) : active_(firstId != 0xFFFF) {
    if (!active_) return;
    oldCounter_ = CurrentCharacterID();
    oldBase_ = GetCharacterIDBase();
    SetCharacterIDBase(firstId);
  }
  ~CharacterIdScope() {
    if (!active_) return;
    // The counter has no setter of its own: set the base, then step the
    // counter forward to the old value.
    SetCharacterIDBase(oldBase_);
    while (CurrentCharacterID() != oldCounter_) NextCharacterID();
  }
  CharacterIdScope(const CharacterIdScope&) = delete;
  CharacterIdScope& operator=(const CharacterIdScope&) = delete;

private:
  bool active_;
  std::uint16_t oldCounter_ = 0, oldBase_ = 0;
};

template <class Interpret>
std::unique_ptr<SwfDefineSprite> Convert(const MetafileParams& params, const char* location,
                                         Interpret interpret) {
  return Guarded(location, [&] {
    MetafilePainter painter(params);  // the movie clip takes its id before the counter is set
    CharacterIdScope ids(params.firstId);
    interpret(painter);
    return painter.Finish();
  });
}

}  // namespace

std::optional<std::vector<std::uint8_t>> InflateMetafileBlip(std::span<const std::uint8_t> data) {
  if (data.size() < 34) return std::nullopt;
  std::uint32_t size = Le32(data.data()), compressed = Le32(data.data() + 28);
  if (size == 0 || size > kMaxMetafileBytes) return std::nullopt;
  std::size_t inLength = std::min<std::size_t>(compressed, data.size() - 34);
  std::vector<std::uint8_t> out(size);
  uLongf outLength = size;
  if (uncompress(out.data(), &outLength, data.data() + 34, static_cast<uLong>(inLength)) != Z_OK)
    return std::nullopt;
  out.resize(outLength);
  return out;
}

std::unique_ptr<SwfDefineSprite> ConvertWmfToSwf(std::span<const std::uint8_t> wmf, std::size_t headerOffset,
                                                 const MetafileParams& params) {
  return Convert(params, "BLIPData::WMF2vSWF",
                 [&](MetafilePainter& p) { WmfInterpreter(p).Run(wmf, headerOffset); });
}

std::unique_ptr<SwfDefineSprite> ConvertEmfToSwf(std::span<const std::uint8_t> emf,
                                                 const MetafileParams& params) {
  return Convert(params, "BLIPData::EMF2vSWF", [&](MetafilePainter& p) { EmfInterpreter(p).Run(emf); });
}
