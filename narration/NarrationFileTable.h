// The narration file of every slide: index = slide number, entry 0 unused.
// An empty entry means the slide has no narration file.
#pragma once

#include <memory>
#include <string>
#include <vector>

class NarrationFileTable {
public:
  explicit NarrationFileTable(std::u16string folder = u"") : folder_(std::move(folder)) {}

  void SetSize(int n);
  void SetAt(const std::u16string& path, int index);
  std::u16string GetAt(int index) const;
  // The first slide from 1 up whose entry is exactly the path; -1 when none
  // (and always for fewer than two entries).
  int Find(const std::u16string& path) const;
  bool Contains(const std::u16string& path) const { return Find(path) >= 0; }
  void SetFolder(const std::u16string& folder) { folder_ = folder; }
  const std::u16string& GetFolder() const { return folder_; }
  int GetCount() const { return int(paths_.size()); }
  // Same count and entries, empty folder.
  std::unique_ptr<NarrationFileTable> Clone() const;

private:
  std::u16string folder_;
  std::vector<std::u16string> paths_;
};
