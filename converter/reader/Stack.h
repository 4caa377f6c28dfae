// A List used last in, first out: the parse walks keep their open containers
// and groups on one. It owns what is on it; what pop hands back belongs to
// the caller.
#pragma once

#include <memory>

#include "converter/reader/List.h"

class Stack : public List {
public:
  // Destroying the stack deletes every object still on it (the list's own
  // destructor does).
  Stack() = default;

  // Puts the object on top (the end of the list); a null object is not
  // pushed.
  void push(std::unique_ptr<Object> object);
  // Takes the top object off; null when the stack is empty. The list is
  // singly linked, so this walks the stack: the walks that use one cap their
  // nesting.
  std::unique_ptr<Object> pop();
  // The top object, still on the stack; null when empty.
  Object* Top() const { return GetLast(); }
};
