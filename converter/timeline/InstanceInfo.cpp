/*
 * Numbers instance records from one shared counter and files them, with their media objects, in a
 * slide. The slide takes ownership, while callers and the links between holder and object keep
 * plain pointers. A record's name must be set before it is added, since it becomes the map key.
 */
#include "converter/timeline/InstanceInfo.h"

#include <cstdio>

namespace {
int32_t g_instanceCounter = 0;
}  // namespace

void ResetInstanceCounter(int32_t value) { g_instanceCounter = value; }
int32_t PeekInstanceCounter() { return g_instanceCounter; }

// With the counter at 5, the object lowers it to 4 and the next record takes 4, so the pair uses
// up no extra number.
InteractiveObjectInfo::InteractiveObjectInfo() { --g_instanceCounter; }

InstanceInfo::InstanceInfo(const SwfRect& bounds_) : bounds(bounds_), number(g_instanceCounter++) {}

InstanceInfo* AddInstance(Slide& slide, std::unique_ptr<InstanceInfo> info) {
  if (!info) return nullptr;
  InstanceInfo* raw = info.get();
  slide.instances.emplace(raw->name, MakeExportOwned(std::move(info)));
  return raw;
}

InstanceInfo* FindInstance(const Slide& slide, const std::string& name) {
  auto it = slide.instances.lower_bound(name);  // the first of equal names
  return it == slide.instances.end() || it->first != name ? nullptr : it->second.get();
}

void RenameInstance(Slide& slide, InstanceInfo* info, const std::string& name) {
  auto [first, last] = slide.instances.equal_range(info->name);
  for (auto it = first; it != last; ++it) {
    // Several records may share the name, so the pointer decides which one moves.
    if (it->second.get() != info) continue;
    auto node = slide.instances.extract(it);
    node.key() = name;
    info->name = name;
    slide.instances.insert(std::move(node));
    return;
  }
  info->name = name;  // not the slide's: only the name changes
}

InteractiveObjectInfo* AddMedia(Slide& slide, std::unique_ptr<InteractiveObjectInfo> object,
                                InstanceInfo* holder) {
  if (!object) return nullptr;
  InteractiveObjectInfo* raw = object.get();
  raw->instance = holder;
  if (holder) holder->child = raw;
  slide.media.push_back(MakeExportOwned(std::move(object)));
  return raw;
}

std::string PieceName(int32_t shapeId, int32_t piece) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%010d_%04d", shapeId, piece);
  return buf;
}
