// Stage size of an uncompressed SWF movie (QvTools' GetSWFSize).
#pragma once

#include <cstddef>
#include <string>

// 0 with width and height in pixels (the frame rectangle's Xmax and Ymax in
// twips, divided by 20); -1 when the file cannot be read, is not an
// uncompressed movie ("FWS") or ends inside its frame rectangle. The outputs
// are untouched on failure.
int GetSwfStageSize(const std::string& moviePath, int& width, int& height);

// The same from the first bytes of a movie (at most 25 are looked at).
int SwfStageSizeFromHeader(const unsigned char* bytes, std::size_t count, int& width, int& height);
