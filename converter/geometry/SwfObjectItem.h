// One SWF record carried in a List, from the exporters that make records to
// the movie or sprite that finally takes them.
#pragma once

#include <memory>

#include "converter/reader/Object.h"

class SwfTag;

class SwfObjectItem : public Object {
public:
  explicit SwfObjectItem(std::unique_ptr<SwfTag> tag);
  // Deletes the record unless a receiver took it.
  ~SwfObjectItem() override;
  SwfObjectItem(const SwfObjectItem&) = delete;
  SwfObjectItem& operator=(const SwfObjectItem&) = delete;

  SwfTag* GetTag() const { return tag_.get(); }
  // Hands the record to a movie or sprite; the item then holds none.
  std::unique_ptr<SwfTag> ReleaseTag() { return std::move(tag_); }

private:
  std::unique_ptr<SwfTag> tag_;
};
