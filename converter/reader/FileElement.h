#pragma once
// One written element file, as the duplicate-file clean-up keeps it: name,
// path, element id (what GetId answers) and, once known, the name of the
// file that duplicates it. Its node item and chain stay empty.
#include <optional>
#include <string>

#include "converter/reader/List.h"

class FileElement : public ListNode {
public:
  FileElement(std::string name, std::string path, int32_t elementId);
  FileElement(const FileElement& other);

  int32_t GetId() const override { return elementId_; }
  std::unique_ptr<Object> Clone() const override;

  const std::string& GetName() const { return name_; }
  const std::string& GetPath() const { return path_; }
  int32_t GetElementId() const { return elementId_; }
  // Null until set.
  const std::string* GetDuplicate() const { return duplicate_ ? &*duplicate_ : nullptr; }
  void SetDuplicate(std::string name) { duplicate_ = std::move(name); }

private:
  std::string name_;
  std::string path_;
  int32_t elementId_;
  std::optional<std::string> duplicate_;
};
