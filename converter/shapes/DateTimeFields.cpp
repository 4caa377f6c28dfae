// Date and time fields: locale table, picture formatter, era calendar and
// the field substitution of static text. See DateTimeFields.h.
#include "converter/shapes/DateTimeFields.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "converter/base/WException.h"
#include "converter/reader/DocumentRecords.h"
#include "converter/reader/HashTable.h"
#include "converter/reader/Shape.h"
#include "converter/reader/TextModel.h"

namespace {

// One language's date and time wording. The picture fields use the letters that Format reads; text
// in single quotes is literal. The day arrays start at Sunday so that LocalDateTime's weekday
// indexes them directly, while LocaleInfo's day items start at Monday and have to be shifted.
struct LocaleData {
  uint16_t id;
  const char16_t* dateSeparator;
  const char16_t* timeSeparator;
  const char16_t* shortDate;
  const char16_t* longDate;
  const char16_t* yearMonth;
  const char16_t* timeFormat;
  const char16_t* am;
  const char16_t* pm;
  std::array<const char16_t*, 7> days;  // Sunday first
  std::array<const char16_t*, 7> abbreviatedDays;
  std::array<const char16_t*, 12> months;
  std::array<const char16_t*, 12> abbreviatedMonths;
  // The era calendar's formats; null where the locale has none.
  const char16_t* eraShortDate;
  const char16_t* eraLongDate;
  const char16_t* eraYearMonth;
};

constexpr std::array<const char16_t*, 12> kEnglishMonths = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};
constexpr std::array<const char16_t*, 12> kEnglishShortMonths = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<const char16_t*, 7> kEnglishDays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                         u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<const char16_t*, 7> kEnglishShortDays = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                              u"Thu", u"Fri", u"Sat"};
constexpr std::array<const char16_t*, 12> kJapaneseMonths = {
    u"1月", u"2月", u"3月", u"4月", u"5月", u"6月", u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};

// The first entry is the fallback of every language the table lacks.
const LocaleData kLocales[] = {
    {0x0409, u"/", u":", u"M/d/yyyy", u"dddd, MMMM d, yyyy", u"MMMM yyyy", u"h:mm:ss tt", u"AM", u"PM",
     kEnglishDays, kEnglishShortDays, kEnglishMonths, kEnglishShortMonths, nullptr, nullptr, nullptr},
    {0x0809, u"/", u":", u"dd/MM/yyyy", u"dd MMMM yyyy", u"MMMM yyyy", u"HH:mm:ss", u"AM", u"PM",
     kEnglishDays, kEnglishShortDays, kEnglishMonths, kEnglishShortMonths, nullptr, nullptr, nullptr},
    {0x0407,
     u".",
     u":",
     u"dd.MM.yyyy",
     u"dddd, d. MMMM yyyy",
     u"MMMM yyyy",
     u"HH:mm:ss",
     u"AM",
     u"PM",
     {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"},
     {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"},
     {u"Januar", u"Februar", u"März", u"April", u"Mai", u"Juni", u"Juli", u"August", u"September", u"Oktober",
      u"November", u"Dezember"},
     {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun", u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"},
     nullptr,
     nullptr,
     nullptr},
    {0x040C,
     u"/",
     u":",
     u"dd/MM/yyyy",
     u"dddd d MMMM yyyy",
     u"MMMM yyyy",
     u"HH:mm:ss",
     u"AM",
     u"PM",
     {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"},
     {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."},
     {u"janvier", u"février", u"mars", u"avril", u"mai", u"juin", u"juillet", u"août", u"septembre",
      u"octobre", u"novembre", u"décembre"},
     {u"janv.", u"févr.", u"mars", u"avr.", u"mai", u"juin", u"juil.", u"août", u"sept.", u"oct.", u"nov.",
      u"déc."},
     nullptr,
     nullptr,
     nullptr},
    {0x0411,
     u"/",
     u":",
     u"yyyy/MM/dd",
     u"yyyy'年'M'月'd'日'",
     u"yyyy'年'M'月'",
     u"H:mm:ss",
     u"午前",
     u"午後",
     {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"},
     {u"日", u"月", u"火", u"水", u"木", u"金", u"土"},
     kJapaneseMonths,
     kJapaneseMonths,
     u"gg y/M/d",
     u"gg y'年'M'月'd'日'",
     u"gg y'年'M'月'"},
};

// Looks for the exact id first, then for the same primary language (the low ten bits), then takes
// the first entry. 0x0C07 has no entry, but 0x0C07 & 0x3FF is 7, as for 0x0407, so it gets the
// German one. Table order matters in the second pass: an unlisted English id such as 0x0C09 gets
// 0x0409 because that entry stands before 0x0809.
const LocaleData& FindLocale(uint32_t id) {
  for (const LocaleData& l : kLocales)
    if (l.id == id) return l;
  for (const LocaleData& l : kLocales)
    if ((l.id & 0x3FF) == (id & 0x3FF)) return l;
  return kLocales[0];
}

// The Japanese eras from their first day; a date before the first is
// shown in the Gregorian calendar.
struct Era {
  int32_t year, month, day;
  const char16_t* name;
};
// Must stay in ascending order of start date, because EraOf keeps the last entry that matches.
constexpr Era kEras[] = {{1868, 10, 23, u"明治"},
                         {1912, 7, 30, u"大正"},
                         {1926, 12, 25, u"昭和"},
                         {1989, 1, 8, u"平成"},
                         {2019, 5, 1, u"令和"}};

// Packs each date into one number, year * 10000 + month * 100 + day, so that a plain comparison
// orders dates. 30 April 2019 gives 20190430, below 20190501, so the entry from 1989 is still the
// one found. Returns null before 23 October 1868; callers must handle that.
const Era* EraOf(const LocalDateTime& t) {
  const int64_t key = int64_t(t.year) * 10000 + t.month * 100 + t.day;
  const Era* found = nullptr;
  for (const Era& e : kEras)
    if (key >= int64_t(e.year) * 10000 + e.month * 100 + e.day) found = &e;
  return found;
}

// Pads with zeros to at least `width` digits and never cuts: 7 gives "07" at width 2 and "7" at
// width 0, while 2024 at width 2 stays "2024".
std::u16string Number(int64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(n));
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Length of the run of equal characters starting at `at`, which must be inside the string. The
// result is at least 1, so a caller that advances by it makes progress.
size_t RunLength(const std::u16string& p, size_t at) {
  size_t n = 1;
  while (at + n < p.size() && p[at + n] == p[at]) ++n;
  return n;
}

// One picture into text. `era` shows years in the era calendar.
std::u16string Format(const LocaleData& l, const LocalDateTime& t, const std::u16string& p, bool era,
                      bool noSeconds) {
  std::u16string out;
  const Era* e = era ? EraOf(t) : nullptr;
  // These two only guard the name arrays: an out-of-range month or weekday borrows the first name,
  // while a numeric field still prints the value as given.
  const int32_t month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  const int32_t weekday = t.weekday >= 0 && t.weekday <= 6 ? t.weekday : 0;
  // The 12-hour clock has no zero: hours 0 and 12 both show as 12, and 13 shows as 1.
  const int32_t hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  size_t pendingLiteral = 0;  // where text since the last field began
  for (size_t i = 0; i < p.size();) {
    const char16_t c = p[i];
    // Quoted text is copied literally, so letters such as d or M can appear in it. Two quotes in a
    // row inside it stand for one quote character, and a quote that is never closed runs to the
    // end of the picture.
    if (c == u'\'') {
      ++i;
      while (i < p.size()) {
        if (p[i] == u'\'') {
          if (i + 1 < p.size() && p[i + 1] == u'\'') {
            out += u'\'', i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += p[i++];
      }
      // Leaves pendingLiteral alone, so quoted text in front of a dropped seconds field is removed
      // along with it.
      continue;
    }
    const size_t n = RunLength(p, i);
    // The run length picks the form of a field. For d and M, one letter is the bare number, two
    // pad it to two digits, three give the short name and four or more the full name.
    switch (c) {
      case u'd':
        out += n == 1   ? Number(t.day, 0)
               : n == 2 ? Number(t.day, 2)
               : n == 3 ? std::u16string(l.abbreviatedDays[weekday])
                        : std::u16string(l.days[weekday]);
        break;
      case u'M':
        out += n == 1   ? Number(t.month, 0)
               : n == 2 ? Number(t.month, 2)
               : n == 3 ? std::u16string(l.abbreviatedMonths[month])
                        : std::u16string(l.months[month]);
        break;
      case u'y': {
        // Before the first era the era calendar keeps the whole year.
        const int64_t year = e ? int64_t(t.year) - e->year + 1 : t.year;
        if (era && !e) {
          out += Number(year, 0);
          break;
        }
        // Only Gregorian years are cut to two digits: 2005 gives "5" for y, "05" for yy and "2005"
        // for three or more letters. An era year is kept whole and merely padded for yy.
        out += n == 1   ? Number(e ? year : year % 100, 0)
               : n == 2 ? Number(e ? year : year % 100, 2)
                        : Number(year, 0);
        break;
      }
      case u'g':
        if (e) out += e->name;
        break;
      case u'h':
        out += Number(hour12, n == 1 ? 0 : 2);
        break;
      case u'H':
        out += Number(t.hour, n == 1 ? 0 : 2);
        break;
      case u'm':
        out += Number(t.minute, n == 1 ? 0 : 2);
        break;
      case u's':
        // Cuts the output back to the end of the previous field. For "h:mm:ss tt" at 15:04 the
        // text is "3:04:" when ss is reached; it shrinks to "3:04", and the rest of the picture
        // makes it "3:04 PM".
        if (noSeconds) {
          out.resize(pendingLiteral);  // the separator before the seconds goes too
          break;
        }
        out += Number(t.second, n == 1 ? 0 : 2);
        break;
      case u't': {
        const std::u16string mark = t.hour < 12 ? l.am : l.pm;
        out += n == 1 ? mark.substr(0, 1) : mark;
        break;
      }
      // Any other character stands for itself, quoted or not, which lets separators and Japanese
      // characters appear bare in pictures. The `continue` skips the update of pendingLiteral
      // below, so this character still counts as text since the last field.
      default:
        out += c, ++i;
        continue;
    }
    i += n;
    pendingLiteral = out.size();
  }
  return out;
}

// Guards fixedClock, which SetDateTimeFieldClock writes and CurrentLocalDateTime reads.
std::mutex clockMutex;
std::optional<LocalDateTime> fixedClock;

}  // namespace

// Pins the time that date fields show, so that output can be repeated; an empty optional goes back
// to the system clock.
void SetDateTimeFieldClock(std::optional<LocalDateTime> fixed) {
  std::lock_guard<std::mutex> lock(clockMutex);
  fixedClock = fixed;
}

// Returns the pinned time if there is one, copied out under the lock. Otherwise it converts the
// system time to local time, where tm counts years from 1900 and months from 0. tm_wday already
// has Sunday as 0, as the day arrays expect.
LocalDateTime CurrentLocalDateTime() {
  {
    std::lock_guard<std::mutex> lock(clockMutex);
    if (fixedClock) return *fixedClock;
  }
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                       tm.tm_hour,        tm.tm_min,     tm.tm_sec};
}

// Returns one string of the locale by item number; an unknown item gives an empty string. The day
// items run from Monday to Sunday, so the index is shifted by one and wrapped: 0x31 gives index 1,
// Monday, and 0x37 gives 7 % 7 = 0, Sunday.
std::u16string LocaleInfo(uint32_t localeId, uint32_t item) {
  const LocaleData& l = FindLocale(localeId);
  switch (item) {
    case LocaleItem::kDateSeparator:
      return l.dateSeparator;
    case LocaleItem::kTimeSeparator:
      return l.timeSeparator;
    case LocaleItem::kShortDate:
      return l.shortDate;
    case LocaleItem::kLongDate:
      return l.longDate;
    case LocaleItem::kTimeFormat:
      return l.timeFormat;
    default:
      break;
  }
  if (item >= 0x31 && item <= 0x37) return l.abbreviatedDays[(item - 0x31 + 1) % 7];  // Monday first
  if (item >= 0x2A && item <= 0x30) return l.days[(item - 0x2A + 1) % 7];
  if (item >= 0x38 && item <= 0x43) return l.months[item - 0x38];
  if (item >= 0x44 && item <= 0x4F) return l.abbreviatedMonths[item - 0x44];
  return {};
}

// With no flags the caller's picture is formatted. With flags the locale's own format is used
// instead and the picture is normally ignored; if several formats are asked for, year-month wins
// over long and long over short. Flags that name no format, and not the alternate calendar either,
// give an empty string.
std::u16string FormatDate(uint32_t localeId, uint32_t flags, const LocalDateTime& when,
                          const std::u16string& picture) {
  const LocaleData& l = FindLocale(localeId);
  if (flags == 0) return Format(l, when, picture, false, false);
  const bool era = flags & DateFlags::kAlternateCalendar;
  const char16_t* own = nullptr;
  if (flags & DateFlags::kYearMonth)
    own = era ? l.eraYearMonth : l.yearMonth;
  else if (flags & DateFlags::kLongDate)
    own = era ? l.eraLongDate : l.longDate;
  else if (flags & DateFlags::kShortDate)
    own = era ? l.eraShortDate : l.shortDate;
  // A locale without an era calendar shows its Gregorian format.
  if (!own && era) return FormatDate(localeId, flags & ~DateFlags::kAlternateCalendar, when, picture);
  return own ? Format(l, when, own, era, false) : std::u16string();
}

// Unlike FormatDate, this uses the picture whatever the flags are; of the flags, only kNoSeconds
// has an effect.
std::u16string FormatTime(uint32_t localeId, uint32_t flags, const LocalDateTime& when,
                          const std::u16string& picture) {
  const LocaleData& l = FindLocale(localeId);
  return Format(l, when, picture, false, flags & DateFlags::kNoSeconds);
}

// Derives a second short date from the locale's: the fields keep their order, but the year length
// and the separator change. "dd.MM.yyyy" with "." has four y, which become "yy", and the separator
// becomes "/", giving "dd/MM/yy".
std::u16string RebuildShortDate(const std::u16string& shortDate, const std::u16string& separator) {
  const char16_t letters[3] = {u'y', u'M', u'd'};
  // The start value 65535 marks a letter that was not found and sorts it behind the ones that
  // were.
  size_t count[3] = {0, 0, 0}, first[3] = {65535, 65535, 65535};
  for (size_t i = 0; i < shortDate.size(); ++i)
    for (int k = 0; k < 3; ++k)
      if (shortDate[i] == letters[k]) {
        if (count[k]++ == 0) first[k] = i;
      }
  std::u16string part[3];
  // The year length is swapped: one or two letters become four, three or more become two. Months
  // and days keep their length, up to five letters.
  if (count[0] == 1 || count[0] == 2) part[0] = u"yyyy";
  if (count[0] >= 3) part[0] = u"yy";
  part[1].assign(std::min<size_t>(count[1], 5), u'M');
  part[2].assign(std::min<size_t>(count[2], 5), u'd');
  int order[3] = {0, 1, 2};
  // A stable order by first position; a letter that is missing comes last.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b + 1 < 3 - a; ++b)
      if (first[order[b]] > first[order[b + 1]]) std::swap(order[b], order[b + 1]);
  std::u16string sep;
  // A slash turns into a dot and any other separator into a slash; an empty separator leaves the
  // fields unseparated.
  if (!separator.empty()) sep = separator[0] == u'/' ? u"." : u"/";
  std::u16string r = part[order[0]];
  if (!part[order[0]].empty()) r += sep;
  r += part[order[1]];
  if (!part[order[1]].empty()) r += sep;
  r += part[order[2]];
  return r;
}

// Maps a format index from 0 to 12 to the pictures and flags that SetDateTimeText passes to
// FormatDate and FormatTime. Japanese has a list of its own; all other languages share the second
// one. Another index sets neither a date nor a time.
DateTimePatterns BuildDateTimePatterns(int32_t index, bool japanese, bool english,
                                       const DateLocaleItems& it) {
  DateTimePatterns p;
  const char16_t c = it.timeSeparator.size() == 1 ? it.timeSeparator[0] : u':';
  const std::u16string cs(1, c);
  // w is the long date with the weekday and n the one without. "dddd, MMMM d, yyyy" is already w,
  // and the first field letter after the four d starts n, "MMMM d, yyyy". "dd MMMM yyyy" is
  // already n, and w becomes "dddd, dd MMMM yyyy". The Japanese list uses neither.
  std::u16string w, n;
  if (!japanese) {
    if (it.longDate.rfind(u"dddd", 0) == 0) {
      w = it.longDate;
      const size_t at = it.longDate.size() > 4 ? it.longDate.find_first_of(u"dMy", 4) : std::u16string::npos;
      if (at != std::u16string::npos) n = it.longDate.substr(at);
    } else {
      w = u"dddd, " + it.longDate;
      n = it.longDate;
    }
  }
  // An entry with non-zero flags can leave its pattern empty, because FormatDate then takes the
  // locale's own format.
  auto date = [&](std::u16string pattern, uint32_t flags = 0) {
    p.hasDate = true, p.date = std::move(pattern), p.dateFlags = flags;
  };
  auto time = [&](std::u16string pattern, uint32_t flags = 0) {
    p.hasTime = true, p.time = std::move(pattern), p.timeFlags = flags;
  };
  // The characters for hour and minute need no quotes, as Format copies what it does not know:
  // 9:05 becomes "9時05分".
  const std::u16string jaHourMinute = u"H時mm分";
  if (japanese) {
    switch (index) {
      case 0:
        date(u"yyyy'/'M'/'d");
        break;
      case 1:
        // The weekday name goes into the picture as plain text, which works because the Japanese
        // names contain no picture letters. On Wednesday, 1 May 2024 the result is "2024年5月1日(水)".
        date(it.longDate + u"(" + it.todayAbbreviated + u")");
        break;
      case 2:
        date({}, 6);
        break;
      case 3:
        date(it.longDate);
        break;
      case 4:
        date(u"yyyy'/'MM'/'dd");
        break;
      case 5:
        date({}, 12);
        break;
      case 6:
        date({}, 5);
        break;
      case 7:
        date(u"yy'/'M'/'d"), time(jaHourMinute);
        break;
      case 8:
        date(u"yy'/'M'/'d"), time(jaHourMinute + u"ss秒");
        break;
      case 9:
        time(u"HH" + cs + u"mm");
        break;
      case 10:
        time(u"HH" + cs + u"mm" + cs + u"ss");
        break;
      case 11:
        time(jaHourMinute);
        break;
      case 12:
        time(jaHourMinute + u"ss秒");
        break;
      default:
        break;
    }
    return p;
  }
  switch (index) {
    case 0:
      date({}, 1);
      break;
    case 1:
      date(w);
      break;
    case 2:
      // English has a fixed picture here; the other languages get their own short date in altered
      // form.
      date(english ? u"d' 'MMMM' 'yyyy" : RebuildShortDate(it.shortDate, it.dateSeparator));
      break;
    case 3:
      date(n);
      break;
    case 4:
      date(u"d'-'MMM'-'yy");
      break;
    case 5:
      date(u"MMMM' 'yy");
      break;
    case 6:
      date(u"MMM'-'yy");
      break;
    case 7:
      // Differs from the next entry only in the time flags; both use the locale's time format.
      date({}, 1), time(it.timeFormat, 2);
      break;
    case 8:
      date({}, 1), time(it.timeFormat);
      break;
    case 9:
      time(u"H" + cs + u"mm");
      break;
    case 10:
      time(u"H" + cs + u"mm" + cs + u"ss");
      break;
    case 11:
      time(u"h" + cs + u"mm' 'tt");
      break;
    case 12:
      time(u"h" + cs + u"mm" + cs + u"ss' 'tt");
      break;
    default:
      break;
  }
  return p;
}

std::u16string CreateLocaleInfoString(uint32_t localeId, uint32_t item) {
  return Guarded("Shape::CreateLocaleInfoString", [&] { return LocaleInfo(localeId, item); });
}

// Text of format `index` for the current moment. An index outside 0 to 12 gives an empty string,
// and locale 0 means 0x0409.
std::u16string SetDateTimeText(int32_t index, uint32_t localeId) {
  return Guarded("Shape::SetDateTimeText", [&] {
    if (index < 0 || index > 12) return std::u16string();
    const uint32_t l = localeId != 0 ? localeId : 0x0409;
    const bool japanese = (l & 0x3FF) == 0x11, english = (l & 0x3FF) == 0x09;
    // Read once, so that the date and the time in one text belong to the same moment.
    const LocalDateTime now = CurrentLocalDateTime();
    DateLocaleItems items;
    items.dateSeparator = CreateLocaleInfoString(l, LocaleItem::kDateSeparator);
    items.timeSeparator = CreateLocaleInfoString(l, LocaleItem::kTimeSeparator);
    items.shortDate = CreateLocaleInfoString(l, LocaleItem::kShortDate);
    items.longDate = CreateLocaleInfoString(l, LocaleItem::kLongDate);
    items.timeFormat = CreateLocaleInfoString(l, LocaleItem::kTimeFormat);
    const int32_t weekday = now.weekday >= 0 && now.weekday <= 6 ? now.weekday : 0;
    // Converts Sunday-first to the Monday-first item numbers: Sunday, 0, gives 6 and item 0x37;
    // Wednesday, 3, gives 2 and item 0x33.
    if (japanese) items.todayAbbreviated = CreateLocaleInfoString(l, 0x31 + uint32_t((weekday + 6) % 7));
    const DateTimePatterns p = BuildDateTimePatterns(index, japanese, english, items);
    std::u16string out;
    if (p.hasDate) out += FormatDate(l, p.dateFlags, now, p.date);
    if (p.hasDate && p.hasTime) out += u' ';
    if (p.hasTime) out += FormatTime(l, p.timeFlags, now, p.time);
    return out;
  });
}

// Chooses what stands in for a field's marker: text stored with the field comes first, then the
// slide number, then a date or time. `box` must be the unchanged text, since field.position is
// looked up in its language runs.
std::u16string FieldText(const DateTimeInfo& field, const TextBox& box, int32_t slideNumber,
                         uint16_t defaultLanguage) {
  if (!field.GetText().empty()) return field.GetText();
  // These three values together mark a slide number field; a number of 0 or less shows nothing.
  if (field.format == 0xFF && field.second == 0xFF && field.value == 0xFFFE)
    return slideNumber > 0 ? Number(slideNumber, 0) : std::u16string();
  uint16_t language = defaultLanguage;
  // The language of the run over the marker wins over the default, unless there is no such run or
  // it states no language.
  if (const SpecialTextInfo* info = box.GetSpecialInfo())
    if (const SpecialTextInfoElement* run = info->GetSpecialTextInfoElement(field.position))
      if (run->GetLanguage() != SpecialTextInfoElement::kNoLanguage) language = run->GetLanguage();
  return SetDateTimeText(field.format, language);
}

namespace {

// Counts of one run list and a cursor that finds the run over a position;
// fields come in text order, so the cursor mostly moves forward.
class RunCounts {
public:
  // Add every run before the first Grow, including empty and null ones as 0, so that an index here
  // matches the place in the source list. A negative count becomes 0, which keeps the start
  // positions from running backwards.
  void Add(int64_t count) { counts_.push_back(count < 0 ? 0 : count); }
  // Adds `by` to the run that covers `position`, in coordinates that include all earlier growth.
  // With runs of 5 and 3, Grow(5, 3) moves to the second run, which starts at 5, and makes it 6.
  // Empty runs are stepped over, a position beyond the last run changes nothing, and a count does
  // not fall below 0.
  void Grow(int64_t position, int64_t by) {
    if (counts_.empty()) return;
    while (cursor_ > 0 && position < start_) start_ -= counts_[--cursor_];
    while (cursor_ < counts_.size() && position >= start_ + counts_[cursor_]) start_ += counts_[cursor_++];
    if (cursor_ < counts_.size() && position >= start_)
      counts_[cursor_] = std::max<int64_t>(0, counts_[cursor_] + by);
  }
  int64_t operator[](size_t i) const { return counts_[i]; }

private:
  std::vector<int64_t> counts_;
  size_t cursor_ = 0;
  // The sum of the counts before cursor_. It stays valid after a change because Grow alters only
  // the run at the cursor, never one before it.
  int64_t start_ = 0;
};

}  // namespace

// Returns a copy of the box with each field's one-character marker replaced by its text and the
// run lengths adjusted to match, or null if the box has no fields. The fields must be in text
// order, because `growth` shifts each position by the changes made before it.
std::unique_ptr<TextBox> SubstituteFields(const TextBox& box, int32_t slideNumber, uint16_t defaultLanguage) {
  const List* fields = box.GetDateTimeInfos();
  if (!fields || fields->IsEmpty()) return nullptr;
  auto copy = std::make_unique<TextBox>(box);
  SpecialTextStyle* style = copy->GetStyle();
  RunCounts chars, paras, languages;
  if (style) {
    // A null run is counted as 0 rather than skipped, to keep the indexes in step with the
    // write-back below.
    for (const CharRun* r : style->CharRuns().Items<CharRun>()) chars.Add(r ? r->aCharNumber : 0);
    for (const ParaRun* r : style->ParaRuns().Items<ParaRun>()) paras.Add(r ? int64_t(r->aCharNumber) : 0);
  }
  if (const SpecialTextInfo* info = box.GetSpecialInfo())
    for (const SpecialTextInfoElement* e : info->Elements().Items<SpecialTextInfoElement>())
      languages.Add(e ? e->GetCount() : 0);

  std::u16string text = box.GetText();
  int64_t growth = 0;
  for (const DateTimeInfo* field : fields->Items<DateTimeInfo>()) {
    if (!field) continue;
    const std::u16string value = FieldText(*field, box, slideNumber, defaultLanguage);
    // In "on * at *" the markers are at 3 and 8. If the first becomes "5/1/2024", eight characters
    // long, growth is 7 and the second is found at 15.
    const int64_t at = int64_t(field->position) + growth;
    // The original position is tested as well, because growth could lift a negative one into the
    // text and overwrite an ordinary character.
    if (field->position < 0 || at < 0 || at >= int64_t(text.size())) continue;  // a marker outside the text
    text.replace(size_t(at), 1, value);
    // The marker itself is one character, so an empty value shrinks the text and its runs by one.
    const int64_t by = int64_t(value.size()) - 1;
    // All three run lists cover the same text. The inserted text takes on the character format,
    // paragraph and language of the marker it replaces.
    chars.Grow(at, by), paras.Grow(at, by), languages.Grow(at, by);
    growth += by;
  }
  copy->SetText(std::move(text));

  // Only the upper end needs a limit, as RunCounts holds no negative counts.
  auto clamp32 = [](int64_t v) { return int32_t(std::min<int64_t>(v, INT32_MAX)); };
  if (style) {
    size_t i = 0;
    for (CharRun* r : style->CharRuns().Items<CharRun>())
      if (size_t k = i++; r) r->aCharNumber = clamp32(chars[k]);
    i = 0;
    for (ParaRun* r : style->ParaRuns().Items<ParaRun>())
      if (size_t k = i++; r) r->aCharNumber = uint32_t(clamp32(paras[k]));
  }
  // The language runs are built anew with their grown counts. A null element is left out of the
  // new list, but k still advances past its count.
  if (const SpecialTextInfo* info = box.GetSpecialInfo()) {
    auto grown = std::make_unique<SpecialTextInfo>();
    size_t i = 0;
    for (const SpecialTextInfoElement* e : info->Elements().Items<SpecialTextInfoElement>()) {
      const size_t k = i++;
      if (e)
        grown->Elements().Add(
            std::make_unique<SpecialTextInfoElement>(clamp32(languages[k]), e->GetLanguage()));
    }
    copy->SetSpecialInfo(std::move(grown));
  }
  return copy;
}
