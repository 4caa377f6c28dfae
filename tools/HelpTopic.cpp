/*
 * Maps a topic reference to a path and opens it. The text is split at its first "::", both halves
 * get forward slashes, and the page is looked for in a folder named like the help file.
 * ResolveHelpTopic falls back to the help file when there is no usable page.
 */
#include "tools/HelpTopic.h"

#include "platform/base/AsciiCase.h"
#include "shared/SafeOpen.h"

#include <sys/stat.h>

#include <cstdio>

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole parts between slashes, so "a/../b" is caught while "a..b/c" passes.
bool ClimbsOut(const std::string& topic) {
  std::size_t start = 0;
  while (start <= topic.size()) {
    std::size_t end = topic.find('/', start);
    if (end == std::string::npos) end = topic.size();
    if (topic.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string WithoutChmExtension(const std::string& helpFile) {
  const std::size_t dot = helpFile.rfind('.');
  // A dot before a slash belongs to a folder name: "v1.2/help" stays whole.
  if (dot == std::string::npos || helpFile.find('/', dot) != std::string::npos) return helpFile;
  return platform::base::EqualsNoCase(helpFile.substr(dot), ".chm") ? helpFile.substr(0, dot) : helpFile;
}

}  // namespace

std::string ResolveHelpTopic(const std::string& reference) {
  const std::size_t split = reference.find("::");
  if (split == std::string::npos) return reference;
  std::string helpFile = reference.substr(0, split);
  std::string topic = reference.substr(split + 2);
  std::replace(helpFile.begin(), helpFile.end(), '\\', '/');
  std::replace(topic.begin(), topic.end(), '\\', '/');
  // A topic of slashes only becomes empty and so opens the help file.
  topic.erase(0, topic.find_first_not_of('/'));
  if (!topic.empty() && !ClimbsOut(topic)) {
    const std::string page = WithoutChmExtension(helpFile) + "/" + topic;
    if (IsRegularFile(page)) return page;
  }
  return helpFile;
}

void OpenHelpTopicReference(const std::string& reference) {
  std::string message;
  if (!OpenSafely(ResolveHelpTopic(reference), message))
    std::fprintf(stderr, "GoToHelpTopic: %s\n", message.c_str());
}
