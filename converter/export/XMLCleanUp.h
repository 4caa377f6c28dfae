// The clean-up of duplicate element files: the lesson pass records every
// element file it ties to an instance; once the timelines are written the
// files whose bytes equal another recorded file of the same size are
// deleted and their instances re-pointed at the file that stays.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "converter/reader/FileElement.h"
#include "converter/reader/List.h"

class Presentation;
class LessonRecords;

class XMLCleanUp {
public:
  XMLCleanUp() = default;
  XMLCleanUp(const XMLCleanUp&) = delete;
  XMLCleanUp& operator=(const XMLCleanUp&) = delete;

  // Records the file (relative to the export folder) shown by the named
  // instance, by size; a file that does not open, or an empty reference,
  // records nothing. A file name that would leave the export folder is
  // refused.
  void AddFileElement(const Presentation& presentation, const std::string& reference,
                      const std::string& fileName);
  // Marks each file whose bytes equal an earlier recorded file of the same
  // size and keeps only the marked records.
  void ProcessFileList(const Presentation& presentation);
  // Deletes the marked files that instances name and points those
  // instances at the file that stays.
  void RemoveDuplicateFiles(const Presentation& presentation, LessonRecords& records);

  // The records in order: FileElement items (name = reference, path = the
  // file name, id = the size in bytes).
  const List& Files() const {
    Settle();
    return *files_;
  }

  // True when both files open and hold the same bytes; the same path, or a
  // file that cannot be opened, counts as different.
  static bool SameContent(const std::string& first, const std::string& second);

private:
  // The records by size, each size's records in the order a list sorted by
  // insertion keeps them (a new record goes before the others of its size,
  // or second when its size is the smallest so far): a deck writes a file
  // or more a slide, and inserting each into one sorted list took time in
  // proportion to the files written before it.
  std::map<int32_t, std::deque<std::unique_ptr<FileElement>>> bySize_;
  void Settle() const;  // the list from the records, when they changed
  mutable bool changed_ = false;
  mutable std::unique_ptr<List> files_ = std::make_unique<List>();
};
