// The random source and the waits of the upload, each with a seam that
// tests set (and reset with an empty function); the seams are process-wide.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

// Fills the bytes from the system's random source (getrandom).
void FillRandomBytes(uint8_t* bytes, size_t count);
void SetRandomSourceForTesting(std::function<void(uint8_t*, size_t)> source);

// Waits ms milliseconds, or less when the cancel flag is set meanwhile.
void UploadWait(int ms, const std::atomic<bool>& cancel);
// Tests: every wait goes to this function instead (it gets the length).
void SetUploadWaitForTesting(std::function<void(int)> wait);
