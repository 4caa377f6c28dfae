#include "tools/WorkFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

bool CreateWorkFile(const std::string& target, std::string& workPath) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    workPath = target + ".part" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    // Not mkstemp: that would leave the finished file readable by its owner only.
    const int fd = open(workPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}
