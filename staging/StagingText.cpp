/*
 * Converts between numbers and UTF-16 text and passes attribute escaping on to the shared XML
 * helper.
 */
#include "staging/StagingText.h"

#include "shared/StringUtil.h"

namespace staging {

int32_t LeadingInt(const std::u16string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  int64_t v = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    v = v * 10 + (text[at] - u'0');
    // Holding v one above the limit keeps the next step inside 64 bits and still marks overflow:
    // 99999999999 gives 2147483647, and with a minus INT32_MIN.
    if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
  }
  if (negative) return v > INT32_MAX ? INT32_MIN : int32_t(-v);
  return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

std::u16string Num(long long value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string AttributeEscape(const std::u16string& text) { return XmlEscapeStandard(text); }

}  // namespace staging
