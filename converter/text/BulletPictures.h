// Picture bullets: the bytes of a bullet picture become a bitmap character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class BulletPicture;
class Presentation;
class SwfTag;

// Loads a picture bullet's bytes (a BlipEntityAtom body) into a bitmap
// character: 0x8F00 when loaded, 0xFFFF when there is nothing to load. The
// bitmap goes to `bitmap`; the bullet keeps its size and id
// (Shape::SetBulletPictureBits).
uint16_t SetBulletPictureBits(BulletPicture& bullet, const uint8_t* bytes, size_t length,
                              Presentation* presentation, std::unique_ptr<SwfTag>& bitmap);
