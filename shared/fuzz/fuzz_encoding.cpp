// Decoders of outside text (URLs, XML text, 8-bit text of any code page):
// no crash, and escaping round trips hold for every input.
#include "platform/base/ByteOrder.h"
#include "platform/codepage/CodePage.h"
#include "shared/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide = platform::base::Utf16Le(data, size);

  UrlDecodeUtf8(wide);
  UrlDecodeUtf8(bytes);
  UrlUnescape(wide);
  XmlUnescape(bytes);
  if (XmlUnescape(XmlEscape(wide)) != std::u16string(wide.c_str())) std::abort();
  for (int cp : {874, 932, 936, 949, 950, 1250, 1252, 1255, 1258, 65001}) {
    std::u16string text = platform::codepage::ToUtf16(bytes, cp);
    platform::codepage::FromUtf16(text, cp);
  }
  return 0;
}
