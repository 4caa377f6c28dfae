// Remembered message-box answers in the settings store (current user).

#include <algorithm>

#include "platform/registry/Registry.h"
#include "shared/XMessageBox.h"

// Gives 0 for an empty name, a missing value, another type or empty bytes, so a stored 0 reads
// like no answer.
uint32_t ReadRememberedAnswer(const std::u16string& company, const std::u16string& valueName) {
  if (valueName.empty()) return 0;
  using namespace platform::registry;
  auto v = ReadValue(Hive::CurrentUser, RememberedAnswerKey(company), valueName);
  if (!v) return 0;
  if (v->type == ValueType::Dword) return v->number;
  if (v->type != ValueType::Binary || v->bytes.empty()) return 0;
  uint32_t n = 0;
  // Lowest byte first, at most four: bytes 01 02 give 1 + 2 * 256 = 513.
  for (size_t i = 0; i < std::min<size_t>(4, v->bytes.size()); ++i) n |= uint32_t(v->bytes[i]) << (8 * i);
  return n;
}

// Stores a Dword, which ReadRememberedAnswer returns directly.
void WriteRememberedAnswer(const std::u16string& company, const std::u16string& valueName, uint32_t value) {
  if (valueName.empty()) return;
  using namespace platform::registry;
  WriteValue(Hive::CurrentUser, RememberedAnswerKey(company), valueName, Value::Dword(value));
}
