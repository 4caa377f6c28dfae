#include "converter/base/WException.h"

#include "converter/base/LogText.h"

WException::WException(std::string message, std::string reason, std::string location, int severity)
    : message_(std::move(message)),
      reason_(std::move(reason)),
      stack_(std::move(location)),
      severity_(severity) {}

WException::WException(std::u16string_view message, std::u16string_view reason, std::u16string_view location,
                       int severity)
    : message_(Utf16ToUtf8(message)),
      reason_(Utf16ToUtf8(reason)),
      stack_(Utf16ToUtf8(location)),
      severity_(severity) {}

void WException::AddToStack(std::string_view location) {
  std::string s(location);
  s += "->";
  s += stack_;
  stack_ = std::move(s);
}
