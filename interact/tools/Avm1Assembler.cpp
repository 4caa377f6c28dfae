/*
 * Turns a sequence of calls into AVM1 action bytes in two stages. The calls on the assembler only
 * append items, each tagged with the number of the function body it lies in, so a jump may name a
 * label that is placed later. Finish then picks the pooled strings, encodes each item at its final
 * size, adds up the positions, and fills in jump offsets and function sizes. It changes no member,
 * so it can be called more than once. Errors come out as AsmError, some at the call itself and
 * others from Finish.
 */
#include "interact/tools/Avm1Assembler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace avm1 {

namespace {

constexpr std::size_t kMaxRecord = 0xFFFF;  // an action's body length has 16 bits
constexpr std::size_t kJumpSize = 5;        // code, length, 16-bit offset

void Put16(std::vector<std::uint8_t>& out, std::size_t v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// The length field has 16 bits, so the size is checked before a byte is written; a body of 65536
// bytes would otherwise claim length 0.
void Record(std::vector<std::uint8_t>& out, std::uint8_t code, const std::vector<std::uint8_t>& body,
            const char* what) {
  if (body.size() > kMaxRecord) throw AsmError(std::string(what) + " record longer than 65535 bytes");
  out.push_back(code);
  Put16(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

// NaN and the infinities fail, and the range test keeps the later cast to int32 defined. Negative
// zero fails too, because an integer would lose its sign: 3.0 passes, while 3.5 and -0.0 stay
// doubles.
bool IsInt32(double v) {
  return std::isfinite(v) && v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0 &&
         !(v == 0 && std::signbit(v));
}

using Pool = std::map<std::string, std::size_t>;

void EncodeValue(std::vector<std::uint8_t>& out, const Value& v, const Pool& pool) {
  switch (v.kind) {
    case Value::Kind::kString: {
      // A string ends at its first zero byte, so one inside the text would cut it short and the
      // rest would be read as further values.
      if (v.text.find('\0') != std::string::npos) throw AsmError("a pushed string holds a zero byte");
      auto found = pool.find(v.text);
      if (found == pool.end()) {
        out.push_back(0);
        PutString(out, v.text);
      } else if (found->second < 256) {
        out.push_back(8);
        out.push_back(std::uint8_t(found->second));
      } else {
        out.push_back(9);
        Put16(out, found->second);
      }
      break;
    }
    case Value::Kind::kNumber:
      if (IsInt32(v.number)) {
        out.push_back(7);
        // Going through int32 keeps negative numbers defined: -1 becomes 0xFFFFFFFF.
        Put32(out, std::uint32_t(std::int32_t(v.number)));
      } else {
        // A double is two little-endian words, the high one first.
        std::uint64_t bits;
        std::memcpy(&bits, &v.number, 8);
        out.push_back(6);
        // For 1.5 the bits are 0x3FF8000000000000, so the bytes are 00 00 F8 3F and then four
        // zeros.
        Put32(out, std::uint32_t(bits >> 32));
        Put32(out, std::uint32_t(bits));
      }
      break;
    case Value::Kind::kBool:
      out.push_back(5);
      out.push_back(v.index ? 1 : 0);
      break;
    case Value::Kind::kNull:
      out.push_back(2);
      break;
    case Value::Kind::kUndefined:
      out.push_back(3);
      break;
    case Value::Kind::kRegister:
      out.push_back(4);
      out.push_back(std::uint8_t(v.index));
      break;
  }
}

}  // namespace

Value Value::String(std::string s) {
  Value v;
  v.kind = Kind::kString;
  v.text = std::move(s);
  return v;
}
Value Value::Number(double n) {
  Value v;
  v.kind = Kind::kNumber;
  v.number = n;
  return v;
}
Value Value::Bool(bool b) {
  Value v;
  v.kind = Kind::kBool;
  v.index = b ? 1 : 0;
  return v;
}
Value Value::Null() {
  Value v;
  v.kind = Kind::kNull;
  return v;
}
Value Value::Undefined() { return Value(); }
Value Value::Register(int r) {
  if (r < 0 || r > 255) throw AsmError("register " + std::to_string(r) + " is not 0 to 255");
  Value v;
  v.kind = Kind::kRegister;
  v.index = r;
  return v;
}

void Assembler::Emit(Op code) {
  if (code >= 0x80) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", unsigned(code));
    throw AsmError(std::string("action ") + hex + " has a body: use its own call");
  }
  items_.push_back({Item::Kind::kCode, code, {}, {}, {}, Scope()});
}

// Merging looks only at the last item, so a label between two pushes keeps them apart and stays a
// valid jump target. The limit of 64 governs merging alone: 60 values and 4 more share a record,
// 60 and 5 do not, and one call with 100 values still makes a single record.
void Assembler::Push(const std::vector<Value>& values) {
  if (values.empty()) return;
  // Consecutive pushes become one record while it stays short.
  if (!items_.empty() && items_.back().kind == Item::Kind::kPush && items_.back().scope == Scope() &&
      items_.back().values.size() + values.size() <= 64) {
    auto& v = items_.back().values;
    v.insert(v.end(), values.begin(), values.end());
    return;
  }
  items_.push_back({Item::Kind::kPush, 0, values, {}, {}, Scope()});
}

void Assembler::StoreRegister(int r) {
  if (r < 0 || r > 255) throw AsmError("register " + std::to_string(r) + " is not 0 to 255");
  // The register number travels in the item's code field, which Finish writes as the record's
  // one-byte body.
  items_.push_back({Item::Kind::kStore, std::uint8_t(r), {}, {}, {}, Scope()});
}

void Assembler::GetUrl2(std::uint8_t flags) {
  items_.push_back({Item::Kind::kUrl, flags, {}, {}, {}, Scope()});
}

void Assembler::Label(const std::string& name) {
  items_.push_back({Item::Kind::kLabel, 0, {}, name, {}, Scope()});
}

std::string Assembler::NewLabel(const std::string& hint) { return "." + hint + std::to_string(++labels_); }

void Assembler::Jump(const std::string& label) {
  items_.push_back({Item::Kind::kJump, kJump, {}, label, {}, Scope()});
}

void Assembler::If(const std::string& label) {
  items_.push_back({Item::Kind::kIf, kIf, {}, label, {}, Scope()});
}

void Assembler::BeginFunction(const std::string& name, const std::vector<std::string>& params) {
  // The item is added before the new scope opens, so the definition belongs to the surrounding
  // body. Scope numbers start at 1 and are not reused, which lets two functions have labels of the
  // same name.
  items_.push_back({Item::Kind::kBegin, 0, {}, name, params, Scope()});
  open_.push_back(++scopes_);
}

void Assembler::EndFunction() {
  if (open_.empty()) throw AsmError("EndFunction without a function");
  items_.push_back({Item::Kind::kEnd, 0, {}, {}, {}, Scope()});
  open_.pop_back();
}

std::vector<std::uint8_t> Assembler::Finish() const {
  if (!open_.empty()) throw AsmError("a function is left open");

  // Strings used more than once go into the pool, the most used first.
  std::map<std::string, std::size_t> uses;
  for (const Item& it : items_)
    if (it.kind == Item::Kind::kPush)
      for (const Value& v : it.values)
        if (v.kind == Value::Kind::kString) ++uses[v.text];
  std::vector<std::pair<std::size_t, std::string>> ranked;
  for (const auto& [s, n] : uses)
    if (n > 1) ranked.emplace_back(n, s);
  // The most used strings get the low indexes, which have the one-byte form. Ties stay in the
  // map's sorted order, so equal input gives equal bytes.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  Pool pool;
  std::vector<std::uint8_t> poolBody(2, 0);
  for (const auto& [n, s] : ranked) {
    // The added 1 is the string's closing zero. Strings left out by the break are missing from the
    // pool, so EncodeValue writes them inline.
    if (pool.size() >= 0xFFFF || poolBody.size() + s.size() + 1 > kMaxRecord) break;
    pool.emplace(s, pool.size());
    PutString(poolBody, s);
  }
  poolBody[0] = std::uint8_t(pool.size() & 0xFF);
  poolBody[1] = std::uint8_t(pool.size() >> 8);

  // Every item's bytes but the jump offsets and the function sizes.
  std::vector<std::vector<std::uint8_t>> code(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    auto& out = code[i];
    switch (it.kind) {
      case Item::Kind::kCode:
        out.push_back(it.code);
        break;
      case Item::Kind::kPush: {
        std::vector<std::uint8_t> body;
        for (const Value& v : it.values) EncodeValue(body, v, pool);
        Record(out, kPush, body, "Push");
        break;
      }
      case Item::Kind::kStore:
        Record(out, kStoreRegister, {it.code}, "StoreRegister");
        break;
      case Item::Kind::kUrl:
        Record(out, kGetURL2, {it.code}, "GetURL2");
        break;
      case Item::Kind::kJump:
      case Item::Kind::kIf:
        // Zeros hold the place of the whole record. Its size is fixed, so positions can be added
        // up before an offset is known.
        out.assign(kJumpSize, 0);
        break;
      case Item::Kind::kBegin: {
        std::vector<std::uint8_t> body;
        PutString(body, it.name);
        Put16(body, it.params.size());
        for (const std::string& p : it.params) PutString(body, p);
        Put16(body, 0);  // the body's size, set below
        Record(out, kDefineFunction, body, "DefineFunction");
        break;
      }
      case Item::Kind::kLabel:
      case Item::Kind::kEnd:
        break;
    }
  }

  // Positions, labels and function bodies.
  const std::size_t start = pool.empty() ? 0 : 3 + poolBody.size();
  std::vector<std::size_t> at(items_.size() + 1);
  // The scope is part of the key, so a jump finds only labels of its own function body.
  std::map<std::pair<int, std::string>, std::size_t> labels;
  std::size_t pos = start;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    at[i] = pos;
    if (items_[i].kind == Item::Kind::kLabel &&
        !labels.emplace(std::make_pair(items_[i].scope, items_[i].name), pos).second)
      throw AsmError("label " + items_[i].name + " is placed twice");
    pos += code[i].size();
  }
  at[items_.size()] = pos;

  std::vector<std::size_t> begins;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (it.kind == Item::Kind::kBegin) begins.push_back(i);
    if (it.kind == Item::Kind::kEnd) {
      const std::size_t b = begins.back();
      begins.pop_back();
      // Counts from the first item after the header up to the end item, nested functions included;
      // a body with just kReturn gives 1.
      const std::size_t size = at[i] - at[b + 1];
      if (size > 0xFFFF) throw AsmError("function " + items_[b].name + " is longer than 65535 bytes");
      auto& head = code[b];
      head[head.size() - 2] = std::uint8_t(size & 0xFF);
      head[head.size() - 1] = std::uint8_t(size >> 8);
    }
    if (it.kind == Item::Kind::kJump || it.kind == Item::Kind::kIf) {
      auto target = labels.find({it.scope, it.name});
      if (target == labels.end())
        throw AsmError("label " + it.name + " is used but never placed in its body");
      // The offset counts from the end of the jump's five bytes: a label right after the jump
      // gives 0, one right before it gives -5, written as FB FF.
      const long offset = long(target->second) - long(at[i] + kJumpSize);
      if (offset < -32768 || offset > 32767) throw AsmError("the jump to " + it.name + " is beyond 32 KB");
      auto& out = code[i];
      out[0] = it.code;
      out[1] = 2;
      out[2] = 0;
      out[3] = std::uint8_t(offset & 0xFF);
      out[4] = std::uint8_t((offset >> 8) & 0xFF);
    }
  }

  std::vector<std::uint8_t> out;
  out.reserve(pos);
  // The pool record goes first, because the pushes after it refer to its strings by index.
  if (!pool.empty()) Record(out, kConstantPool, poolBody, "ConstantPool");
  for (const auto& c : code) out.insert(out.end(), c.begin(), c.end());
  return out;
}

}  // namespace avm1
