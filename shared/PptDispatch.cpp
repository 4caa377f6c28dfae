/*
 * Makes late-bound Automation calls and turns their results into C++ values. InvokeWithFormat
 * gathers variadic arguments under the control of a format text, looks the member up by name,
 * invokes it and copies referenced values back; FlashWrapper's calls all go through it, while
 * InvokeByName takes arguments that are already variants. Date variants become text through a
 * calendar conversion of their day number. A presentation is saved with the save lock held, and
 * that lock is reached through a handler kept in a file-level pointer or, without one, through an
 * export looked up by name.
 */
#include "shared/PptDispatch.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>
#include <cstdio>
#include <string>

#include "shared/Settings.h"

using namespace platform::com;

// Passes no ErrorInfo on, so a failure leaves no description behind; InvokeWithFormat can deliver
// one.
bool InvokeByName(CallKind kind, Variant* result, const DispatchPtr& object, const std::u16string& name,
                  Args args) {
  if (!object) return false;
  return Succeeded(InvokeName(object, name, kind, std::move(args), result, nullptr));
}

namespace {

// Days since 1 March of year 0 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // The argument counts from 1 January 1970. Adding 719468 moves the origin to 1 March of year 0,
  // which makes the leap day the last day of a counted year.
  z += 719468;
  // An era is 400 years, 146097 days. Integer division truncates towards zero, so negative values
  // are shifted first to round down: -1 gives era -1 and day 146096 within it.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are numbered from March = 0 here; day 0 of such a year gives mp 0, hence month 3 and
  // day 1.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil year.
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
  // The range test above comes first because converting a NaN or a huge double to an integer is
  // undefined. Day 39511 becomes 13942 here, which CivilFromDays turns into 4 March 2008.
  int64_t days = int64_t(std::floor(oleDate)) - 25569;  // days since 1 January 1970
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  // Adding 7 keeps the remainder non-negative for days before 1970. For 13942 the remainder is 5,
  // and (5 + 7 + 4) % 7 = 2 picks Tuesday.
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

namespace {
void (*g_saveLockHandler)(int) = nullptr;
}  // namespace

void SetSaveLockHandler(void (*handler)(int)) { g_saveLockHandler = handler; }

void LockSaveEvents(int lock) {
  using LockFn = void (*)(int);
  // Returning here keeps one request from reaching both the handler and the export, which would
  // count it twice.
  if (g_saveLockHandler) return g_saveLockHandler(lock);
  if (auto fn = reinterpret_cast<LockFn>(GetBinProcAddress(u"QvHub.dll", "Addin_LockSaveEvents"))) fn(lock);
}

bool SavePresentationLocked(const DispatchPtr& presentation, ErrorInfo* error) {
  LockSaveEvents(1);
  HRESULT hr = InvokeId(presentation, 2035, CallKind::Method, {}, nullptr, error);
  // Runs whatever hr holds, so a failed save gives the lock back too. An early return added
  // between the two lock calls would leave it taken.
  LockSaveEvents(0);
  return Succeeded(hr);
}

HRESULT InvokeWithFormat(const DispatchPtr& object, CallKind kind, Variant* result, ErrorInfo* error,
                         unsigned* argError, const std::u16string& name, const char* format, ...) {
  if (argError) *argError = 0;
  if (!object) return E_INVALIDARG;
  Args args;
  // Pairs an argument's index with the caller's variant. An index stays valid when args grows and
  // reallocates; a pointer into args would not.
  std::vector<std::pair<size_t, Variant*>> byRef;
  va_list list;
  va_start(list, format);
  for (const char* f = format ? format : ""; *f; ++f) {
    bool ref = *f == '&';
    if (ref) ++f;
    // strchr also finds the terminating zero, hence the separate test for the end: a trailing "&"
    // stops the format. "s" is not in this list, so "&s" stops it as well.
    if (ref) {
      // By reference: the value travels in the list and comes back.
      if (!std::strchr("bcdeiIrRsvDU", *f) || !*f) break;
      Variant* v = va_arg(list, Variant*);
      if (*f == 'b' && v) *v = Variant::Bool(false);
      byRef.emplace_back(args.size(), v);
      args.push_back(v ? *v : Variant());
      continue;
    }
    // A handled letter must end in continue, which moves on to the next one. Leaving the switch by
    // break reaches the break below it and ends the whole format.
    switch (*f) {
      case 'b':
        args.push_back(Variant::Bool(va_arg(list, int) != 0));
        continue;
      case 'c':
        // 12500 arrives as 1.25, passed as a plain double rather than a currency variant.
        args.push_back(Variant::R8(double(va_arg(list, int64_t)) / 10000.0));
        continue;
      case 'd':
        args.push_back(Variant::Date(va_arg(list, double)));
        continue;
      case 'e':
        args.push_back(Variant::Error(HRESULT(va_arg(list, int32_t))));
        continue;
      case 'i':
        // Keeps the low 16 bits as a signed number: 40000 becomes -25536.
        args.push_back(Variant::I2(int16_t(va_arg(list, int) & 0xFFFF)));
        continue;
      case 'I':
        args.push_back(Variant::I4(va_arg(list, int32_t)));
        continue;
      case 'r':
        // A float passed through "..." is promoted to double, so it has to be read as a double and
        // narrowed afterwards.
        args.push_back(Variant::R4(float(va_arg(list, double))));
        continue;
      case 'R':
        args.push_back(Variant::R8(va_arg(list, double)));
        continue;
      case 's': {
        const char16_t* s = va_arg(list, const char16_t*);
        // A null pointer is passed as empty text.
        args.push_back(Variant::Text(s ? std::u16string(s) : std::u16string()));
        continue;
      }
      case 'v': {
        const Variant* v = va_arg(list, const Variant*);
        args.push_back(v ? *v : Variant());
        continue;
      }
      case 'D':
      case 'U': {
        const DispatchPtr* p = va_arg(list, const DispatchPtr*);
        args.push_back(Variant::Object(p ? *p : nullptr));
        continue;
      }
      default:
        break;
    }
    break;  // the first character that is not a letter of the list ends the format
  }
  va_end(list);
  if (kind == CallKind::PropertyPut && args.empty()) return E_INVALIDARG;
  DISPID id = 0;
  HRESULT hr = object->GetIDOfName(name, id);
  if (Failed(hr)) return hr;
  Variant local;
  // The local variant receives the result when the caller wants none.
  hr = object->Invoke(id, kind, args, result ? result : &local, error);
  // Runs after a failed call too. An unknown name has already returned above, so there the
  // referenced variants keep their values, except a "&b" one, which was set to false while the
  // format was read.
  for (const auto& [at, v] : byRef)
    if (v && at < args.size()) *v = args[at];
  return hr;
}

// After Detach the object is null and InvokeWithFormat answers E_INVALIDARG, so this gives empty
// text and the setters give false.
std::u16string FlashWrapper::GetMovie() {
  Variant v;
  if (Failed(InvokeWithFormat(object_, CallKind::PropertyGet, &v, nullptr, nullptr, u"Movie", "")) ||
      v.Type() != VarType::Bstr)
    return u"";
  return v.TextValue();
}

// The "s" letter reads a zero-terminated pointer, so a url would be cut at an embedded zero
// character.
bool FlashWrapper::SetMovie(const std::u16string& url) {
  return Succeeded(InvokeWithFormat(object_, CallKind::PropertyPut, nullptr, nullptr, nullptr, u"Movie", "s",
                                    url.c_str()));
}

bool FlashWrapper::SetEmbedMovie(bool embed) {
  // The cast matches the int that "b" reads from the variadic list.
  return Succeeded(InvokeWithFormat(object_, CallKind::PropertyPut, nullptr, nullptr, nullptr, u"EmbedMovie",
                                    "b", int(embed)));
}

bool FlashWrapper::SetScaleMode(int32_t mode) {
  return Succeeded(
      InvokeWithFormat(object_, CallKind::PropertyPut, nullptr, nullptr, nullptr, u"ScaleMode", "I", mode));
}

bool FlashWrapper::TGotoLabel(const std::u16string& target, const std::u16string& label) {
  return Succeeded(InvokeWithFormat(object_, CallKind::Method, nullptr, nullptr, nullptr, u"TGotoLabel", "ss",
                                    target.c_str(), label.c_str()));
}
