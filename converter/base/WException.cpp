/*
 * Keeps an error's texts as 8-bit strings whichever constructor built it, extends its location
 * stack as it passes outwards, and makes wide text on request.
 */
#include "converter/base/WException.h"

#include "converter/base/ConversionLog.h"
#include "converter/base/LogText.h"
#include "platform/codepage/CodePage.h"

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

// The outer location goes in front, so adding "B" to the stack "A" gives "B->A".
void WException::AddToStack(std::string_view location) {
  std::string s(location);
  s += "->";
  s += stack_;
  stack_ = std::move(s);
}

std::u16string WException::GetMessageText() const {
  // ToUtf8 comes first because a message passed in as 8-bit text need not be UTF-8.
  return platform::codepage::Utf8ToUtf16(ToUtf8(message_));
}
std::u16string WException::GetStackText() const { return platform::codepage::Utf8ToUtf16(ToUtf8(stack_)); }

void LogLoopException(ConversionLog* log, const WException& e) {
  if (log) log->LogException(e);
}
