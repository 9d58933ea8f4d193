/*
 * Makes a fresh per-test folder under the outer TMPDIR (or /tmp), points HOME and TMPDIR into it
 * and unsets two XDG variables, then undoes all of this on destruction. The constructor saves the
 * four variables before changing any of them. The destructor restores them first and then deletes
 * the folder tree. The file helpers resolve relative paths against path() and report failures as
 * std::runtime_error carrying errno's text.
 */
#include "support/scratch_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace av::test {

namespace {

const char* const kVariables[] = {"HOME", "TMPDIR", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"};

// Appends strerror(errno), so the text names the cause of the last failing system call.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Removes the tree below `path` (which has no trailing "/"), never following
// links. Folders are made writable and searchable first so that tests may
// leave read-only things behind.
void RemoveTree(const std::string& path) {
  struct stat st;
  // A missing path is ignored, and lstat reports a link itself, so the walk never enters a linked
  // folder.
  if (::lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  ::chmod(path.c_str(), 0700);
  // Names are collected and the stream is closed before recursing, so no directory is being read
  // while its entries are removed.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(path.c_str())) {
    while (struct dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  for (const std::string& name : names) RemoveTree(path + "/" + name);
  ::rmdir(path.c_str());
}

}  // namespace

// TMPDIR is read before it is replaced below, so the scratch folder lands in the outer temporary
// folder.
ScratchDir::ScratchDir() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string base = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (base.back() != '/') base += '/';
  std::string pattern = base + "av-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp", pattern);
  path_ = pattern + "/";
  MakeFolder(home());
  MakeFolder(tmp());

  // Saved before any setenv, so the destructor can put back the values the process had.
  for (const char* name : kVariables) {
    const char* value = std::getenv(name);
    saved_environment_[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  ::setenv("HOME", home().c_str(), 1);
  ::setenv("TMPDIR", tmp().c_str(), 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  ::unsetenv("XDG_CONFIG_HOME");
}

ScratchDir::~ScratchDir() {
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // RemoveTree wants the path without its trailing '/'.
  RemoveTree(path_.substr(0, path_.size() - 1));
}

// An absolute path is used as is; anything else, the empty path included, is appended to path_.
std::string ScratchDir::Resolve(const std::string& path) const {
  return !path.empty() && path.front() == '/' ? path : path_ + path;
}

void ScratchDir::WriteFile(const std::string& path, std::string_view bytes) const {
  std::string full = Resolve(path);
  int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("open", full);
  // write may take fewer bytes than asked, so the loop repeats with the rest. EINTR retries, and a
  // zero count counts as failure instead of looping forever.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      Fail("write", full);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) Fail("close", full);
}

std::string ScratchDir::ReadFile(const std::string& path) const {
  std::string full = Resolve(path);
  int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open", full);
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      Fail("read", full);
    }
    // read returns 0 only at end of file, which ends the loop.
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

bool ScratchDir::Exists(const std::string& path) const {
  struct stat st;
  return ::lstat(Resolve(path).c_str(), &st) == 0;
}

void ScratchDir::MakeFolder(const std::string& path) const {
  std::string full = Resolve(path);
  // Fails when the name already exists, which is why callers check Exists first.
  if (::mkdir(full.c_str(), 0777) != 0) Fail("mkdir", full);
}

}  // namespace av::test
