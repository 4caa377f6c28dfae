#pragma once
// The converter's one error type. It says what went wrong (message), why
// (reason), where (a stack of "Class::Method" locations, innermost last) and
// how badly (severity: 1 minor, 2 major, anything else normal).
//
// Thrown by value and caught by reference, so nothing can leak on any path:
//   catch (WException& e) { e.AddToStack("Slide::Export2SWF"); throw; }
// Guarded() below wraps that convention for a whole method body.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

inline constexpr const char* kSystemErrorMessage = "System error occurred!";

class WException : public std::exception {
public:
  WException(std::string message, std::string reason, std::string location, int severity = 0);
  // Wide texts are kept as UTF-8.
  WException(std::u16string_view message, std::u16string_view reason, std::u16string_view location,
             int severity = 0);

  std::string GetMessage() const { return message_; }
  std::string GetReason() const { return reason_; }
  std::string GetStack() const { return stack_; }
  int GetSeverity() const { return severity_; }

  // Puts "location->" in front of the stack.
  void AddToStack(std::string_view location);

  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
  std::string reason_;
  std::string stack_;
  int severity_;
};

// Runs body() under the converter's error convention: a WException gets the
// location added to its stack and goes on; anything else becomes
// WException("System error occurred!", "", location, 0).
template <class Body>
decltype(auto) Guarded(const char* location, Body&& body) {
  try {
    return std::forward<Body>(body)();
  } catch (WException& e) {
    e.AddToStack(location);
    throw;
  } catch (...) {
    throw WException(kSystemErrorMessage, "", location, 0);
  }
}
