/*
 * Draws ids from one counter shared by all model objects and supplies do-nothing defaults for the
 * generic operations.
 */
#include "converter/reader/Object.h"

namespace {
uint32_t g_nextId = 0;  // unsigned so that running past 2^31 wraps, not overflows
}

// Returns the value before the increment: after ResetIdCounter(5) the next object gets 5 and
// PeekNextId then gives 6.
int32_t Object::NextId() { return static_cast<int32_t>(g_nextId++); }
void Object::ResetIdCounter(int32_t next) { g_nextId = static_cast<uint32_t>(next); }
int32_t Object::PeekNextId() { return static_cast<int32_t>(g_nextId); }

Object::Object() : id_(NextId()) {}
Object::Object(const Object&) : id_(NextId()) {}
Object::~Object() = default;

GStream* Object::Import(GStream* stream, List*, ConversionLog*) { return stream; }
void Object::Add(std::unique_ptr<Object>) {}

void Object::AppendDescription(std::string& text) const {
  text += " Object...";
  text += std::to_string(GetId());
}

std::string Object::ToString() const { return "Object..." + std::to_string(GetId()); }
void Object::Print(ConversionLog*) {}
std::unique_ptr<Object> Object::Clone() const { return nullptr; }
