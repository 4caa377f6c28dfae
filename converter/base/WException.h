#pragma once
// The converter's one error type. It says what went wrong (message), why
// (reason), where (a stack of "Class::Method" locations, innermost last) and
// how badly (severity: 1 minor, 2 major, anything else normal).
//
// Thrown by value and caught by reference, so nothing can leak on any path:
//   catch (WException& e) { e.AddToStack("Slide::Export2SWF"); throw; }
// Guarded() below wraps that convention for a whole method body, and
// GuardedLoopItem() for one item of a loop that must go on after a failure.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

class ConversionLog;

inline constexpr const char* kSystemErrorMessage = "System error occurred!";

// The reason words of the guarded loops: which item of a list export, which
// shape loop of a slide export failed with an error that was not a
// WException.
inline constexpr const char* kFirstObjectReason = "First object";
inline constexpr const char* kOtherObjectsReason = "Other objects";
inline constexpr const char* kFirstForLoopReason = "first for loop";
inline constexpr const char* kSecondForLoopReason = "second for loop";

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
  // The same texts wide. The texts are kept as 8-bit text: UTF-8 where they
  // came from wide text, otherwise read in the active code page.
  std::u16string GetMessageText() const;
  std::u16string GetStackText() const;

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

// Hands an exception that one item of a loop raised to the log (which
// writes it as an error); without a log it is dropped.
void LogLoopException(ConversionLog* log, const WException& e);

// Runs the work of one item of a loop that goes on after a failed item: a
// WException gets the loop's location added and is logged, and the loop
// goes on; anything else ends the loop with
// WException("System error occurred!", reason, location, 0), the reason
// telling which item or which loop it was.
template <class Body>
void GuardedLoopItem(ConversionLog* log, const char* location, const char* reason, Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (WException& e) {
    e.AddToStack(location);
    LogLoopException(log, e);
  } catch (...) {
    throw WException(kSystemErrorMessage, reason, location, 0);
  }
}
