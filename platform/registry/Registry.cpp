/*
 * Keeps a registry of keys and typed values in one text file per hive. Nothing is cached: each
 * read parses the whole file through Load, and each change goes through Modify, which locks,
 * loads, edits and rewrites it. In memory a hive is a flat list of full key paths, and the tree
 * exists only through shared prefixes. EnsureKey therefore records every parent of a key, which
 * SubkeyNames relies on. Keys are normalised before they are looked up, and key and value names
 * are compared without regard to case.
 */
#include "platform/registry/Registry.h"

#include "platform/base/AsciiCase.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Fs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace platform::registry {
namespace {

// A hive file larger than this is taken as damaged and read as empty.
constexpr uint64_t kMaxHiveBytes = 64u << 20;
constexpr char kHeader[] = "; Fenwright settings, one file per hive\n";

struct KeyRecord {
  std::u16string path;  // key names joined by "\", as first written
  std::vector<std::pair<std::u16string, Value>> values;
};

using HiveData = std::vector<KeyRecord>;

// SameName and, through it, every key and value lookup take their case rule from here. One unit
// maps to one unit, which is why SameName can reject different lengths at once.
char16_t Fold(char16_t c) { return platform::base::Latin1Lower(c); }

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// "a\\b\" -> "a\b": empty key names are dropped.
std::u16string NormaliseKey(const std::u16string& key) {
  std::u16string out, part;
  // Runs one step past the end so that the last name is added like the others, without needing a
  // closing backslash.
  for (size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == u'\\') {
      if (!part.empty()) out += (out.empty() ? u"" : u"\\") + part;
      part.clear();
    } else {
      part += key[i];
    }
  }
  return out;
}

// True when key lies at or below parent.
bool IsWithin(const std::u16string& key, const std::u16string& parent) {
  if (parent.empty()) return true;
  if (key.size() < parent.size() || !SameName(key.substr(0, parent.size()), parent)) return false;
  // The next character must be a backslash, so "ab" does not count as lying below "a".
  return key.size() == parent.size() || key[parent.size()] == u'\\';
}

KeyRecord* FindKey(HiveData& hive, const std::u16string& key) {
  for (KeyRecord& k : hive)
    if (SameName(k.path, key)) return &k;
  return nullptr;
}

// Adds the key and each missing parent, parents first: "a\b\c" gives records for "a", "a\b" and
// "a\b\c". The key must be normalised and not empty. Adding records may move the list, so
// references and pointers to records taken earlier must not be used afterwards.
KeyRecord& EnsureKey(HiveData& hive, const std::u16string& key) {
  size_t from = 0;
  for (;;) {
    size_t slash = key.find(u'\\', from);
    std::u16string prefix = key.substr(0, slash);
    if (!FindKey(hive, prefix)) hive.push_back(KeyRecord{prefix, {}});
    if (slash == std::u16string::npos) break;
    from = slash + 1;
  }
  // Looked up again because the key may have existed already, possibly in another case.
  return *FindKey(hive, key);
}

// ---- file form ----

std::string Escape(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: as negative numbers, UTF-8 bytes from 0x80 up would pass the test
  // for control characters and give a wrong table index. They are written as they are.
  for (unsigned char c : utf8) {
    // These characters would break the line form. An escaped newline keeps a value on one line,
    // and an escaped "=" ("%3D") keeps the first "=" of a line as the end of the name. The percent
    // sign is escaped so that Unescape can reverse the result.
    if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '"') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses Escape: "%3D" gives 3 * 16 + 13 = 61, the "=". A percent sign without two hex digits
// after it stays as plain text, so "100%" is read unchanged.
std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    int hi = i + 2 < s.size() ? HexDigit(s[i + 1]) : -1;
    int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (s[i] == '%' && hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string ToUtf8(const std::u16string& s) { return codepage::Utf16ToUtf8(s); }
std::u16string FromUtf8(std::string_view s) { return codepage::Utf8ToUtf16(s); }

// Writes forms such as "Size=dword:42". The type words must match those that ParseValue knows, or
// the value is dropped at the next load.
std::string ValueLine(const std::u16string& name, const Value& v) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string line = Escape(ToUtf8(name)) + "=";
  switch (v.type) {
    case ValueType::String:
      line += "sz:" + Escape(ToUtf8(v.text));
      break;
    case ValueType::Dword:
      line += "dword:" + std::to_string(v.number);
      break;
    case ValueType::Binary:
      line += "hex:";
      for (uint8_t b : v.bytes) {
        line += kHex[b >> 4];
        line += kHex[b & 15];
      }
      break;
  }
  return line + "\n";
}

std::string Serialise(const HiveData& hive) {
  std::string out = kHeader;
  for (const KeyRecord& k : hive) {
    out += "[" + Escape(ToUtf8(k.path)) + "]\n";
    for (const auto& [name, value] : k.values) out += ValueLine(name, value);
  }
  return out;
}

// Returns false for an unknown type or a malformed payload and leaves *v untouched then. An empty
// payload is valid for text and bytes, but not for a number.
bool ParseValue(std::string_view type, std::string_view payload, Value* v) {
  if (type == "sz") {
    *v = Value::String(FromUtf8(Unescape(payload)));
    return true;
  }
  if (type == "dword") {
    // The largest value, 4294967295, has ten digits. Ten digits always fit in 64 bits, so the sum
    // cannot overflow before the range check below.
    if (payload.empty() || payload.size() > 10) return false;
    uint64_t n = 0;
    for (char c : payload) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX) return false;
    *v = Value::Dword(static_cast<uint32_t>(n));
    return true;
  }
  if (type == "hex") {
    if (payload.size() % 2) return false;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < payload.size(); i += 2) {
      int hi = HexDigit(payload[i]), lo = HexDigit(payload[i + 1]);
      if (hi < 0 || lo < 0) return false;
      bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    *v = Value::Binary(std::move(bytes));
    return true;
  }
  return false;
}

// Reads one line into the hive. current is the key that value lines belong to, null when there is
// none. A line that does not parse is skipped, so one bad line does not cost the rest of the file.
void ParseLine(std::string_view line, HiveData& hive, KeyRecord*& current) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line[0] == ';') return;
  if (line[0] == '[') {
    // Cleared first, so that values after a malformed key line are dropped and do not land in the
    // key before it.
    current = nullptr;
    if (line.back() != ']') return;
    std::u16string key = NormaliseKey(FromUtf8(Unescape(line.substr(1, line.size() - 2))));
    if (!key.empty()) current = &EnsureKey(hive, key);
    return;
  }
  size_t eq = line.find('=');
  // The colon is searched from the "=" on, because a name may hold one. In "Size=dword:42" the "="
  // is at 4 and the colon at 10, which gives the type "dword" and the payload "42".
  size_t colon = line.find(':', eq == std::string_view::npos ? 0 : eq);
  if (!current || eq == std::string_view::npos || colon == std::string_view::npos) return;
  Value v;
  if (!ParseValue(line.substr(eq + 1, colon - eq - 1), line.substr(colon + 1), &v)) return;
  std::u16string name = FromUtf8(Unescape(line.substr(0, eq)));
  // When a name occurs twice the later value wins, but the first spelling and position stay.
  for (auto& [n, old] : current->values)
    if (SameName(n, name)) {
      old = v;
      return;
    }
  current->values.emplace_back(name, v);
}

HiveData Load(Hive hive) {
  HiveData data;
  std::string text;
  // A file that cannot be read gives an empty hive, so callers see missing keys and no error.
  if (!fs::ReadFile(HiveFile(hive), &text, kMaxHiveBytes)) return data;
  data.reserve(64);
  KeyRecord* current = nullptr;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    // Only key lines add records, and they set current afresh.
    ParseLine(std::string_view(text).substr(from, end - from), data, current);
    from = end + 1;
  }
  return data;
}

// Runs a change of one hive under the hive's lock and stores the result.
template <class Change>
bool Modify(Hive hive, Change change) {
  // change gets the loaded data and returns whether it should be stored. When it returns false
  // nothing is written and the caller gets false, as when folder, lock or write fails.
  std::string home = SettingsHome();
  if (home.empty() || !fs::MakeFolders(home, 0700)) return false;
  std::string file = HiveFile(hive);
  // The lock is a file of its own, so it does not depend on the hive file, which may not exist
  // yet. Close-on-exec keeps a started program from inheriting the descriptor and holding the lock
  // on.
  int lock = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return false;
  while (flock(lock, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(lock);
      return false;
    }
  }
  // Loaded only once the lock is held; data read earlier could lack another process's change, and
  // writing it back would undo that change.
  HiveData data = Load(hive);
  bool ok = change(data) && fs::WriteFileAtomic(file, Serialise(data), 0600);
  close(lock);  // releases the lock
  return ok;
}

}  // namespace

Value Value::String(std::u16string s) {
  Value v;
  v.type = ValueType::String;
  v.text = std::move(s);
  return v;
}

Value Value::Binary(std::vector<uint8_t> b) {
  Value v;
  v.type = ValueType::Binary;
  v.bytes = std::move(b);
  return v;
}

Value Value::Dword(uint32_t n) {
  Value v;
  v.type = ValueType::Dword;
  v.number = n;
  return v;
}

// Only the field that belongs to the type is compared.
bool Value::operator==(const Value& o) const {
  if (type != o.type) return false;
  if (type == ValueType::String) return text == o.text;
  if (type == ValueType::Binary) return bytes == o.bytes;
  return number == o.number;
}

std::string SettingsHome() {
  const char* env = std::getenv("FENWRIGHT_HOME");
  // A variable that is set but empty counts as unset. The result is empty when there is no
  // configuration folder either, and Modify then refuses to store.
  if (env && *env) return env;
  std::string config = fs::ConfigHome();
  return config.empty() ? std::string() : config + "/fenwright";
}

std::string HiveFile(Hive hive) {
  return SettingsHome() + (hive == Hive::CurrentUser ? "/current-user.reg" : "/local-machine.reg");
}

bool KeyExists(Hive hive, const std::u16string& key) {
  std::u16string k = NormaliseKey(key);
  // The empty key is the root of the hive. It has no record but counts as existing.
  if (k.empty()) return true;
  HiveData data = Load(hive);
  return FindKey(data, k) != nullptr;
}

bool CreateKey(Hive hive, const std::u16string& key) {
  std::u16string k = NormaliseKey(key);
  if (k.empty()) return true;
  // An existing key needs neither the lock nor a rewrite. Another process may add the key after
  // this check, which does no harm because EnsureKey adds only what is missing.
  if (KeyExists(hive, k)) return true;
  return Modify(hive, [&](HiveData& data) {
    EnsureKey(data, k);
    return true;
  });
}

bool DeleteKey(Hive hive, const std::u16string& key) {
  std::u16string k = NormaliseKey(key);
  // Every key lies within the empty one, so without this check the whole hive would be erased.
  if (k.empty()) return false;
  return Modify(hive, [&](HiveData& data) {
    size_t before = data.size();
    std::erase_if(data, [&](const KeyRecord& r) { return IsWithin(r.path, k); });
    // False when nothing matched, which also spares the rewrite.
    return data.size() != before;
  });
}

std::optional<Value> ReadValue(Hive hive, const std::u16string& key, const std::u16string& name) {
  HiveData data = Load(hive);
  KeyRecord* k = FindKey(data, NormaliseKey(key));
  if (!k) return std::nullopt;
  for (const auto& [n, v] : k->values)
    if (SameName(n, name)) return v;
  return std::nullopt;
}

bool WriteValue(Hive hive, const std::u16string& key, const std::u16string& name, const Value& value) {
  std::u16string k = NormaliseKey(key);
  // The root has no record to hold values.
  if (k.empty()) return false;
  return Modify(hive, [&](HiveData& data) {
    KeyRecord& record = EnsureKey(data, k);
    for (auto& [n, v] : record.values)
      if (SameName(n, name)) {
        // The stored name keeps its first spelling; only the value changes.
        v = value;
        return true;
      }
    record.values.emplace_back(name, value);
    return true;
  });
}

bool DeleteValue(Hive hive, const std::u16string& key, const std::u16string& name) {
  std::u16string k = NormaliseKey(key);
  return Modify(hive, [&](HiveData& data) {
    KeyRecord* record = FindKey(data, k);
    if (!record) return false;
    size_t before = record->values.size();
    std::erase_if(record->values, [&](const auto& p) { return SameName(p.first, name); });
    return record->values.size() != before;
  });
}

std::vector<std::u16string> ValueNames(Hive hive, const std::u16string& key) {
  std::vector<std::u16string> names;
  HiveData data = Load(hive);
  // A missing key and a key without values both give an empty list.
  if (KeyRecord* k = FindKey(data, NormaliseKey(key)))
    for (const auto& p : k->values) names.push_back(p.first);
  return names;
}

std::vector<std::u16string> SubkeyNames(Hive hive, const std::u16string& key) {
  std::u16string k = NormaliseKey(key);
  std::vector<std::u16string> names;
  for (const KeyRecord& r : Load(hive)) {
    // Skips the key itself and everything outside it.
    if (r.path.size() <= k.size() || !IsWithin(r.path, k)) continue;
    // The extra 1 steps over the backslash. Below "a", the path "a\b" leaves "b", which is listed,
    // and "a\b\c" leaves "b\c", which is a deeper level and is not.
    std::u16string rest = r.path.substr(k.empty() ? 0 : k.size() + 1);
    if (rest.find(u'\\') == std::u16string::npos) names.push_back(rest);
  }
  return names;
}

}  // namespace platform::registry
