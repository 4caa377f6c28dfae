/*
 * Supplies two shared, unchanging colour transforms, each built on the first call and returned by
 * reference.
 */
#include "converter/timeline/TimelineFrame.h"

#include "converter/reader/Slide.h"

const SwfCxform& IdentityCxform() {
  static const SwfCxform identity(true, true, 256, 256, 256, 256, 0, 0, 0, 0);
  return identity;
}

const SwfCxform& TransparentCxform() {
  static const SwfCxform transparent(true, true, 256, 256, 256, 0, 0, 0, 0, 0);
  return transparent;
}
