/*
 * Wraps POSIX calls in small free functions that query, read, write, copy, move and delete files
 * and find the standard folders. WriteFileAtomic and CopyFile share one path: OpenTempBeside makes
 * a file in the target's own folder, content and mode go into it, and a rename or link then gives
 * it the target's name. Deletion runs from RemoveTree through EmptyTree to the recursive EmptyAt,
 * which works relative to open folder descriptors. The state kept between calls is the temporary
 * root in Holder(), made by TempRoot under a mutex and removed by the holder's destructor.
 */
#include "platform/fs/Fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform::fs {
namespace {

// Deeper trees are left in place: each level holds one open descriptor.
constexpr int kMaxTreeDepth = 256;
constexpr size_t kCopyBuffer = 1 << 16;

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".". A trailing slash counts as the last
// one, so "/a/b/" gives "/a/b"; MakeFolders copes with that.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take fewer bytes than asked, so the pointer and the remaining size move on by n until
// nothing is left. A result of 0 counts as failure, since retrying it could loop for ever.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A file's name lives in its folder, so the folder needs its own flush for a rename to last.
// Failures are ignored: the new content is already in place by then.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A temporary file beside the target, open for writing; -1 on failure.
int OpenTempBeside(const std::string& target, std::string* tempPath) {
  // For "/a/b.txt" the template is "/a/.b.txt.XXXXXX". Staying in the target's folder keeps both
  // names on one file system, which rename and link need.
  std::string temp = ParentOf(target) + "/." + BaseOf(target) + ".XXXXXX";
  // mkostemp creates the file with mode 0600, so callers set the final mode with fchmod. tempPath
  // is set only on success; CopyFile reads an empty name as nothing to delete.
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd >= 0) *tempPath = temp;
  return fd;
}

// Gives the finished temporary file the target's name.
bool PlaceTemp(const std::string& temp, const std::string& target, bool replace) {
  if (replace) return rename(temp.c_str(), target.c_str()) == 0;
  // The kernel checks for the name and takes it in one step, so a target that appears during the
  // copy is still kept.
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace rename: a hard link fails on an
  // existing name just the same.
  if (link(temp.c_str(), target.c_str()) != 0) return false;
  unlink(temp.c_str());
  return true;
}

bool CopyContent(int in, int out) {
  std::string buffer(kCopyBuffer, '\0');
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) return false;
  }
}

void EmptyAt(int dirfd, int depth) {
  // closedir also closes the descriptor under the stream, so the listing runs on a duplicate and
  // dirfd stays open for the calls below and for the caller, who owns it.
  int fd = dup(dirfd);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  // Names are gathered first so that deletions do not disturb the readdir loop. The stream is
  // closed before the recursion, so its descriptor is not held at each level.
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    struct stat st;
    if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(st.st_mode)) {
      unlinkat(dirfd, name.c_str(), 0);
      continue;
    }
    if (depth < kMaxTreeDepth) {
      // O_NOFOLLOW repeats the link check at open time: if the entry became a link after fstatat,
      // the open fails and the recursion stays inside the tree.
      int sub = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) {
        EmptyAt(sub, depth + 1);
        close(sub);
      }
    }
    // This works only on an empty folder, so one with leftovers stays, as does a filled one met at
    // depth 256.
    unlinkat(dirfd, name.c_str(), AT_REMOVEDIR);
  }
}

// Only an absolute value counts; an unset, empty or relative one gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : fallback;
}

// The private temporary folder, removed when this copy of the library ends
// (process exit, or unloading of the module holding it). A forked child
// leaves its parent's folder alone.
struct TempRootHolder {
  std::mutex mutex;
  std::string path;
  // A forked child inherits path and owner but has another pid, which is how the destructor and
  // TempRoot tell the two processes apart.
  pid_t owner = 0;
  ~TempRootHolder() {
    if (!path.empty() && getpid() == owner) RemoveTree(path);
  }
};

TempRootHolder& Holder() {
  static TempRootHolder holder;
  return holder;
}

}  // namespace

EntryType TypeOf(const std::string& path, bool followLinks) {
  struct stat st;
  // A failed stat reads as None whatever its cause, so a path that may not be searched looks like
  // a missing one.
  if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return EntryType::None;
  if (S_ISREG(st.st_mode)) return EntryType::File;
  if (S_ISDIR(st.st_mode)) return EntryType::Folder;
  if (S_ISLNK(st.st_mode)) return EntryType::Symlink;
  return EntryType::Other;
}

bool IsFile(const std::string& path) { return TypeOf(path) == EntryType::File; }
bool IsFolder(const std::string& path) { return TypeOf(path) == EntryType::Folder; }
bool Exists(const std::string& path) { return !path.empty() && TypeOf(path, false) != EntryType::None; }

int64_t FileSize(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FreeSpace(const std::string& path, uint64_t* bytes) {
  struct statvfs sv;
  if (statvfs(path.c_str(), &sv) != 0) return false;
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes. The cast comes first so that the product is 64 bits wide.
  if (bytes) *bytes = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
  return true;
}

bool ModifiedTime(const std::string& path, int64_t* nanoseconds) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (nanoseconds) *nanoseconds = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

int Mode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  // The mask drops the file type but keeps the set-id and sticky bits: 0100644 becomes 0644.
  return static_cast<int>(st.st_mode & 07777);
}

bool SetMode(const std::string& path, int mode) {
  return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool ReadFile(const std::string& path, std::string* out, uint64_t maxBytes) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A folder can be opened read-only, so it has to be ruled out here.
  bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  std::string data;
  char buffer[1 << 14];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // Tested before appending, so data never outgrows maxBytes; a file of exactly maxBytes passes.
    // On failure *out is left untouched.
    if (data.size() + static_cast<uint64_t>(n) > maxBytes)
      ok = false;
    else
      data.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  if (ok && out) *out = std::move(data);
  return ok;
}

bool WriteFileAtomic(const std::string& path, const std::string& data, int mode) {
  // A negative mode means the existing file's mode, and 0644 when Mode finds no file.
  if (mode < 0) mode = Mode(path);
  if (mode < 0) mode = 0644;
  std::string temp;
  int fd = OpenTempBeside(path, &temp);
  if (fd < 0) return false;
  // fchmod applies the mode without the umask. fsync comes before the rename, so the target's name
  // is not given to content that has yet to reach the disk.
  bool ok =
      WriteAll(fd, data.data(), data.size()) && fchmod(fd, static_cast<mode_t>(mode)) == 0 && fsync(fd) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(ParentOf(path));
  return true;
}

bool AppendFile(const std::string& path, const std::string& data) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  return close(fd) == 0 && ok;
}

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // The early Exists check only saves a useless copy; PlaceTemp makes the final decision.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || (failIfExists && Exists(target))) {
    close(in);
    return false;
  }
  std::string temp;
  int out = OpenTempBeside(target, &temp);
  bool ok = out >= 0 && CopyContent(in, out) && fchmod(out, st.st_mode & 0777) == 0;
  if (ok) {
    // Set after the content, because each write would move the modification time on. A failure
    // here does not fail the copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
  }
  close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  if (ok) ok = PlaceTemp(temp, target, !failIfExists);
  if (!ok && !temp.empty()) unlink(temp.c_str());
  return ok;
}

bool MoveFile(const std::string& source, const std::string& target, bool replace) {
  // Links are not followed, so a dangling link still counts as a source.
  if (TypeOf(source, false) == EntryType::None) return false;
  if (replace) {
    if (rename(source.c_str(), target.c_str()) == 0) return true;
  } else {
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EINVAL || errno == ENOSYS) {
      if (Exists(target)) return false;
      if (rename(source.c_str(), target.c_str()) == 0) return true;
    }
  }
  // errno comes from the last rename tried. Only EXDEV leads to a copy; CopyFile refuses folders,
  // so a folder does not move across file systems and stays where it was.
  if (errno != EXDEV) return false;
  // Across file systems: the source goes only after its copy is complete.
  if (!CopyFile(source, target, !replace)) return false;
  return unlink(source.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  if (TypeOf(path, false) == EntryType::Folder) return false;
  return unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path, int mode) {
  return mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool MakeFolders(const std::string& path, int mode) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  std::string parent = ParentOf(path);
  // The recursion climbs until it meets an existing folder, "." or "/", then creates folders on
  // the way back down.
  if (parent != path && parent != "." && parent != "/" && !IsFolder(parent) && !MakeFolders(parent, mode))
    return false;
  // mkdir also fails when the folder has appeared meanwhile, as with "/a/b/", where the recursion
  // already made "/a/b"; the second test accepts that.
  return MakeFolder(path, mode) || IsFolder(path);
}

bool RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool ListFolder(const std::string& path, std::vector<Entry>* entries) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    Entry entry{name, EntryType::Other};
    // After fdopendir the stream owns fd, which stays usable here until closedir. If the entry has
    // vanished, its type stays Other.
    if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISREG(st.st_mode))
        entry.type = EntryType::File;
      else if (S_ISDIR(st.st_mode))
        entry.type = EntryType::Folder;
      else if (S_ISLNK(st.st_mode))
        entry.type = EntryType::Symlink;
    }
    // Entries are added to what the vector already holds; it is not cleared.
    if (entries) entries->push_back(entry);
  }
  closedir(dir);
  return true;
}

bool EmptyTree(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  EmptyAt(fd, 0);
  close(fd);
  return true;
}

bool RemoveTree(const std::string& path) {
  EntryType type = TypeOf(path, false);
  if (type == EntryType::None) return false;
  if (type != EntryType::Folder) return unlink(path.c_str()) == 0;
  // The result is not needed: rmdir fails if anything was left inside.
  EmptyTree(path);
  return rmdir(path.c_str()) == 0;
}

std::string TempRoot() {
  TempRootHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  // The stored folder is reused only by the process that made it and while it still exists;
  // otherwise a new one is made.
  if (!h.path.empty() && h.owner == getpid() && IsFolder(h.path)) return h.path;
  std::string base = EnvOr("TMPDIR", "/tmp");
  if (!IsFolder(base)) base = "/tmp";
  std::string templ = base + "/fenwright-XXXXXX";
  if (!mkdtemp(templ.data())) return std::string();
  h.path = templ;
  h.owner = getpid();
  return h.path;
}

std::string MakePrivateFolder(const std::string& prefix) {
  std::string root = TempRoot();
  if (root.empty()) return root;
  std::string templ = root + "/" + prefix + "XXXXXX";
  return mkdtemp(templ.data()) ? templ : std::string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry gives 0 with found still null, so both are tested. pw_dir points into
  // buffer and is copied into the returned string.
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return std::string();
}

std::string DataHome() {
  std::string home = HomeFolder();
  // Without a home the fallback is empty rather than "/.local/share" at the root.
  return EnvOr("XDG_DATA_HOME", home.empty() ? std::string() : home + "/.local/share");
}

std::string ConfigHome() {
  std::string home = HomeFolder();
  return EnvOr("XDG_CONFIG_HOME", home.empty() ? std::string() : home + "/.config");
}

std::string CommonDataFolder() {
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  if (dirs && dirs[0] == '/') {
    std::string first = dirs;
    // "/a/share:/b/share" gives "/a/share"; without a colon, find returns npos and substr keeps
    // the whole text.
    return first.substr(0, first.find(':'));
  }
  return "/usr/local/share";
}

std::string DocumentsFolder() {
  std::string home = HomeFolder();
  return EnvOr("XDG_DOCUMENTS_DIR", home.empty() ? std::string() : home + "/Documents");
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

}  // namespace platform::fs
