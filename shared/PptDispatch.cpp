#include "shared/PptDispatch.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "shared/Settings.h"

using namespace platform::com;

bool InvokeByName(CallKind kind, Variant* result, const DispatchPtr& object, const std::u16string& name,
                  Args args) {
  if (!object) return false;
  return Succeeded(InvokeName(object, name, kind, std::move(args), result, nullptr));
}

namespace {

// Days since 1 March of year 0 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

std::u16string DateText(double oleDate) {
  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
  // Automation dates count days from 30 December 1899; the range keeps the
  // year within four digits.
  if (!std::isfinite(oleDate) || oleDate < -657434 || oleDate > 2958465) return u"";
  int64_t days = int64_t(std::floor(oleDate)) - 25569;  // days since 1 January 1970
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  int weekday = int(((days % 7) + 7 + 4) % 7);  // 1 January 1970 was a Thursday
  char b[64];
  std::snprintf(b, sizeof b, "%s, %s %02u, %04lld", kDays[weekday], kMonths[m - 1], d,
                static_cast<long long>(y));
  std::string s = b;
  return std::u16string(s.begin(), s.end());
}

}  // namespace

std::u16string VariantToText(const Variant& value) {
  switch (value.Type()) {
    case VarType::I4: {
      std::string s = std::to_string(value.LongValue());
      return std::u16string(s.begin(), s.end());
    }
    case VarType::Date:
      return DateText(value.DoubleValue());
    case VarType::Bstr:
      return value.TextValue();
    default:
      return u"";
  }
}

void LockSaveEvents(int lock) {
  using LockFn = void (*)(int);
  if (auto fn = reinterpret_cast<LockFn>(GetBinProcAddress(u"QvHub.dll", "Addin_LockSaveEvents"))) fn(lock);
}

bool SavePresentationLocked(const DispatchPtr& presentation, ErrorInfo* error) {
  LockSaveEvents(1);
  HRESULT hr = InvokeId(presentation, 2035, CallKind::Method, {}, nullptr, error);
  LockSaveEvents(0);
  return Succeeded(hr);
}
