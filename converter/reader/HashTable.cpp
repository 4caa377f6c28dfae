/*
 * Stores properties in buckets chosen by id modulo kBuckets and decodes them from a table body.
 * Read makes two passes over the body: first the fixed 6-byte entries, then the complex data that
 * follows them. IMSOArray later interprets one entry's complex data as an array or a shape name.
 */
#include "converter/reader/HashTable.h"

#include <algorithm>

#include "converter/base/ConversionLog.h"
#include "converter/base/WException.h"
#include "converter/reader/GStream.h"
#include "platform/base/ByteOrder.h"

using platform::base::Le16;

HashTableEntry::HashTableEntry(uint16_t propertyId, uint32_t value) : value_(value) { SetId(propertyId); }

HashTableEntry::HashTableEntry(const HashTableEntry& other)
    : Object(other), value_(other.value_), complex_(other.complex_), data_(other.data_) {
  SetId(other.GetId());
}

std::unique_ptr<Object> HashTableEntry::Clone() const { return std::make_unique<HashTableEntry>(*this); }

HashTable::HashTable(const HashTable& other) : Object(other) {
  for (int b = 0; b < kBuckets; ++b) {
    for (const HashTableEntry* item : other.buckets_[b].Items<HashTableEntry>())
      buckets_[b].Add(std::make_unique<HashTableEntry>(*item));
  }
}

// Ids already present are not looked for, so a repeated id goes to the same bucket again. The
// unsigned cast keeps the index from going negative.
void HashTable::AddEntry(std::unique_ptr<HashTableEntry> entry) {
  Guarded("HashTable::AddEntry",
          [&] { buckets_[uint32_t(entry->GetId()) % kBuckets].Add(std::move(entry)); });
}

HashTableEntry* HashTable::GetEntry(uint16_t propertyId) const {
  // The bucket rule must match AddEntry's: id 896 is sought in bucket 6.
  return Guarded("HashTable::GetEntry", [&] {
    return static_cast<HashTableEntry*>(buckets_[propertyId % kBuckets].FindObject(propertyId));
  });
}

// The order is not that of the file: id 21 in bucket 1 comes before id 12 in bucket 2.
std::vector<const HashTableEntry*> HashTable::Entries() const {
  std::vector<const HashTableEntry*> out;
  for (const List& b : buckets_)
    for (const HashTableEntry* e : b.Items<HashTableEntry>()) out.push_back(e);
  return out;
}

int HashTable::EntryCount() const {
  int n = 0;
  for (const List& b : buckets_) n += b.Count();
  return n;
}

void HashTable::Read(const DocStream& stream, uint32_t bodyLength, uint32_t count) {
  Guarded("HashTable::Read", [&] {
    std::unique_ptr<DocStream> clone = stream.Clone();
    // Sized by what the stream still holds, so an overlong bodyLength does not cause a huge
    // allocation.
    std::vector<uint8_t> body(std::min<uint64_t>(bodyLength, clone->Left()));
    clone->Read(body.data(), body.size());
    Read(body.data(), body.size(), count);
  });
}

void HashTable::Read(const uint8_t* body, size_t length, uint32_t count) {
  Guarded("HashTable::Read", [&] {
    GStream s(body, length);
    // Each property takes 6 bytes: a claim beyond the body is cut to it.
    count = std::min<uint32_t>(count, uint32_t(length / 6));
    std::vector<HashTableEntry*> complexEntries;
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t w = s.ReadUInt16();
      uint32_t v = s.ReadUInt32();
      // Surplus entries are skipped only after their 6 bytes are read, so the complex data still
      // starts at the right place.
      if (i >= kMaxProperties) continue;
      // The low 14 bits are the id and the top bit marks complex data: 0xC145 is property 325,
      // complex.
      auto e = std::make_unique<HashTableEntry>(uint16_t(w & 0x3FFF), v);
      e->SetComplex((w & 0x8000) != 0);
      if (e->IsComplex() && v != 0) complexEntries.push_back(e.get());
      AddEntry(std::move(e));
    }
    // Complex data lies in the order of the entries, hence the separate list instead of a walk
    // over the buckets. With two entries of lengths 10 and 4, the data starts at offsets 12 and
    // 22.
    for (HashTableEntry* e : complexEntries) {
      // A complex value longer than what is left keeps what the body gives.
      std::vector<uint8_t> data = s.ReadBytes(e->GetValue());
      // Array length rule: an element size of 0xFFF0 or more means the stored
      // length leaves out the 6-byte array header.
      if (e->GetValue() > 5 && data.size() > 5 && data[4] >= 0xF0 && data[5] == 0xFF) {
        // Left unread, these 6 bytes would shift every later complex value. A stored length of 16
        // thus yields 22 bytes.
        std::vector<uint8_t> more = s.ReadBytes(6);
        data.insert(data.end(), more.begin(), more.end());
      }
      e->SetComplexData(std::move(data));
    }
  });
}

void HashTable::Print(ConversionLog* log) {
  if (!log || !log->IsLevelOn(2)) return;
  log->Debug("HashTable:\n", 2);
  for (List& b : buckets_) log->Debug(b.ToString(false), 2);
}

IMSOArray::IMSOArray(const HashTableEntry& entry) {
  Guarded("IMSOArray::IMSOArray", [&] {
    const std::vector<uint8_t>& d = entry.GetComplexData();
    // The name has no array header: all its bytes are elements, counted in 2-byte units.
    if (entry.GetPropertyId() == kShapeNameProperty) {
      count_ = uint16_t(std::min<size_t>(d.size() / 2, 0xFFFF));
      elements_ = d;
      return;
    }
    GStream s(d.data(), d.size());
    count_ = s.ReadUInt16();
    allocated_ = s.ReadUInt16();
    elementSize_ = s.ReadUInt16();
    // Offsets in the getters count from behind the 6-byte header.
    if (d.size() > 6) elements_.assign(d.begin() + 6, d.end());
  });
}

uint16_t IMSOArray::GetUInt16At(size_t offset) const {
  if (offset + 2 > elements_.size()) return 0;
  return Le16(elements_.data() + offset);
}

uint32_t IMSOArray::GetUInt32At(size_t offset) const {
  if (offset + 4 > elements_.size()) return 0;
  return uint32_t(GetUInt16At(offset)) | (uint32_t(GetUInt16At(offset + 2)) << 16);
}

uint32_t IMSOArray::GetShadeColor(int i) const { return i < 0 ? 0 : GetUInt32At(size_t(i) * elementSize_); }

// The position follows the 4-byte colour in an element: with size 8, element 2 has its colour at
// 16 and position at 20. Position 0x8000 gives 128, and 0x10000 or more gives 255.
uint8_t IMSOArray::GetShadeRatio(int i) const {
  uint32_t pos = i < 0 ? 0 : GetUInt32At(size_t(i) * elementSize_ + 4);
  return pos == 0x10000 ? 255 : uint8_t(std::min<uint32_t>(pos >> 8, 255));
}
