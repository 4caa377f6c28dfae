#pragma once
// Base of every piece of the converter's document model: a numeric id drawn
// from one process-wide counter, and the generic operations that let list
// code import, print, find and sort any model object. The model exports
// nothing itself: the export folders of the converter do that.
#include <cstdint>
#include <memory>
#include <string>

class ConversionLog;
class GStream;
class List;

class Object {
public:
  // Takes the counter's current value as id and advances the counter.
  Object();
  // A copy is a new object: it draws a new id too.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  virtual int32_t GetId() const { return id_; }
  virtual void SetId(int32_t id) { id_ = id; }
  // Imports the object's content from the stream; returns the stream.
  // Unknown record types go to `unknown`.
  virtual GStream* Import(GStream* stream, List* unknown, ConversionLog* log);
  // Takes an object into this one; the base keeps nothing (the object is
  // destroyed).
  virtual void Add(std::unique_ptr<Object> object);
  // Appends " Object...<id>" to the text.
  virtual void AppendDescription(std::string& text) const;
  // "Object...<id>"
  virtual std::string ToString() const;
  virtual void Print(ConversionLog* log);
  // A new copy, or null for objects that cannot be copied.
  virtual std::unique_ptr<Object> Clone() const;
  // The value List::ToString shows beside the id; 0 unless a class has one.
  virtual uint32_t GetInfoWord() const { return 0; }

  // The process-wide counter. Reset is for tests: ids start at 0 when the
  // program starts and are never reset by the converter itself.
  static void ResetIdCounter(int32_t next = 0);
  static int32_t PeekNextId();

private:
  static int32_t NextId();
  int32_t id_;
};
