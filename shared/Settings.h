// The settings store and install paths shared by every deliverable: typed
// reads and writes of single values in the two hives (current user, local
// machine), the product's settings under "Software\Vandrelite\Fenwright"
// (read from the current user first, then the local machine; written for
// the current user), booleans kept as "true"/"false", the install path with
// its bin folder, and loading a sibling library from that folder by file
// name. Nothing here throws or shows a message: a failed read gives an
// empty text or the caller's default, a failed write does nothing.
//
// Value encodings: REG_SZ is text of at most 1,023 characters; REG_BINARY
// holds 8-bit text (active code page) with its NUL, padded with zeros to
// 1,024 bytes; REG_DWORD is a 32-bit number, read back as its decimal text.
#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <string>

using HKEY = platform::registry::Hive;
inline constexpr HKEY HKEY_CURRENT_USER = platform::registry::Hive::CurrentUser;
inline constexpr HKEY HKEY_LOCAL_MACHINE = platform::registry::Hive::LocalMachine;

enum RegistryValueType : uint32_t { REG_SZ = 1, REG_BINARY = 3, REG_DWORD = 4 };

// The settings root and its subkeys (joined with JoinWithBackslash).
inline constexpr char16_t kSettingsRoot[] = u"Software\\Vandrelite\\Fenwright";
inline constexpr char16_t kAddInKey[] = u"\\AddIn";
inline constexpr char16_t kCustomPlayerKey[] = u"\\CustomPlayer";
inline constexpr char16_t kSmartObjectsKey[] = u"\\Smart Objects";
inline constexpr char16_t kPublishStatusKey[] = u"\\PublishStatus";
inline constexpr char16_t kNarrationConfigurationKey[] = u"\\Narration\\Configuration";

// Longest text a read can return, in characters.
constexpr size_t kMaxSettingChars = 1023;
// Size of a REG_BINARY text value in bytes.
constexpr size_t kBinaryTextBytes = 1024;

// ---- registry primitives ----

// The two texts with exactly one backslash between them.
std::u16string JoinWithBackslash(const std::u16string& first, const std::u16string& second);
std::string JoinWithBackslash(const std::string& first, const std::string& second);
// The text before the last backslash; empty when there is none.
std::u16string GetParentKeyPath(const std::u16string& path);
std::string GetParentKeyPath(const std::string& path);

void CreateRegistryKey(HKEY root, const std::u16string& path);

// True when the value exists and fits (1,023 characters of text, 1,024
// bytes of binary); out receives the value as text (a number in decimal)
// unless its data is empty, in which case out is left as it was.
bool ReadRegistryValue(HKEY root, const std::u16string& path, const std::u16string& name,
                       std::u16string* out);
bool ReadRegistryValue(HKEY root, const std::string& path, const std::string& name, std::string* out);

// Writes the value, creating the key when missing. REG_SZ: the text (a text
// longer than 1,023 characters is refused, as it could not be read back);
// REG_BINARY: the text as 8-bit binary text; REG_DWORD: the number the text
// spells in decimal (or "0x" hex), nothing when it spells none.
void WriteRegistryValue(HKEY root, const std::u16string& path, const std::u16string& name,
                        const std::u16string& value, uint32_t type);
void WriteRegistryValue(HKEY root, const std::string& path, const std::string& name, const std::string& value,
                        uint32_t type);

// Numbers as numbers.
bool ReadRegistryDword(HKEY root, const std::u16string& path, const std::u16string& name, uint32_t* out);
void WriteRegistryDword(HKEY root, const std::u16string& path, const std::u16string& name, uint32_t value);

bool ReadRegistryBool(HKEY root, const std::u16string& path, const std::u16string& name, bool* out,
                      bool defaultValue);
void WriteRegistryBool(HKEY root, const std::u16string& path, const std::u16string& name, bool value);
std::u16string ReadRegistryText(HKEY root, const std::u16string& path, const std::u16string& name);
std::string ReadRegistryText(HKEY root, const std::string& path, const std::string& name);
void WriteRegistryText(HKEY root, const std::u16string& path, const std::u16string& name,
                       const std::u16string& value, uint32_t type);

// With default true: "false" or "0" (any case) give false, anything else
// true. With default false: "true" or "1" give true, anything else false.
// A null text gives the default.
bool ParseBoolText(const char16_t* text, bool defaultValue);
bool ParseBoolText(const char* text, bool defaultValue);

// ---- product settings (subkey such as u"\\AddIn") ----

std::u16string ReadProductSetting(const std::u16string& subkey, const std::u16string& name);
std::string ReadProductSetting(const std::string& subkey, const std::string& name);
void WriteProductSetting(const std::u16string& subkey, const std::u16string& name,
                         const std::u16string& value, uint32_t type);
void WriteProductSetting(const std::string& subkey, const std::string& name, const std::string& value,
                         uint32_t type);
bool ReadProductBool(const std::u16string& subkey, const std::u16string& name, bool defaultValue);
void WriteProductBool(const std::u16string& subkey, const std::u16string& name, bool value);

std::u16string ReadAddInSetting(const std::u16string& name);
std::string ReadAddInSetting(const std::string& name);
void WriteAddInSetting(const std::u16string& name, const std::u16string& value);
void WriteAddInSetting(const std::string& name, const std::string& value);
bool ReadAddInBool(const std::u16string& name, bool defaultValue);
void WriteAddInBool(const std::u16string& name, bool value);
bool ReadCustomPlayerBool(const std::u16string& name);  // default true
void WriteCustomPlayerBool(const std::u16string& name, bool value);
std::u16string ReadSmartObjectsSetting(const std::u16string& name);
void WriteSmartObjectsSetting(const std::u16string& name, const std::u16string& value);

std::u16string GetPPTVersionSetting();
void SetPPTVersionSetting(const std::u16string& value);
bool GetResampleMP3Setting();  // default false
void SetResampleMP3Setting(bool value);
bool GetGenerateTOCShapesSetting();  // default true
void SetGenerateTOCShapesSetting(bool value);

// "WorkingFolder" of the narration configuration; the text "none" reads as
// an empty text.
std::u16string ReadNarrationWorkingFolder();
void WriteNarrationWorkingFolder(const std::u16string& folder);

// "UserName" and "UserCompany" of "\AddIn", cached for the process.
std::u16string GetUserNameSetting();
std::u16string GetUserCompanySetting();

// ---- install paths and libraries ----

// "InstallPath" of "\AddIn" without one trailing separator; cached for the
// process on first use.
std::u16string GetInstallPath();
std::u16string GetBinFolder();                                 // <install path>/bin
std::u16string GetThirdPartyPath(const std::u16string& name);  // <bin>/ThirdParty/<name>

// Loads <bin>/<file> (never through the library search path). The file is a
// bare name; a name ending in ".dll" is taken as the same name ending in
// ".so". A second load gives the same handle. Null when it cannot be loaded.
void* LoadBinLibrary(const std::u16string& file);
void* LoadBinLibrary(const std::string& file);
void* LoadThirdPartyLibrary(const std::u16string& folder, const std::u16string& file);
// The export of the library, loading the library first; null when either is
// missing. The library stays loaded.
void* GetBinProcAddress(const std::u16string& file, const std::string& exportName);
// Frees a library loaded by the functions above.
void FreeBinLibrary(void* library);
// Calls the export with no argument, (pointer, flag) or (pointer, pointer,
// flag); 0 when the export is missing.
int CallBinExport(const std::u16string& file, const std::string& exportName);
int CallBinExport(const std::u16string& file, const std::string& exportName, const void* a, uint8_t flag);
int CallBinExport(const std::u16string& file, const std::string& exportName, const void* a, const void* b,
                  uint8_t flag);

// Empties the per-process caches (install path, user name and company), so
// that tests can change the settings under them.
void ResetSettingsCaches();
