// A generic tree of PowerPoint records built from the bytes of a container
// body (used for the PowerPoint 2002 timing data). Containers (recVer 0xF)
// hold their children, atoms a copy of their body.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecordNode {
public:
  RecordNode(uint32_t headerWord, uint32_t length, RecordNode* parent)
      : headerWord_(headerWord), length_(length), parent_(parent) {}
  virtual ~RecordNode() = default;
  RecordNode(const RecordNode&) = delete;
  RecordNode& operator=(const RecordNode&) = delete;

  virtual bool IsContainer() const = 0;
  uint32_t GetHeaderWord() const { return headerWord_; }
  uint16_t GetType() const { return uint16_t(headerWord_ >> 16); }
  uint16_t GetInstance() const { return uint16_t((headerWord_ & 0xFFFF) >> 4); }
  uint8_t GetVersion() const { return headerWord_ & 0xF; }
  uint32_t GetLength() const { return length_; }
  RecordNode* GetParent() const { return parent_; }

private:
  uint32_t headerWord_;
  uint32_t length_;
  RecordNode* parent_;
};

class RecordAtom : public RecordNode {
public:
  RecordAtom(uint32_t headerWord, uint32_t length, RecordNode* parent, const uint8_t* body)
      : RecordNode(headerWord, length, parent), body_(body, body + length) {}
  bool IsContainer() const override { return false; }
  const std::vector<uint8_t>& GetBody() const { return body_; }

private:
  std::vector<uint8_t> body_;
};

class RecordContainer : public RecordNode {
public:
  // Containers nested deeper than this are not built (a real timing tree is
  // about a dozen levels deep).
  static constexpr int kMaxDepth = 64;

  // Builds the subtree of a body of `available` bytes (the declared length
  // is kept; only the bytes that exist are read).
  RecordContainer(uint32_t headerWord, uint32_t length, RecordNode* parent, const uint8_t* body,
                  size_t available, int depth = 0);
  bool IsContainer() const override { return true; }
  // A copy of the child list.
  std::vector<RecordNode*> GetChildren() const;
  size_t ChildCount() const { return children_.size(); }
  // The first fault met while building this subtree ("record 0x.. at offset
  // ..: length .. runs past its parent"), empty when there was none.
  const std::string& GetDamage() const { return damage_; }

private:
  std::vector<std::unique_ptr<RecordNode>> children_;
  std::string damage_;
};
