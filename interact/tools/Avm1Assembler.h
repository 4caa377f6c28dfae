// An assembler for ActionScript 2 (AVM1) action records: pushes of typed
// values, the one-byte actions by name, jumps and branches to labels,
// function definitions whose body sizes are counted for them, register
// stores and GetURL2. Labels are resolved when the actions are finished;
// strings that occur more than once go into one constant pool.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace avm1 {

class AsmError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Action codes by the names the format gives them.
enum Op : std::uint8_t {
  kEnd = 0x00,
  kNextFrame = 0x04,
  kPrevFrame = 0x05,
  kPlay = 0x06,
  kStop = 0x07,
  kSubtract = 0x0B,
  kMultiply = 0x0C,
  kDivide = 0x0D,
  kNot = 0x12,
  kPop = 0x17,
  kToInteger = 0x18,
  kGetVariable = 0x1C,
  kSetVariable = 0x1D,
  kTrace = 0x26,
  kRandomNumber = 0x30,
  kGetTime = 0x34,
  kDelete = 0x3A,
  kDelete2 = 0x3B,
  kDefineLocal = 0x3C,
  kCallFunction = 0x3D,
  kReturn = 0x3E,
  kModulo = 0x3F,
  kNewObject = 0x40,
  kDefineLocal2 = 0x41,
  kInitArray = 0x42,
  kInitObject = 0x43,
  kTypeOf = 0x44,
  kAdd2 = 0x47,
  kLess2 = 0x48,
  kEquals2 = 0x49,
  kToNumber = 0x4A,
  kToString = 0x4B,
  kPushDuplicate = 0x4C,
  kStackSwap = 0x4D,
  kGetMember = 0x4E,
  kSetMember = 0x4F,
  kIncrement = 0x50,
  kDecrement = 0x51,
  kCallMethod = 0x52,
  kNewMethod = 0x53,
  kInstanceOf = 0x54,
  kEnumerate2 = 0x55,
  kBitAnd = 0x60,
  kBitOr = 0x61,
  kBitXor = 0x62,
  kBitLShift = 0x63,
  kBitRShift = 0x64,
  kBitURShift = 0x65,
  kStrictEquals = 0x66,
  kGreater = 0x67,
  // Actions with a body: written by their own calls below.
  kStoreRegister = 0x87,
  kConstantPool = 0x88,
  kPush = 0x96,
  kJump = 0x99,
  kGetURL2 = 0x9A,
  kDefineFunction = 0x9B,
  kIf = 0x9D,
};

// One value of a push.
struct Value {
  enum class Kind { kString, kNumber, kBool, kNull, kUndefined, kRegister };
  Kind kind = Kind::kUndefined;
  std::string text;   // kString: UTF-8, no zero byte
  double number = 0;  // kNumber
  int index = 0;      // kBool (0/1), kRegister

  static Value String(std::string s);
  static Value Number(double v);
  static Value Bool(bool b);
  static Value Null();
  static Value Undefined();
  static Value Register(int r);
};

class Assembler {
public:
  // A one-byte action (codes below 0x80).
  void Emit(Op code);
  void Push(const std::vector<Value>& values);
  void PushString(const std::string& s) { Push({Value::String(s)}); }
  void PushNumber(double v) { Push({Value::Number(v)}); }
  void StoreRegister(int r);
  // GetURL2 with its flag byte (0x40 load into a target, 0x80 variables,
  // 0x01/0x02 send with GET/POST).
  void GetUrl2(std::uint8_t flags);

  // A label of the current function body (or of the top level); each name
  // once per body.
  void Label(const std::string& name);
  // A fresh label name, unique in this assembler.
  std::string NewLabel(const std::string& hint);
  void Jump(const std::string& label);
  // Pops a value and jumps when it is true.
  void If(const std::string& label);

  // DefineFunction: a named function defines that name in the scope it
  // runs in; an unnamed one is pushed. Its body is what is emitted up to
  // the matching EndFunction. Functions nest.
  void BeginFunction(const std::string& name, const std::vector<std::string>& params);
  void EndFunction();

  // The finished actions, without the closing End action. Throws AsmError
  // for a label used but never placed or placed twice in one body, a jump
  // beyond 32 KB, a function left open, a record or body too long.
  std::vector<std::uint8_t> Finish() const;

private:
  struct Item {
    enum class Kind { kCode, kPush, kStore, kUrl, kLabel, kJump, kIf, kBegin, kEnd } kind;
    std::uint8_t code = 0;
    std::vector<Value> values;
    std::string name;                 // label, jump target or function name
    std::vector<std::string> params;  // kBegin
    int scope = 0;                    // the function body the item lies in (0: top level)
  };
  std::vector<Item> items_;
  std::vector<int> open_;  // scopes of the open functions
  int scopes_ = 0;
  int labels_ = 0;

  int Scope() const { return open_.empty() ? 0 : open_.back(); }
};

}  // namespace avm1
