// The settings store: two hives (current user and local machine), each a
// tree of keys holding named, typed values (text, 32-bit number, binary),
// kept as one file per hive under $FENWRIGHT_HOME (default
// ~/.config/fenwright). Key paths use "\" between key names; key and value
// names are matched without regard to case and keep the case they were
// first written with.
//
// Every change is one atomic replacement of the hive file (temporary file,
// flush, rename) made under an exclusive lock, so concurrent writers do not
// lose each other's changes and a reader, or a process killed while
// writing, leaves the old or the new file, never a broken one. A damaged or
// hand-edited file is read as far as its lines make sense.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::registry {

enum class Hive { CurrentUser, LocalMachine };

// The numbers are those of the Windows value types.
enum class ValueType : uint32_t { String = 1, Binary = 3, Dword = 4 };

struct Value {
  ValueType type = ValueType::String;
  std::u16string text;         // String
  std::vector<uint8_t> bytes;  // Binary
  uint32_t number = 0;         // Dword

  static Value String(std::u16string s);
  static Value Binary(std::vector<uint8_t> b);
  static Value Dword(uint32_t n);
  bool operator==(const Value& other) const;
};

// $FENWRIGHT_HOME, else ~/.config/fenwright (read on every call).
std::string SettingsHome();
// The file that holds a hive.
std::string HiveFile(Hive hive);

bool KeyExists(Hive hive, const std::u16string& key);
// Creates the key and its missing parents; true when it exists afterwards.
bool CreateKey(Hive hive, const std::u16string& key);
// Removes the key with its values and subkeys.
bool DeleteKey(Hive hive, const std::u16string& key);

std::optional<Value> ReadValue(Hive hive, const std::u16string& key, const std::u16string& name);
// Writes the value, creating the key (and its parents) when missing.
bool WriteValue(Hive hive, const std::u16string& key, const std::u16string& name, const Value& value);
bool DeleteValue(Hive hive, const std::u16string& key, const std::u16string& name);

std::vector<std::u16string> ValueNames(Hive hive, const std::u16string& key);
std::vector<std::u16string> SubkeyNames(Hive hive, const std::u16string& key);

}  // namespace platform::registry
