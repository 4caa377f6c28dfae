#pragma once
// Windows metafiles (WMF and EMF) to vector SWF: the shared entry points
// behind BLIPData::WMF2vSWF and BLIPData::EMF2vSWF.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "converter/metafile/MetafilePainter.h"

class SwfDefineSprite;

// Bounds of the compressed form: the inflated picture may not exceed this.
inline constexpr std::uint32_t kMaxMetafileBytes = 64u * 1024 * 1024;

// The picture of an OfficeArt metafile BLIP: its 34-byte metafile header
// (uncompressed size first, compressed size at +28) followed by the zlib
// stream. Nothing when the header does not fit or the stream does not
// inflate.
std::optional<std::vector<std::uint8_t>> InflateMetafileBlip(std::span<const std::uint8_t> headerAndStream);

// Converts the records of a WMF whose standard header starts at
// headerOffset (22 after a placeable header). Throws WException with
// "BLIPData::WMF2vSWF" in its stack on failure.
std::unique_ptr<SwfDefineSprite> ConvertWmfToSwf(std::span<const std::uint8_t> wmf, std::size_t headerOffset,
                                                 const MetafileParams& params);
// The same for an enhanced metafile, interpreted directly.
std::unique_ptr<SwfDefineSprite> ConvertEmfToSwf(std::span<const std::uint8_t> emf,
                                                 const MetafileParams& params);
