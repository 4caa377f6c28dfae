// The colour transform that shows a picture's brightness and contrast.
#pragma once

#include <cstdint>
#include <memory>

class SwfCxform;

// The colour transform of a picture's brightness (-32767..32767) and
// contrast (16.16 fixed point); null when it would change nothing. The add
// term is held within what a colour transform can carry.
std::unique_ptr<SwfCxform> PictureColorTransform(int32_t brightness, int32_t contrast);
