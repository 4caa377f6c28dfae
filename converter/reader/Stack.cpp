/*
 * Keeps the top of the stack at the list's tail: push appends there, and pop takes the object
 * GetLast finds.
 */
#include "converter/reader/Stack.h"

#include "converter/base/WException.h"

void Stack::push(std::unique_ptr<Object> object) {
  Guarded("Stack::push", [&] {
    if (!object) return;
    if (IsEmpty())
      AddFirst(std::move(object));
    else
      Add(std::move(object));
  });
}

std::unique_ptr<Object> Stack::pop() {
  return Guarded("Stack::pop", [&]() -> std::unique_ptr<Object> {
    if (IsEmpty()) return nullptr;
    return Take(GetLast());
  });
}
