// DefineButton2 with its button records and condition actions.
#pragma once

#include <memory>
#include <vector>

#include "converter/swf/SwfActions.h"
#include "converter/swf/SwfRecords.h"
#include "converter/swf/SwfTag.h"

class SwfButtonRecord {
public:
  SwfButtonRecord(bool hitTest, bool down, bool over, bool up, std::uint16_t characterId, std::uint16_t depth,
                  const SwfMatrix& matrix, const SwfCxform& cxform);
  virtual ~SwfButtonRecord() = default;
  virtual void Write(SwfStream& out) const;

private:
  bool hitTest_, down_, over_, up_;
  std::uint16_t characterId_, depth_;
  SwfMatrix matrix_;
  SwfCxform cxform_;
};

class SwfButtonCondAction {
public:
  // 1 OverDownToIdle; 2..9 IdleToOverDown, OutDownToIdle, OutDownToOverDown,
  // OverDownToOutDown, OverDownToOverUp, OverUpToOverDown, OverUpToIdle,
  // IdleToOverUp; other numbers do nothing.
  void AddCondition(int n);
  void AddAction(std::unique_ptr<SwfAction> action);
  // The record with its size field (0 for the last record of the button).
  void Write(SwfStream& out, bool last) const;
  std::uint8_t Condition1() const { return cond1_; }
  std::uint8_t Condition2() const { return cond2_; }

private:
  std::uint8_t cond1_ = 0, cond2_ = 0;
  SwfActionList actions_;
};

class SwfDefineButton2 : public SwfCharacterTag {
public:
  explicit SwfDefineButton2(bool trackAsMenu) : trackAsMenu_(trackAsMenu) {}
  void AddButtonRecord(std::unique_ptr<SwfButtonRecord> record);
  void AddCondAction(std::unique_ptr<SwfButtonCondAction> condAction);
  void Write(SwfStream& out) const override;

private:
  bool trackAsMenu_;
  std::vector<std::unique_ptr<SwfButtonRecord>> records_;
  std::vector<std::unique_ptr<SwfButtonCondAction>> condActions_;
};
