// Date and time fields of header and footer texts: the project's own locale
// table, date-picture formatter, Japanese era calendar and clock, and the
// substitution of a text box's field markers by their texts.
//
// The locale table holds en-US, en-GB, de-DE, fr-FR and ja-JP. A language
// id that is not in it takes the first entry of its primary language, and
// any other language, as well as id 0 (the thread's locale), takes en-US.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class DateTimeInfo;
class TextBox;

// A local date and time as the formatter reads it.
struct LocalDateTime {
  int32_t year = 2000;
  int32_t month = 1;    // 1..12
  int32_t day = 1;      // 1..31
  int32_t weekday = 6;  // 0 Sunday .. 6 Saturday
  int32_t hour = 0, minute = 0, second = 0;
};

// The clock the date fields read: the system's local time unless a test
// fixes it. Process-wide; nullopt returns to the system clock.
void SetDateTimeFieldClock(std::optional<LocalDateTime> fixed);
LocalDateTime CurrentLocalDateTime();

// Locale information types the fields read.
namespace LocaleItem {
inline constexpr uint32_t kDateSeparator = 0x1D;
inline constexpr uint32_t kTimeSeparator = 0x1E;
inline constexpr uint32_t kShortDate = 0x1F;
inline constexpr uint32_t kLongDate = 0x20;
inline constexpr uint32_t kTimeFormat = 0x1003;
inline constexpr uint32_t kFirstAbbreviatedDay = 0x31;  // Monday; 0x37 Sunday
}  // namespace LocaleItem

// Formatter flags: the locale's own short, long or year-month date, in the
// era calendar, or its time without seconds. 0 uses the given picture.
namespace DateFlags {
inline constexpr uint32_t kShortDate = 0x1;
inline constexpr uint32_t kLongDate = 0x2;
inline constexpr uint32_t kAlternateCalendar = 0x4;
inline constexpr uint32_t kYearMonth = 0x8;
inline constexpr uint32_t kNoSeconds = 0x2;  // time flags
}  // namespace DateFlags

// The locale's value of an item, empty when it has none.
std::u16string LocaleInfo(uint32_t localeId, uint32_t item);

// Formats a date (time) picture: d..dddd, M..MMMM, y, yy, yyyy, g/gg, and
// h, hh, H, HH, m, mm, s, ss, t, tt; text in single quotes ('' is one
// quote) and every other character stand for themselves. With flags other
// than 0 the locale's own format chosen by them is used in place of the
// picture. Empty when the flags name no format the locale has.
std::u16string FormatDate(uint32_t localeId, uint32_t flags, const LocalDateTime& when,
                          const std::u16string& picture);
std::u16string FormatTime(uint32_t localeId, uint32_t flags, const LocalDateTime& when,
                          const std::u16string& picture);

// What a date index asks of the formatters, built from the locale's items.
struct DateTimePatterns {
  bool hasDate = false, hasTime = false;
  std::u16string date, time;
  uint32_t dateFlags = 0, timeFlags = 0;
};
struct DateLocaleItems {
  std::u16string dateSeparator, timeSeparator, shortDate, longDate, timeFormat;
  std::u16string todayAbbreviated;  // the abbreviated name of today's weekday
};
DateTimePatterns BuildDateTimePatterns(int32_t index, bool japanese, bool english,
                                       const DateLocaleItems& items);
// The short date rebuilt from the locale's short date and date separator
// (the pattern of index 2 outside English and Japanese).
std::u16string RebuildShortDate(const std::u16string& shortDate, const std::u16string& separator);

// The current local date and/or time in date format 0..12 for a Windows
// language id (0: the thread's locale); empty for any other index
// (Shape::SetDateTimeText).
std::u16string SetDateTimeText(int32_t index, uint32_t localeId);
// A locale information item (separators, date and time formats, day and
// month names); empty when the locale has none (Shape::CreateLocaleInfoString).
std::u16string CreateLocaleInfoString(uint32_t localeId, uint32_t item);

// The text a field stands for in a text box: its own text, the slide
// number for a slide-number field, else the date of its format byte in the
// language at its position (the default language without one).
std::u16string FieldText(const DateTimeInfo& field, const TextBox& box, int32_t slideNumber,
                         uint16_t defaultLanguage);

// A copy of the box whose fields are replaced by their texts, each at its
// position moved by the growth before it; the character, paragraph and
// language runs over a replaced character grow with it. Null when the box
// has no fields.
std::unique_ptr<TextBox> SubstituteFields(const TextBox& box, int32_t slideNumber, uint16_t defaultLanguage);
