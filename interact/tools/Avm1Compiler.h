// The scripts of the Interactions Library's movies are written in a small
// ActionScript subset and compiled here into assembler actions:
//
//   statements   var, function, if/else, while, do/while, for, for (k in o),
//                return, break, continue, blocks, expressions
//   expressions  numbers, strings, true/false/null/undefined, this, names,
//                a.b, a[b], calls, new, [..], {k: v}, function (..) {..},
//                = += -= *= /= %=, ?:, || &&, == != === !==, < > <= >=,
//                + - * / %, & | ^ << >> >>>, ! - + ~ typeof delete,
//                instanceof, ++ and -- (a member only as a statement)
//   built-ins    trace, stop, play, getTimer, fscommand, eval, set become
//                their actions
//
// Function declarations are hoisted to the top of their body, as the
// language has it. Arguments and array items are evaluated last to first,
// as the player's own compiler did. Errors name the file and line.
#pragma once

#include <stdexcept>
#include <string>

#include "interact/tools/Avm1Assembler.h"

namespace avm1 {

class CompileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Compiles the source into the assembler (top-level code); throws
// CompileError. Several sources may be compiled into one assembler, one
// after the other.
void Compile(const std::string& source, const std::string& fileName, Assembler& out);

// Source to finished action bytes (no End action).
std::vector<std::uint8_t> CompileToActions(const std::string& source, const std::string& fileName);

}  // namespace avm1
