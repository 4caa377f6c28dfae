/*
 * Builds and copies element records; the copy takes the duplicate's name along, so a clone answers
 * GetDuplicate as its source does.
 */
#include "converter/reader/FileElement.h"

FileElement::FileElement(std::string name, std::string path, int32_t elementId)
    : name_(std::move(name)), path_(std::move(path)), elementId_(elementId) {}

FileElement::FileElement(const FileElement& other)
    : ListNode(other),
      name_(other.name_),
      path_(other.path_),
      elementId_(other.elementId_),
      duplicate_(other.duplicate_) {}

std::unique_ptr<Object> FileElement::Clone() const { return std::make_unique<FileElement>(*this); }
