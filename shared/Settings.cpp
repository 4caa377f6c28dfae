/*
 * Converts between typed registry values and text, numbers or booleans, and loads shared libraries
 * from the installation's bin folder. The named setting helpers go through the product functions,
 * which put the settings root before the subkey and end in ReadRegistryValue or
 * WriteRegistryValue, where stored types are converted. The 8-bit setting overloads convert to
 * wide text and call the wide ones. Install path, user name and company stay in one static cache
 * after their first read, and library loading uses that cached path, so a changed setting is seen
 * only after ResetSettingsCaches.
 */
#include "shared/Settings.h"

#include "shared/PathUtil.h"
#include "shared/StringUtil.h"
#include "shared/TextConversion.h"

#include <dlfcn.h>

#include <optional>

namespace reg = platform::registry;

namespace {

// An optional without a value means not read yet; one holding an empty text means the read gave
// nothing and is not repeated.
struct Cache {
  std::optional<std::u16string> installPath, userName, userCompany;
};

Cache& Caches() {
  static Cache cache;
  return cache;
}

std::u16string RootKey(const std::u16string& subkey) { return JoinWithBackslash(kSettingsRoot, subkey); }


// The number a text spells: decimal (signed or unsigned) or "0x" hex.
std::optional<uint32_t> ParseNumber(const std::u16string& text) {
  std::string s = WideToAnsi(text);
  if (s.empty()) return std::nullopt;
  // A bare "0x" is too short to count as hex and then fails because x is no decimal digit. The
  // minus sign goes with decimal only, so "-0x10" spells no number.
  bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  size_t i = hex ? 2 : (s[0] == '-' ? 1 : 0);
  if (i >= s.size()) return std::nullopt;
  uint64_t n = 0;
  for (; i < s.size(); ++i) {
    int d = s[i] >= '0' && s[i] <= '9'          ? s[i] - '0'
            : hex && s[i] >= 'a' && s[i] <= 'f' ? s[i] - 'a' + 10
            : hex && s[i] >= 'A' && s[i] <= 'F' ? s[i] - 'A' + 10
                                                : -1;
    if (d < 0) return std::nullopt;
    n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Tested after each digit, so n is at most 0xFFFFFFFF before the next multiplication and the
    // 64-bit sum cannot wrap, however long the text is.
    if (n > UINT32_MAX) return std::nullopt;
  }
  if (s[0] == '-') {
    // Negative numbers reach down to -2147483648 and are kept as two's complement: "-1" becomes
    // 0xFFFFFFFF, which ReadRegistryValue gives back as "-1".
    if (n > 0x80000000u) return std::nullopt;
    return static_cast<uint32_t>(-static_cast<int64_t>(n));
  }
  return static_cast<uint32_t>(n);
}

std::u16string FromAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Library file names map to the shared objects of the installation.
std::u16string LibraryFileName(const std::u16string& file) {
  std::u16string name = file;
  // The length test leaves a name that is just ".dll" unchanged; "codec.DLL" becomes "codec.so".
  if (name.size() > 4 && EqualsNoCase(name.substr(name.size() - 4), u".dll"))
    name = name.substr(0, name.size() - 4) + u".so";
  return name;
}

void* OpenLibrary(const std::u16string& path) {
  // dlopen looks through the library search path for a name without a slash, so such a name is
  // refused first. RTLD_NOW makes an unresolved symbol fail the load instead of a later call;
  // RTLD_LOCAL keeps the library's symbols out of the resolution of others.
  if (path.find(u'/') == std::u16string::npos) return nullptr;  // never the search path
  return dlopen(NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <class Fn>
Fn FindExport(const std::u16string& file, const std::string& name) {
  // The cast checks nothing: Fn must match the export's real signature, or calling it is
  // undefined.
  return reinterpret_cast<Fn>(GetBinProcAddress(file, name));
}

}  // namespace

// ---- registry primitives ----

std::u16string JoinWithBackslash(const std::u16string& first, const std::u16string& second) {
  bool endSlash = !first.empty() && first.back() == u'\\';
  bool startSlash = !second.empty() && second.front() == u'\\';
  // Both sides bring a backslash, so one is dropped: "a\" and "\b" give "a\b". An empty side
  // counts as having none, so "" and "b" give "\b".
  if (endSlash && startSlash) return first + second.substr(1);
  if (!endSlash && !startSlash) return first + u"\\" + second;
  return first + second;
}

std::string JoinWithBackslash(const std::string& first, const std::string& second) {
  return WideToAnsi(JoinWithBackslash(AnsiToWide(first), AnsiToWide(second)));
}

std::u16string GetParentKeyPath(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

std::string GetParentKeyPath(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void CreateRegistryKey(HKEY root, const std::u16string& path) {
  if (!path.empty()) reg::CreateKey(root, path);
}

// True with out untouched means an empty value, so the callers here start from an empty text. A
// value over the size limit counts as missing, which lets ReadProductSetting go on to the local
// machine.
bool ReadRegistryValue(HKEY root, const std::u16string& path, const std::u16string& name,
                       std::u16string* out) {
  std::optional<reg::Value> v = reg::ReadValue(root, path, name);
  if (!v) return false;
  switch (v->type) {
    case reg::ValueType::String:
      if (v->text.size() > kMaxSettingChars) return false;
      // Going through c_str() ends the text at its first NUL, dropping whatever was stored behind
      // it.
      if (!v->text.empty() && out) *out = std::u16string(v->text.c_str());
      return true;
    case reg::ValueType::Binary: {
      if (v->bytes.size() > kBinaryTextBytes) return false;
      // The std::string copy supplies a terminator even when all 1,024 bytes are in use; c_str()
      // then ends the text at the first NUL, which removes the zero padding.
      std::string text(v->bytes.begin(), v->bytes.end());
      if (!v->bytes.empty() && out) *out = AnsiToWide(std::string(text.c_str()));
      return true;
    }
    case reg::ValueType::Dword:
      // The number is read as signed, so 0xFFFFFFFF gives "-1"; ReadRegistryDword returns it
      // unsigned.
      if (out) *out = FromAscii(std::to_string(static_cast<int32_t>(v->number)));
      return true;
  }
  return false;
}

bool ReadRegistryValue(HKEY root, const std::string& path, const std::string& name, std::string* out) {
  std::u16string wide;
  if (!ReadRegistryValue(root, AnsiToWide(path), AnsiToWide(name), &wide)) return false;
  if (out && !wide.empty()) *out = WideToAnsi(wide);
  return true;
}

void WriteRegistryValue(HKEY root, const std::u16string& path, const std::u16string& name,
                        const std::u16string& value, uint32_t type) {
  if (type == REG_BINARY) {
    // One byte is held back so that the zero fill leaves at least one NUL: 1,500 bytes are cut to
    // 1,023, and "abc" is followed by 1,021 zeros.
    std::string text = WideToAnsi(value).substr(0, kBinaryTextBytes - 1);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(kBinaryTextBytes, 0);
    reg::WriteValue(root, path, name, reg::Value::Binary(std::move(bytes)));
  } else if (type == REG_DWORD) {
    if (std::optional<uint32_t> n = ParseNumber(value))
      reg::WriteValue(root, path, name, reg::Value::Dword(*n));
  } else if (value.size() <= kMaxSettingChars) {
    // Types other than REG_BINARY and REG_DWORD also end up here and are stored as strings. The
    // length test covers the whole text, before c_str() cuts it at an embedded NUL.
    reg::WriteValue(root, path, name, reg::Value::String(std::u16string(value.c_str())));
  }
}

void WriteRegistryValue(HKEY root, const std::string& path, const std::string& name, const std::string& value,
                        uint32_t type) {
  WriteRegistryValue(root, AnsiToWide(path), AnsiToWide(name), AnsiToWide(value), type);
}

bool ReadRegistryDword(HKEY root, const std::u16string& path, const std::u16string& name, uint32_t* out) {
  std::optional<reg::Value> v = reg::ReadValue(root, path, name);
  // Nothing is converted: a number stored as the text "5" is refused, and out keeps its value.
  if (!v || v->type != reg::ValueType::Dword) return false;
  if (out) *out = v->number;
  return true;
}

void WriteRegistryDword(HKEY root, const std::u16string& path, const std::u16string& name, uint32_t value) {
  reg::WriteValue(root, path, name, reg::Value::Dword(value));
}

bool ReadRegistryBool(HKEY root, const std::u16string& path, const std::u16string& name, bool* out,
                      bool defaultValue) {
  // out is set even when the read fails, then to the default; the return value tells the cases
  // apart. An empty stored text also parses to the default.
  bool flag = defaultValue;
  std::u16string text;
  bool read = ReadRegistryValue(root, path, name, &text);
  if (read) flag = ParseBoolText(text.c_str(), defaultValue);
  if (out) *out = flag;
  return read;
}

void WriteRegistryBool(HKEY root, const std::u16string& path, const std::u16string& name, bool value) {
  WriteRegistryValue(root, path, name, value ? u"true" : u"false", REG_SZ);
}

std::u16string ReadRegistryText(HKEY root, const std::u16string& path, const std::u16string& name) {
  std::u16string text;
  ReadRegistryValue(root, path, name, &text);
  return text;
}

std::string ReadRegistryText(HKEY root, const std::string& path, const std::string& name) {
  std::string text;
  ReadRegistryValue(root, path, name, &text);
  return text;
}

void WriteRegistryText(HKEY root, const std::u16string& path, const std::u16string& name,
                       const std::u16string& value, uint32_t type) {
  WriteRegistryValue(root, path, name, value, type);
}

bool ParseBoolText(const char16_t* text, bool defaultValue) {
  if (!text) return defaultValue;
  std::u16string t(text);
  // The default decides which words count: "yes" is true with default true, but false with default
  // false.
  if (defaultValue) return !(EqualsNoCase(t, u"false") || t == u"0");
  return EqualsNoCase(t, u"true") || t == u"1";
}

bool ParseBoolText(const char* text, bool defaultValue) {
  if (!text) return defaultValue;
  return ParseBoolText(AnsiToWide(text).c_str(), defaultValue);
}

// ---- product settings ----

std::u16string ReadProductSetting(const std::u16string& subkey, const std::u16string& name) {
  std::u16string key = RootKey(subkey), text;
  // The local machine is asked only when the current user's read fails. An empty current-user
  // value counts as read and so hides a machine-wide one.
  if (!ReadRegistryValue(HKEY_CURRENT_USER, key, name, &text))
    ReadRegistryValue(HKEY_LOCAL_MACHINE, key, name, &text);
  return text;
}

std::string ReadProductSetting(const std::string& subkey, const std::string& name) {
  return WideToAnsi(ReadProductSetting(AnsiToWide(subkey), AnsiToWide(name)));
}

void WriteProductSetting(const std::u16string& subkey, const std::u16string& name,
                         const std::u16string& value, uint32_t type) {
  WriteRegistryValue(HKEY_CURRENT_USER, RootKey(subkey), name, value, type);
}

void WriteProductSetting(const std::string& subkey, const std::string& name, const std::string& value,
                         uint32_t type) {
  WriteProductSetting(AnsiToWide(subkey), AnsiToWide(name), AnsiToWide(value), type);
}

bool ReadProductBool(const std::u16string& subkey, const std::u16string& name, bool defaultValue) {
  bool flag = defaultValue;
  std::u16string key = RootKey(subkey);
  // The return value decides on the second read, not the flag, so a current-user "false" stands
  // even where the local machine says "true".
  if (!ReadRegistryBool(HKEY_CURRENT_USER, key, name, &flag, defaultValue))
    ReadRegistryBool(HKEY_LOCAL_MACHINE, key, name, &flag, defaultValue);
  return flag;
}

void WriteProductBool(const std::u16string& subkey, const std::u16string& name, bool value) {
  WriteRegistryBool(HKEY_CURRENT_USER, RootKey(subkey), name, value);
}

std::u16string ReadAddInSetting(const std::u16string& name) { return ReadProductSetting(kAddInKey, name); }
std::string ReadAddInSetting(const std::string& name) {
  return WideToAnsi(ReadAddInSetting(AnsiToWide(name)));
}
void WriteAddInSetting(const std::u16string& name, const std::u16string& value) {
  WriteProductSetting(kAddInKey, name, value, REG_SZ);
}
void WriteAddInSetting(const std::string& name, const std::string& value) {
  WriteAddInSetting(AnsiToWide(name), AnsiToWide(value));
}
bool ReadAddInBool(const std::u16string& name, bool defaultValue) {
  return ReadProductBool(kAddInKey, name, defaultValue);
}
void WriteAddInBool(const std::u16string& name, bool value) { WriteProductBool(kAddInKey, name, value); }
bool ReadCustomPlayerBool(const std::u16string& name) {
  return ReadProductBool(kCustomPlayerKey, name, true);
}
void WriteCustomPlayerBool(const std::u16string& name, bool value) {
  WriteProductBool(kCustomPlayerKey, name, value);
}
std::u16string ReadSmartObjectsSetting(const std::u16string& name) {
  return ReadProductSetting(kSmartObjectsKey, name);
}
void WriteSmartObjectsSetting(const std::u16string& name, const std::u16string& value) {
  WriteProductSetting(kSmartObjectsKey, name, value, REG_SZ);
}

std::u16string GetPPTVersionSetting() { return ReadAddInSetting(u"PPTVersion"); }
void SetPPTVersionSetting(const std::u16string& value) { WriteAddInSetting(u"PPTVersion", value); }
bool GetResampleMP3Setting() { return ReadAddInBool(u"ResampleMP3", false); }
void SetResampleMP3Setting(bool value) { WriteAddInBool(u"ResampleMP3", value); }
bool GetGenerateTOCShapesSetting() { return ReadAddInBool(u"GenerateTOCShapes", true); }
void SetGenerateTOCShapesSetting(bool value) { WriteAddInBool(u"GenerateTOCShapes", value); }

std::u16string ReadNarrationWorkingFolder() {
  std::u16string folder = ReadProductSetting(kNarrationConfigurationKey, u"WorkingFolder");
  return folder == u"none" ? std::u16string() : folder;
}

void WriteNarrationWorkingFolder(const std::u16string& folder) {
  WriteProductSetting(kNarrationConfigurationKey, u"WorkingFolder", folder, REG_SZ);
}

std::u16string GetUserNameSetting() {
  auto& c = Caches().userName;
  // An empty name is cached too, and WriteAddInSetting does not update the cache.
  if (!c) c = ReadAddInSetting(u"UserName");
  return *c;
}

std::u16string GetUserCompanySetting() {
  auto& c = Caches().userCompany;
  if (!c) c = ReadAddInSetting(u"UserCompany");
  return *c;
}

// ---- install paths and libraries ----

std::u16string GetInstallPath() {
  auto& c = Caches().installPath;
  if (!c) {
    std::u16string path = ReadAddInSetting(u"InstallPath");
    // The length test keeps a lone "/" whole; removing it would leave an empty path, which the
    // loaders take as no installation. "/opt/app/" becomes "/opt/app".
    if (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
    c = path;
  }
  return *c;
}

std::u16string GetBinFolder() { return CombinePath(GetInstallPath(), u"bin"); }

std::u16string GetThirdPartyPath(const std::u16string& name) {
  return CombinePath(CombinePath(GetBinFolder(), u"ThirdParty"), name);
}

void* LoadBinLibrary(const std::u16string& file) {
  // Without an install path there is no folder to load from, so this is tested before a path is
  // built.
  if (!IsBareName(file) || GetInstallPath().empty()) return nullptr;
  return OpenLibrary(CombinePath(GetBinFolder(), LibraryFileName(file)));
}

void* LoadBinLibrary(const std::string& file) { return LoadBinLibrary(AnsiToWide(file)); }

void* LoadThirdPartyLibrary(const std::u16string& folder, const std::u16string& file) {
  if (!IsBareName(folder) || !IsBareName(file) || GetInstallPath().empty()) return nullptr;
  return OpenLibrary(CombinePath(GetThirdPartyPath(folder), LibraryFileName(file)));
}

void* GetBinProcAddress(const std::u16string& file, const std::string& exportName) {
  // Each call loads the library again and so adds to the reference count dlopen keeps. That
  // reference is not given back here, which keeps the returned address valid for the caller.
  void* library = LoadBinLibrary(file);
  return library ? dlsym(library, exportName.c_str()) : nullptr;
}

void FreeBinLibrary(void* library) {
  // Drops one reference; the library can be unloaded only once its other loads are matched too.
  if (library) dlclose(library);
}

int CallBinExport(const std::u16string& file, const std::string& exportName) {
  auto fn = FindExport<int (*)()>(file, exportName);
  return fn ? fn() : 0;
}

int CallBinExport(const std::u16string& file, const std::string& exportName, const void* a, uint8_t flag) {
  auto fn = FindExport<int (*)(const void*, uint8_t)>(file, exportName);
  return fn ? fn(a, flag) : 0;
}

int CallBinExport(const std::u16string& file, const std::string& exportName, const void* a, const void* b,
                  uint8_t flag) {
  auto fn = FindExport<int (*)(const void*, const void*, uint8_t)>(file, exportName);
  return fn ? fn(a, b, flag) : 0;
}

// A fresh Cache empties the optionals together, so the next getter reads the registry again.
// Libraries already loaded stay loaded.
void ResetSettingsCaches() { Caches() = Cache(); }
