/*
 * Keeps null out of paths and their lists by ignoring null additions, and gives a fill without a
 * colour a default one, so that Color() can dereference its pointer.
 */
#include "converter/geometry/Path.h"

PathFill::PathFill(std::unique_ptr<PPTColor> color)
    : color_(color ? std::move(color) : std::make_unique<PPTColor>()) {}

PathFill::PathFill(const PathFill& other) : color_(std::make_unique<PPTColor>(other.color_->GetValue())) {}

void Path::AddSegment(std::unique_ptr<PathSegment> segment) {
  if (segment) segments_.push_back(std::move(segment));
}

void Path::PrependSegment(std::unique_ptr<PathSegment> segment) {
  if (segment) segments_.insert(segments_.begin(), std::move(segment));
}

std::size_t PathList::AddPath(std::unique_ptr<Path> path) {
  if (path) paths_.push_back(std::move(path));
  return paths_.size();
}
