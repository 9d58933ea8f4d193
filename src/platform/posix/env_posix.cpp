// The POSIX (Linux) implementation of Env. Paths arrive as Windows-1252 and go
// to the system as UTF-8; names and texts from the system come back as
// Windows-1252. Keeps no state besides an atomic counter, so every member may
// be called from any thread.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "platform/posix/user_dirs.h"

namespace av::platform {

namespace {

// Phrases of the error messages (UTF-8 here, converted when thrown).
constexpr std::string_view kOpenFailed = "Datei kann nicht geöffnet werden";
constexpr std::string_view kReadFailed = "Datei kann nicht gelesen werden";
constexpr std::string_view kCreateFailed = "Datei kann nicht erstellt werden";
constexpr std::string_view kWriteFailed = "Datei kann nicht geschrieben werden";
constexpr std::string_view kSyncFailed = "Datei kann nicht auf den Datenträger geschrieben werden";
constexpr std::string_view kCloseFailed = "Datei kann nicht geschlossen werden";
constexpr std::string_view kRenameFailed = "Datei kann nicht umbenannt werden";
constexpr std::string_view kDeleteFailed = "Datei kann nicht gelöscht werden";
constexpr std::string_view kMapFailed = "Datei kann nicht in den Speicher eingeblendet werden";
constexpr std::string_view kAttributesUnreadable = "Dateiattribute können nicht gelesen werden";
constexpr std::string_view kAttributesUnwritable = "Dateiattribute können nicht gesetzt werden";
constexpr std::string_view kKindUnreadable = "Eintrag kann nicht geprüft werden";
constexpr std::string_view kListFailed = "Verzeichnis kann nicht gelesen werden";
constexpr std::string_view kCreateFolderFailed = "Verzeichnis kann nicht erstellt werden";
constexpr std::string_view kRemoveFolderFailed = "Verzeichnis kann nicht gelöscht werden";

// glibc offers the GNU strerror_r (returns the text) or the XSI one (fills the
// buffer, returns a code) depending on feature macros; these overloads read
// whichever we got.
[[maybe_unused]] const char* StrerrorResult(int rc, const char* buffer) {
  return rc == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* StrerrorResult(const char* text, const char* /*buffer*/) {
  return text;
}

std::string SystemText(int error) {
  char buffer[256] = {};
  const char* text = StrerrorResult(strerror_r(error, buffer, sizeof buffer), buffer);
  if (text == nullptr || *text == '\0') return "Systemfehler " + std::to_string(error);
  return Utf8ToAnsi(text);
}

// `what` is a UTF-8 phrase, `subject` Windows-1252 (usually the path).
[[noreturn]] void ThrowIo(std::string_view what, const std::string& subject, int error) {
  throw IoError(Utf8ToAnsi(what) + ": " + subject + "\r\n" + SystemText(error), error);
}

std::string ToSystem(const std::string& path) {
  return AnsiToUtf8(path);
}

// For calls that must see a symbolic link itself: with a trailing "/" the
// kernel would resolve the link.
std::string ToSystemNoSlash(const std::string& path) {
  std::string result = AnsiToUtf8(path);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

// Errors that mean "nothing of that name is there".
bool IsAbsence(int error) {
  return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
}

int OpenRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes a descriptor on every path out of a scope.
class ScopedFd {
 public:
  explicit ScopedFd(int fd) : fd_(fd) {}
  ~ScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads the whole file at `path` (system encoding). Returns 0 or the errno,
// and in `stage` which phrase describes the failure.
int ReadWhole(const std::string& path, std::string* out, std::string_view* stage) {
  *stage = kOpenFailed;
  ScopedFd fd(OpenRetrying(path, O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  *stage = kReadFailed;
  struct stat st;
  std::size_t capacity = 4096;
  // One byte beyond the size lets the final zero-length read land without a
  // resize for the usual case of a file that does not grow meanwhile.
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::string data(capacity, '\0');
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2);
    ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  data.resize(used);
  *out = std::move(data);
  return 0;
}

// The user's home folder in system encoding, without trailing "/" (the root
// folder gives the empty text, so that home + "/Documents" stays correct).
std::string HomeFolder() {
  std::string home = GetEnvironment("HOME");
  if (home.empty()) {
    long size_hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    int rc;
    while ((rc = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE) {
      buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      int error = rc != 0 ? rc : ENOENT;
      throw IoError(Utf8ToAnsi("Der Ordner „Dokumente“ kann nicht ermittelt werden, weil kein "
                               "Benutzerordner bekannt ist.") +
                        "\r\n" + SystemText(error),
                    error);
    }
    home = found->pw_dir;
  }
  while (!home.empty() && home.back() == '/') home.pop_back();
  return home;
}

// The documents folder of a user-dirs.dirs text, or empty when there is
// none or it names the home folder itself (how xdg-user-dirs marks a
// disabled folder).
std::string DocumentsFromUserDirs(std::string_view text, const std::string& home) {
  const std::string path = UserDirFromText(text, "XDG_DOCUMENTS_DIR", home);
  return path == home ? std::string() : path;
}

class PosixWritableFile final : public WritableFile {
 public:
  PosixWritableFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  void Append(std::string_view data) override {
    if (fd_ < 0) ThrowIo(kWriteFailed, path_, EBADF);
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowIo(kWriteFailed, path_, errno);
      }
      // A regular file accepts at least one byte or reports why not; zero
      // would loop forever, and a full disk is its only plausible cause.
      if (n == 0) ThrowIo(kWriteFailed, path_, ENOSPC);
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void Sync() override {
    if (fd_ < 0) ThrowIo(kSyncFailed, path_, EBADF);
    if (::fdatasync(fd_) != 0) ThrowIo(kSyncFailed, path_, errno);
  }

  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    // Linux releases the descriptor even when close reports EINTR; retrying
    // could close a descriptor another thread has just opened.
    if (::close(fd) != 0 && errno != EINTR) ThrowIo(kCloseFailed, path_, errno);
  }

 private:
  int fd_;
  std::string path_;  // Windows-1252, for messages
};

// Writes past the page cache (O_DIRECT), which takes only whole, aligned
// blocks from aligned memory: the bytes are collected in an aligned buffer
// and written a buffer at a time. The last, partial buffer goes through the
// cache (the descriptor drops O_DIRECT for it), which spares padding the file
// and cutting it back, and with that reading its last block again. A file
// system that refuses O_DIRECT gets all writes through its cache.
class PosixDirectFile final : public WritableFile {
 public:
  static constexpr std::size_t kAlign = 4096;
  static constexpr std::size_t kBufferSize = std::size_t{4} << 20;

  PosixDirectFile(int fd, std::string path, bool direct)
      : fd_(fd), path_(std::move(path)), direct_(direct) {
    void* memory = nullptr;
    if (::posix_memalign(&memory, kAlign, kBufferSize) != 0) {
      ::close(fd_);
      fd_ = -1;
      throw std::bad_alloc();
    }
    buffer_.reset(static_cast<char*>(memory));
  }
  ~PosixDirectFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixDirectFile(const PosixDirectFile&) = delete;
  PosixDirectFile& operator=(const PosixDirectFile&) = delete;

  void Append(std::string_view data) override {
    if (fd_ < 0) ThrowIo(kWriteFailed, path_, EBADF);
    while (!data.empty()) {
      const std::size_t n = std::min(data.size(), kBufferSize - used_);
      std::memcpy(buffer_.get() + used_, data.data(), n);
      used_ += n;
      data.remove_prefix(n);
      if (used_ == kBufferSize) WriteBuffer();
    }
  }

  void Sync() override {
    if (fd_ < 0) ThrowIo(kSyncFailed, path_, EBADF);
    WriteBuffer();
    if (::fdatasync(fd_) != 0) ThrowIo(kSyncFailed, path_, errno);
  }

  void Close() override {
    if (fd_ < 0) return;
    WriteBuffer();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowIo(kCloseFailed, path_, errno);
  }

 private:
  struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
  };

  // Writes the collected bytes: whole blocks past the cache, a partial last
  // block through it. That ends the file's aligned part; from then on it is
  // written through the cache. The cached part is handed to the disk at once
  // rather than at the next flush, so that a flush after thousands of such
  // files does not write thousands of last blocks one by one.
  void WriteBuffer() {
    if (used_ == 0) return;
    const std::size_t aligned = direct_ ? used_ / kAlign * kAlign : used_;
    if (aligned > 0) WriteAt(buffer_.get(), aligned, written_);
    if (aligned < used_) {
      StopDirect();
      WriteAt(buffer_.get() + aligned, used_ - aligned, written_ + aligned);
#ifdef SYNC_FILE_RANGE_WRITE
      ::sync_file_range(fd_, static_cast<off_t>(written_ + aligned),
                        static_cast<off_t>(used_ - aligned), SYNC_FILE_RANGE_WRITE);
#endif
    }
    written_ += used_;
    used_ = 0;
  }

  void StopDirect() {
    if (!direct_) return;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0) {
      ThrowIo(kWriteFailed, path_, errno);
    }
    direct_ = false;
  }

  void WriteAt(const char* data, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
      ssize_t n = ::pwrite(fd_, data, count, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        // Some file systems accept O_DIRECT when opening but not when
        // writing: go through the cache instead.
        if (errno == EINVAL && direct_) {
          StopDirect();
          continue;
        }
        ThrowIo(kWriteFailed, path_, errno);
      }
      if (n == 0) ThrowIo(kWriteFailed, path_, ENOSPC);
      data += n;
      count -= static_cast<std::size_t>(n);
      offset += static_cast<std::uint64_t>(n);
    }
  }

  int fd_;
  std::string path_;  // Windows-1252, for messages
  bool direct_;
  std::unique_ptr<char, FreeDeleter> buffer_;
  std::size_t used_ = 0;       // bytes collected in the buffer
  std::uint64_t written_ = 0;  // bytes before the buffer's, all written
};

class PosixSequentialFile final : public SequentialFile {
 public:
  PosixSequentialFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixSequentialFile() override { ::close(fd_); }
  PosixSequentialFile(const PosixSequentialFile&) = delete;
  PosixSequentialFile& operator=(const PosixSequentialFile&) = delete;

  std::size_t Read(char* buffer, std::size_t count) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, count);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowIo(kReadFailed, path_, errno);
    }
  }

 private:
  int fd_;
  std::string path_;  // Windows-1252, for messages
};

class PosixMappedFile final : public MappedFile {
 public:
  PosixMappedFile(void* base, std::size_t size) : base_(base), size_(size) {}
  ~PosixMappedFile() override {
    if (base_ != nullptr) ::munmap(base_, size_);
  }
  PosixMappedFile(const PosixMappedFile&) = delete;
  PosixMappedFile& operator=(const PosixMappedFile&) = delete;

  std::string_view Data() const override {
    if (base_ == nullptr) return {};
    return {static_cast<const char*>(base_), size_};
  }

 private:
  void* base_;  // null for an empty file
  std::size_t size_;
};

class PosixEnv final : public Env {
 public:
  EntryKind Kind(const std::string& path) override {
    struct stat st;
    if (::lstat(ToSystemNoSlash(path).c_str(), &st) == 0) return KindOfMode(st.st_mode);
    int error = errno;
    if (IsAbsence(error) || error == ELOOP) return EntryKind::kMissing;
    ThrowIo(kKindUnreadable, path, error);
  }

  bool FileExists(const std::string& path) override {
    std::string system_path = ToSystem(path);
    struct stat st;
    if (::stat(system_path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    if (IsAbsence(errno)) return false;
    // The entry may be there but not be examinable (e.g. a folder we may read
    // but not search): look for the name in its folder's listing.
    return NameListedAsNonFolder(system_path);
  }

  bool FolderExists(const std::string& path) override {
    struct stat st;
    return ::stat(ToSystem(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::vector<FolderEntry> ListFolder(const std::string& path) override {
    std::string folder = ToSystem(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) ThrowIo(kListFailed, path, errno);
    if (folder.back() != '/') folder += '/';
    std::vector<FolderEntry> entries;
    for (;;) {
      errno = 0;
      struct dirent* entry = ::readdir(dir);
      if (entry == nullptr) {
        int error = errno;
        ::closedir(dir);
        if (error != 0) ThrowIo(kListFailed, path, error);
        break;
      }
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      std::string child = folder + std::string(name);
      if (::lstat(child.c_str(), &st) != 0) continue;  // removed since readdir saw it
      entries.push_back({Utf8ToAnsi(name), KindOfMode(st.st_mode)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
  }

  std::string ReadFile(const std::string& path) override {
    std::string data;
    std::string_view stage;
    int error = ReadWhole(ToSystem(path), &data, &stage);
    if (error != 0) ThrowIo(stage, path, error);
    return data;
  }

  std::unique_ptr<SequentialFile> NewSequentialFile(const std::string& path) override {
    int fd = OpenRetrying(ToSystem(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowIo(kOpenFailed, path, errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      ThrowIo(kOpenFailed, path, EISDIR);
    }
    // The kernel then reads ahead further.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<PosixSequentialFile>(fd, path);
  }

  std::unique_ptr<WritableFile> NewWritableFile(const std::string& path) override {
    int fd = OpenRetrying(ToSystem(path), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) ThrowIo(kCreateFailed, path, errno);
    return std::make_unique<PosixWritableFile>(fd, path);
  }

  std::unique_ptr<WritableFile> NewDirectFile(const std::string& path) override {
    const std::string system_path = ToSystem(path);
    bool direct = true;
    int fd = OpenRetrying(system_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_DIRECT, 0666);
    if (fd < 0 && errno == EINVAL) {
      direct = false;
      fd = OpenRetrying(system_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    if (fd < 0) ThrowIo(kCreateFailed, path, errno);
    return std::make_unique<PosixDirectFile>(fd, path, direct);
  }

  void RenameFile(const std::string& from, const std::string& to) override {
    if (::rename(ToSystem(from).c_str(), ToSystem(to).c_str()) != 0) {
      ThrowIo(kRenameFailed, from + " -> " + to, errno);
    }
  }

  void DeleteFile(const std::string& path) override {
    if (::unlink(ToSystem(path).c_str()) != 0) ThrowIo(kDeleteFailed, path, errno);
  }

  bool IsReadOnly(const std::string& path) override {
    return (StatOrThrow(path).st_mode & 0222) == 0;
  }

  void SetReadOnly(const std::string& path, bool read_only) override {
    mode_t mode = StatOrThrow(path).st_mode & 07777;
    mode = read_only ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
    ChmodOrThrow(path, mode);
  }

  void CopyPermissions(const std::string& model, const std::string& path) override {
    ChmodOrThrow(path, StatOrThrow(model).st_mode & 07777);
  }

  void SyncFolder(const std::string& path) override {
    // Best effort: some file systems refuse fsync on folders, and the rename
    // it follows has happened either way.
    ScopedFd fd(OpenRetrying(ToSystem(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
  }

  void SyncFileSystem(const std::string& path) override {
    ScopedFd fd(OpenRetrying(ToSystem(path), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowIo(kSyncFailed, path, errno);
    if (::syncfs(fd.get()) != 0) ThrowIo(kSyncFailed, path, errno);
  }

  std::unique_ptr<MappedFile> MapFile(const std::string& path) override {
    ScopedFd fd(OpenRetrying(ToSystem(path), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowIo(kOpenFailed, path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) ThrowIo(kMapFailed, path, errno);
    if (S_ISDIR(st.st_mode)) ThrowIo(kMapFailed, path, EISDIR);
    if (st.st_size == 0) return std::make_unique<PosixMappedFile>(nullptr, 0);
    auto size = static_cast<std::size_t>(st.st_size);
    // The mapping stays valid after the descriptor is closed.
    // Every mapping is read from start to end (loads, scans, exports):
    // populating it up front costs one pass in the kernel instead of a page
    // fault per 4 KB.
    void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (base == MAP_FAILED) ThrowIo(kMapFailed, path, errno);
    return std::make_unique<PosixMappedFile>(base, size);
  }

  void CreateFolder(const std::string& path) override {
    std::string system_path = ToSystem(path);
    if (::mkdir(system_path.c_str(), 0777) == 0) return;
    int error = errno;
    struct stat st;
    if (error == EEXIST && ::stat(system_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    ThrowIo(kCreateFolderFailed, path, error);
  }

  void RemoveFolder(const std::string& path) override {
    std::string system_path = ToSystemNoSlash(path);
    struct stat st;
    bool is_link = ::lstat(system_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    int rc = is_link ? ::unlink(system_path.c_str()) : ::rmdir(system_path.c_str());
    if (rc != 0) ThrowIo(kRemoveFolderFailed, path, errno);
  }

  void EnsurePrivateFolder(const std::string& path) override {
    std::string system_path = ToSystemNoSlash(path);
    if (::mkdir(system_path.c_str(), 0700) == 0) return;  // umask only takes bits away
    int error = errno;
    if (error != EEXIST) ThrowIo(kCreateFolderFailed, path, error);
    // Decide on the entry itself: a link planted by someone else must not
    // lead our files elsewhere.
    struct stat st;
    if (::lstat(system_path.c_str(), &st) != 0) ThrowIo(kCreateFolderFailed, path, errno);
    std::string prefix = Utf8ToAnsi("Der Ordner ") + path;
    if (S_ISLNK(st.st_mode)) {
      throw Exception(prefix + Utf8ToAnsi(" ist ein symbolischer Link und wird nicht verwendet."));
    }
    if (!S_ISDIR(st.st_mode)) {
      throw Exception(prefix + Utf8ToAnsi(" ist kein Ordner und wird nicht verwendet."));
    }
    if (st.st_uid != ::geteuid()) {
      throw Exception(prefix +
                      Utf8ToAnsi(" gehört einem anderen Benutzer und wird nicht verwendet."));
    }
    if ((st.st_mode & 077) != 0 && ::chmod(system_path.c_str(), 0700) != 0) {
      ThrowIo(kAttributesUnwritable, path, errno);
    }
  }

  std::string DocumentsFolder() override {
    std::string documents = GetEnvironment("XDG_DOCUMENTS_DIR");
    if (documents.empty()) {
      std::string home = HomeFolder();
      std::string config = GetEnvironment("XDG_CONFIG_HOME");
      if (config.empty()) config = home + "/.config";
      std::string text;
      std::string_view stage;
      if (ReadWhole(WithSlash(config) + "user-dirs.dirs", &text, &stage) == 0) {
        documents = DocumentsFromUserDirs(text, home);
      }
      if (documents.empty()) documents = home + "/Documents";
    }
    return WithSlash(Utf8ToAnsi(documents));
  }

  std::string TempFolder() override {
    std::string folder = GetEnvironment("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    return WithSlash(Utf8ToAnsi(folder));
  }

  std::string ProgramFolder() override {
    std::string target(256, '\0');
    for (;;) {
      ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
      if (n < 0) {
        int error = errno;
        throw IoError(Utf8ToAnsi("Der Programmordner kann nicht ermittelt werden.") + "\r\n" +
                          SystemText(error),
                      error);
      }
      // A result that fills the buffer may have been cut.
      if (static_cast<std::size_t>(n) < target.size()) {
        target.resize(static_cast<std::size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    std::size_t slash = target.rfind('/');
    target.resize(slash == std::string::npos ? 0 : slash + 1);
    return WithSlash(Utf8ToAnsi(target));
  }

  Guid NewGuid() override {
    Guid guid{};
    std::size_t filled = 0;
    while (filled < sizeof guid.bytes) {
      ssize_t n = ::getrandom(guid.bytes + filled, sizeof guid.bytes - filled, 0);
      if (n > 0) {
        filled += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EINTR) {
        break;  // e.g. a kernel without getrandom
      }
    }
    if (filled < sizeof guid.bytes)
      FillFromUrandom(guid.bytes + filled, sizeof guid.bytes - filled);
    // Version 4 (random) in the high nibble of Data3, which a Windows GUID
    // stores little-endian in bytes 6-7; variant 10xx in Data4[0].
    guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x40);
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
  }

  void SleepMs(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  std::string UniqueSuffix() override {
    static std::atomic<unsigned long long> counter{0};
    return std::to_string(::getpid()) + "-" + std::to_string(++counter);
  }

 private:
  static struct stat StatOrThrow(const std::string& path) {
    struct stat st;
    if (::stat(ToSystem(path).c_str(), &st) != 0) ThrowIo(kAttributesUnreadable, path, errno);
    return st;
  }

  static void ChmodOrThrow(const std::string& path, mode_t mode) {
    if (::chmod(ToSystem(path).c_str(), mode) != 0) ThrowIo(kAttributesUnwritable, path, errno);
  }

  // True when the last name of `system_path` appears in its folder's listing
  // and the listing does not mark it as a folder.
  static bool NameListedAsNonFolder(const std::string& system_path) {
    std::size_t slash = system_path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : system_path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? system_path : system_path.substr(slash + 1);
    if (name.empty()) return false;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool listed = false;
    while (struct dirent* entry = ::readdir(dir)) {
      if (name == entry->d_name) {
        listed = entry->d_type != DT_DIR;
        break;
      }
    }
    ::closedir(dir);
    return listed;
  }

  static void FillFromUrandom(std::uint8_t* bytes, std::size_t count) {
    ScopedFd fd(OpenRetrying("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) ThrowIo(kOpenFailed, "/dev/urandom", errno);
    while (count > 0) {
      ssize_t n = ::read(fd.get(), bytes, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ThrowIo(kReadFailed, "/dev/urandom", n < 0 ? errno : EIO);
      bytes += n;
      count -= static_cast<std::size_t>(n);
    }
  }
};

}  // namespace

Env& Env::Native() {
  // Never destroyed: threads still running during exit may use it.
  static PosixEnv* const env = new PosixEnv;
  return *env;
}

}  // namespace av::platform
