// Bytes in: the first byte picks the text record, the next two give the text
// length, the rest is the atom's body. Every parse of the text records and
// the copies and texts of what it makes run over it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "converter/base/WException.h"
#include "converter/reader/Records.h"
#include "platform/base/ByteOrder.h"
#include "converter/reader/TextRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t pick = data[0];
  const uint32_t textLength = platform::base::Le16(data + 1);
  std::span<const uint8_t> body(data + 3, size - 3);
  try {
    switch (pick % 5) {
      case 0: {
        AtomText text = pick & 0x80 ? TextFromBytesAtom(body) : TextFromCharsAtom(body);
        auto style = ParseStyleTextProp(body, textLength, text.text, nullptr);
        TextBox box(text.text, 1, 0);
        box.SetStyle(std::move(style));
        TextBox copy(box);
        (void)copy.ToString();
        (void)box.GetStyle()->GetCharRun(textLength);
        break;
      }
      case 1: {
        auto info = ParseSpecialInfo(body, textLength, nullptr);
        (void)info->GetSpecialTextInfoElement(textLength / 2);
        break;
      }
      case 2:
        (void)TextRuler(*ParseTextRuler(body));
        break;
      case 3: {
        const uint16_t types[] = {rt::kSlideNumberMCAtom, rt::kDateTimeMCAtom, rt::kGenericDateMCAtom,
                                  rt::kFooterMCAtom};
        (void)ParseFieldAtom(types[(pick >> 3) % 4], body);
        break;
      }
      default:
        (void)Font(body).ToString();
        (void)SlideTransition(body);
        break;
    }
  } catch (const WException&) {}
  return 0;
}
