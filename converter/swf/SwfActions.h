// ActionScript action records and the DoAction tag.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/swf/SwfTag.h"

class SwfAction {
public:
  virtual ~SwfAction() = default;
  virtual void Write(SwfStream& out) const = 0;
};

using SwfActionList = std::vector<std::unique_ptr<SwfAction>>;

// An action of a single code byte (Stop, Not, Pop, ...).
class SwfActionCode : public SwfAction {
public:
  explicit SwfActionCode(std::uint8_t code) : code_(code) {}
  void Write(SwfStream& out) const override { out.WriteUI8(code_); }

private:
  std::uint8_t code_;
};

// The actions of one code byte that the converter writes, by name.
class SwfActionEnd : public SwfActionCode {
public:
  SwfActionEnd() : SwfActionCode(0x00) {}
};
class SwfActionStop : public SwfActionCode {
public:
  SwfActionStop() : SwfActionCode(0x07) {}
};
class SwfActionNot : public SwfActionCode {
public:
  SwfActionNot() : SwfActionCode(0x12) {}
};
class SwfActionPop : public SwfActionCode {
public:
  SwfActionPop() : SwfActionCode(0x17) {}
};
class SwfActionGetVariable : public SwfActionCode {
public:
  SwfActionGetVariable() : SwfActionCode(0x1C) {}
};
class SwfActionSetVariable : public SwfActionCode {
public:
  SwfActionSetVariable() : SwfActionCode(0x1D) {}
};
class SwfActionGetProperty : public SwfActionCode {
public:
  SwfActionGetProperty() : SwfActionCode(0x22) {}
};
class SwfActionEquals2 : public SwfActionCode {
public:
  SwfActionEquals2() : SwfActionCode(0x49) {}
};
class SwfActionGetMember : public SwfActionCode {
public:
  SwfActionGetMember() : SwfActionCode(0x4E) {}
};
class SwfActionCallMethod : public SwfActionCode {
public:
  SwfActionCallMethod() : SwfActionCode(0x52) {}
};

class SwfActionGetURL2 : public SwfAction {
public:
  explicit SwfActionGetURL2(std::uint8_t flags) : flags_(flags) {}
  void Write(SwfStream& out) const override;

private:
  std::uint8_t flags_;
};

class SwfActionIf : public SwfAction {
public:
  explicit SwfActionIf(std::int16_t offset) : offset_(offset) {}
  void Write(SwfStream& out) const override;

private:
  std::int16_t offset_;
};

// ActionPush of one or two values, pushed in the order given: strings with
// type 0, numbers as 32-bit integers with type 7.
class SwfActionPush : public SwfAction {
public:
  explicit SwfActionPush(std::string s);
  SwfActionPush(std::int32_t number, std::string s);
  SwfActionPush(std::string s, std::int32_t number);
  explicit SwfActionPush(std::int32_t number);
  void Write(SwfStream& out) const override;

private:
  struct Value {
    bool isString;
    std::string text;
    std::int32_t number;
  };
  std::vector<Value> values_;
};

// One ActionPush of an argument list: flag B, flag A, the number (the double
// 0.0 when it is 0), the integer 3 and the name ("_root" when absent).
class SwfActionPushArgs : public SwfAction {
public:
  SwfActionPushArgs(double number, bool flagA, bool flagB, std::optional<std::string> name);
  void Write(SwfStream& out) const override;

private:
  double number_;
  bool flagA_, flagB_;
  std::string name_;
};

class SwfDoAction : public SwfTag {
public:
  void AddAction(std::unique_ptr<SwfAction> action);
  void Write(SwfStream& out) const override;

private:
  SwfActionList actions_;
};
