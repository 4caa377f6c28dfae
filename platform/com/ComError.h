// Result codes of automation calls (the numbers Windows gives them) and the
// exception that carries a failed call's code and description.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::com {

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = int32_t(0x80004001u);
constexpr HRESULT E_NOINTERFACE = int32_t(0x80004002u);
constexpr HRESULT E_POINTER = int32_t(0x80004003u);
constexpr HRESULT E_FAIL = int32_t(0x80004005u);
constexpr HRESULT E_ABORT = int32_t(0x80004004u);
constexpr HRESULT E_ACCESSDENIED = int32_t(0x80070005u);
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = int32_t(0x80020003u);
constexpr HRESULT DISP_E_TYPEMISMATCH = int32_t(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = int32_t(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = int32_t(0x80020009u);
constexpr HRESULT DISP_E_BADINDEX = int32_t(0x8002000Bu);
constexpr HRESULT DISP_E_BADPARAMCOUNT = int32_t(0x8002000Eu);
constexpr HRESULT CONNECT_E_NOCONNECTION = int32_t(0x80040200u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = int32_t(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = int32_t(0x80040154u);
constexpr HRESULT CO_E_DLLNOTFOUND = int32_t(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = int32_t(0x800401F9u);

inline bool Succeeded(HRESULT hr) { return hr >= 0; }
inline bool Failed(HRESULT hr) { return hr < 0; }

// What a failed call says about itself.
struct ErrorInfo {
  std::u16string source;
  std::u16string description;
};

// A failed automation call: its code and description. Objects throw it from
// their members; Dispatch::Invoke turns it back into the code.
class ComError : public std::runtime_error {
public:
  ComError(HRESULT hr, std::u16string description);
  HRESULT Code() const { return hr_; }
  const std::u16string& Description() const { return description_; }

private:
  HRESULT hr_;
  std::u16string description_;
};

// "0x80004005" for a code.
std::string HResultText(HRESULT hr);

}  // namespace platform::com
