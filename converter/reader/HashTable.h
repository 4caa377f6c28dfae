// OfficeArt property tables (OfficeArtFOPT): simple and complex properties of
// a shape, slide or the drawing group, kept for lookup by property id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "converter/reader/List.h"
#include "converter/reader/Object.h"
#include "converter/reader/Records.h"

class ConversionLog;

class HashTableEntry : public Object {
public:
  HashTableEntry(uint16_t propertyId, uint32_t value);
  HashTableEntry(const HashTableEntry& other);
  std::unique_ptr<Object> Clone() const override;
  uint32_t GetInfoWord() const override { return value_; }

  uint16_t GetPropertyId() const { return uint16_t(GetId()); }
  uint32_t GetValue() const { return value_; }
  void SetValue(uint32_t value) { value_ = value; }
  bool IsComplex() const { return complex_; }
  void SetComplex(bool complex) { complex_ = complex; }
  // The complex data (empty for a simple property).
  const std::vector<uint8_t>& GetComplexData() const { return data_; }
  void SetComplexData(std::vector<uint8_t> data) { data_ = std::move(data); }

private:
  uint32_t value_;
  bool complex_ = false;
  std::vector<uint8_t> data_;
};

class HashTable : public Object {
public:
  static constexpr int kBuckets = 10;
  // A table has room for this many properties (the record instance is 12
  // bits, so a file can claim up to 4095); further ones are read past.
  static constexpr uint32_t kMaxProperties = 400;

  HashTable() = default;
  HashTable(const HashTable& other);

  void AddEntry(std::unique_ptr<HashTableEntry> entry);
  HashTableEntry* GetEntry(uint16_t propertyId) const;
  // Reads a table body of `count` properties from the stream's position, on
  // a clone: the caller's position does not move. Only the body's
  // `bodyLength` bytes are read.
  void Read(const DocStream& stream, uint32_t bodyLength, uint32_t count);
  // The same over a body held in memory.
  void Read(const uint8_t* body, size_t length, uint32_t count);
  void Print(ConversionLog* log) override;
  int EntryCount() const;
  // Every entry, bucket by bucket (for dumps).
  std::vector<const HashTableEntry*> Entries() const;

private:
  List buckets_[kBuckets];
};

// The complex data of an array property (IMsoArray) or of the shape name.
class IMSOArray : public Object {
public:
  static constexpr uint16_t kShapeNameProperty = 896;

  explicit IMSOArray(const HashTableEntry& entry);
  uint16_t GetCount() const { return count_; }
  uint16_t GetAllocated() const { return allocated_; }
  uint16_t GetElementSize() const { return elementSize_; }
  const std::vector<uint8_t>& GetElements() const { return elements_; }
  uint32_t GetShadeColor(int i) const;
  uint8_t GetShadeRatio(int i) const;
  // Little-endian values at a byte offset of the elements; 0 outside them.
  uint16_t GetUInt16At(size_t offset) const;
  uint32_t GetUInt32At(size_t offset) const;

private:
  uint16_t count_ = 0, allocated_ = 0, elementSize_ = 0;
  std::vector<uint8_t> elements_;
};
