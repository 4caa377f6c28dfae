/*
 * Keeps the constructor and destructor where SwfTag is complete, which deleting the record
 * requires.
 */
#include "converter/geometry/SwfObjectItem.h"

#include "converter/swf/SwfTag.h"

SwfObjectItem::SwfObjectItem(std::unique_ptr<SwfTag> tag) : tag_(std::move(tag)) {}
SwfObjectItem::~SwfObjectItem() = default;
