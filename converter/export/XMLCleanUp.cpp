#include "converter/export/XMLCleanUp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unordered_map>
#include <vector>

#include "converter/base/WException.h"
#include "converter/export/LessonRecords.h"
#include "converter/reader/FileElement.h"
#include "converter/reader/Presentation.h"
#include "converter/reader/Slide.h"
#include "shared/TextConversion.h"

namespace {

// Element files are bare names inside the export folder.
bool IsBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string InFolder(const Presentation& p, const std::string& name) {
  return WideToUtf8(p.GetExportFolder()) + "/" + name;
}

// A 64-bit FNV-1a digest of the file's bytes; false when it cannot be read.
bool Digest(const std::string& path, uint64_t& digest) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  uint64_t h = 14695981039346656037ull;
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ uint8_t(buffer[i])) * 1099511628211ull;
  }
  if (in.bad()) return false;
  digest = h;
  return true;
}

}  // namespace

void XMLCleanUp::AddFileElement(const Presentation& presentation, const std::string& reference,
                                const std::string& fileName) {
  Guarded("XMLCleanUp::AddFileElement", [&] {
    if (reference.empty() || !IsBareName(fileName)) return;
    std::ifstream in(InFolder(presentation, fileName), std::ios::binary | std::ios::ate);
    if (!in) return;
    const std::streamoff end = in.tellg();
    if (end < 0) return;
    // The size is the record's id; files past 2 GB share the largest id
    // and are told apart by their bytes.
    const int32_t size = int32_t(std::min<std::streamoff>(end, std::numeric_limits<int32_t>::max()));
    auto record = std::make_unique<FileElement>(reference, fileName, size);
    std::deque<std::unique_ptr<FileElement>>& same = bySize_[size];
    // Second among its size when that size is the smallest recorded, else first.
    if (!same.empty() && bySize_.begin()->first == size) {
      std::unique_ptr<FileElement> head = std::move(same.front());
      same.front() = std::move(record);
      same.push_front(std::move(head));
    } else {
      same.push_front(std::move(record));
    }
    changed_ = true;
  });
}

void XMLCleanUp::Settle() const {
  if (!changed_) return;
  auto files = std::make_unique<List>();
  for (const auto& [size, records] : bySize_)
    for (const auto& record : records) files->Add(std::make_unique<FileElement>(*record));
  files_ = std::move(files);
  changed_ = false;
}

bool XMLCleanUp::SameContent(const std::string& first, const std::string& second) {
  if (first == second) return false;
  std::ifstream a(first, std::ios::binary), b(second, std::ios::binary);
  if (!a || !b) return false;
  char x[65536], y[65536];
  for (;;) {
    a.read(x, sizeof x);
    b.read(y, sizeof y);
    if (a.gcount() != b.gcount()) return false;
    if (std::char_traits<char>::compare(x, y, size_t(a.gcount())) != 0) return false;
    if (a.gcount() == 0 || !a || !b) return a.eof() && b.eof() && !a.bad() && !b.bad();
  }
}

// Within each run of records of one size, a record is marked with the file
// name of the first earlier record of the same bytes. Files are read once
// for a digest; bytes are compared only where digests agree.
void XMLCleanUp::ProcessFileList(const Presentation& presentation) {
  Guarded("XMLCleanUp::ProcessFileList", [&] {
    Settle();
    std::vector<FileElement*> records;
    for (FileElement* f : files_->Items<FileElement>()) records.push_back(f);
    for (size_t begin = 0; begin < records.size();) {
      size_t end = begin + 1;
      while (end < records.size() && records[end]->GetId() == records[begin]->GetId()) ++end;
      if (end - begin > 1) {
        std::unordered_map<uint64_t, std::vector<FileElement*>> kept;  // digest -> unmarked records
        for (size_t i = begin; i < end; ++i) {
          FileElement* b = records[i];
          const std::string path = InFolder(presentation, b->GetPath());
          uint64_t digest = 0;
          if (!Digest(path, digest)) continue;  // cannot be compared: different from all
          std::vector<FileElement*>& same = kept[digest];
          for (FileElement* a : same) {
            if (SameContent(InFolder(presentation, a->GetPath()), path)) {
              b->SetDuplicate(a->GetPath());
              break;
            }
          }
          if (!b->GetDuplicate()) same.push_back(b);
        }
      }
      begin = end;
    }
    auto marked = std::make_unique<List>();
    bySize_.clear();
    for (const FileElement* f : files_->Items<FileElement>())
      if (f->GetDuplicate()) {
        marked->Add(std::make_unique<FileElement>(*f));
        bySize_[f->GetId()].push_back(std::make_unique<FileElement>(*f));
      }
    files_ = std::move(marked);
  });
}

void XMLCleanUp::RemoveDuplicateFiles(const Presentation& presentation, LessonRecords& records) {
  Settle();
  std::unordered_map<std::string, std::string> keptFor;
  for (const FileElement* f : files_->Items<FileElement>())
    if (f->GetDuplicate()) keptFor.emplace(f->GetPath(), *f->GetDuplicate());
  if (keptFor.empty()) return;
  for (const Slide* s : presentation.slides.Items<Slide>()) {
    const SlideLessonRecords* slideRecords = records.Find(*s);
    if (!slideRecords) continue;
    for (auto& [name, record] : slideRecords->Instances()) {
      auto it = keptFor.find(record->elementFile);
      if (it == keptFor.end() || !IsBareName(record->elementFile)) continue;
      std::error_code ignored;
      std::filesystem::remove(InFolder(presentation, record->elementFile), ignored);
      record->elementFile = it->second;
    }
  }
}
