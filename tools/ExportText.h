// Text arguments of the exports: an untyped pointer and a wide-text flag
// (1 = UTF-16, 0 = 8-bit text in the active code page).
#pragma once

#include <string>

// The text as a native (UTF-8) path or text; empty for a null pointer.
std::string ExportTextToNative(const void* text, int wide);
// The text as 8-bit text in the active code page; empty for a null pointer.
std::string ExportTextToAnsi(const void* text, int wide);
