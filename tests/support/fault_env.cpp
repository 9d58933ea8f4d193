/*
 * Implements a test Env that runs every file call through fault settings guarded by one mutex and
 * then forwards to the wrapped Env. Each Fault skips some matching calls and fails the next ones.
 * Files handed out are FaultFile wrappers that ask the Env before each Append or Sync. A planned
 * crash counts down the bytes appended to matching files, and once it fires every call that would
 * change the disk throws SimulatedCrash until Reset. Counts are updated under the same lock.
 */
#include "support/fault_env.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/code_page.h"
#include "common/error.h"

namespace av::test {

namespace {

// The message is the converted action text, then the path and a line break, then the system text
// for the errno value. The errno value is also carried in the IoError.
[[noreturn]] void ThrowInjected(std::string_view what_utf8, const std::string& path, int error) {
  throw IoError(Utf8ToAnsi(what_utf8) + ": " + path + "\r\n" + std::strerror(error), error);
}

}  // namespace

// Passes data to the wrapped file unless the Env says otherwise.
class FaultEnv::FaultFile final : public platform::WritableFile {
 public:
  FaultFile(FaultEnv& env, std::unique_ptr<platform::WritableFile> inner, std::string path)
      : env_(env), inner_(std::move(inner)), path_(std::move(path)) {}

  // The allowed prefix is written before the throw, so the disk holds exactly the partial data
  // that a real full disk or crash would leave.
  void Append(std::string_view data) override {
    std::size_t allowed = data.size();
    AppendOutcome outcome = env_.BeforeAppend(path_, data.size(), &allowed);
    if (allowed > 0) inner_->Append(data.substr(0, allowed));
    if (outcome == AppendOutcome::kNoSpace) {
      ThrowInjected("Datei kann nicht geschrieben werden", path_, ENOSPC);
    }
    if (outcome == AppendOutcome::kCrash) throw SimulatedCrash{path_};
  }

  // The fault check and the counting happen under the lock. The lock is released before the real
  // Sync, so slow I/O never holds the mutex.
  void Sync() override {
    {
      std::lock_guard<std::mutex> lock(env_.mutex_);
      env_.CheckAliveLocked(path_);
      ++env_.counts_.syncs;
      if (env_.sync_.Hit(path_)) {
        ++env_.counts_.sync_failures;
        ThrowInjected("Datei kann nicht auf den Datenträger geschrieben werden", path_, EIO);
      }
    }
    inner_->Sync();
  }

  // Close takes no injected fault. It only refuses to run after a crash.
  void Close() override {
    env_.CheckAlive(path_);
    inner_->Close();
  }

 private:
  FaultEnv& env_;
  std::unique_ptr<platform::WritableFile> inner_;
  std::string path_;
};

// A remaining of 0 means the fault is off. kAlways (-1) is never decremented, so it keeps hitting.
// The skip is used up only by matching calls. An empty path_part matches every path, because find
// of an empty text returns 0.
bool FaultEnv::Fault::Hit(std::string_view path, std::string_view other_path) {
  if (remaining == 0) return false;
  bool matches = path.find(path_part) != std::string_view::npos ||
                 (!other_path.empty() && other_path.find(path_part) != std::string_view::npos);
  if (!matches) return false;
  if (skip > 0) {
    --skip;
    return false;
  }
  if (remaining > 0) --remaining;
  return true;
}

FaultEnv::FaultEnv() : FaultEnv(platform::Env::Native()) {}

FaultEnv::FaultEnv(platform::Env& target) : EnvWrapper(target) {}

void FaultEnv::FailAppend(int nth, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With nth 3, the fault skips 2 matching Appends and fails 1. An nth of zero or less gives
  // remaining 0, which turns the fault off.
  append_ = {nth > 0 ? nth - 1 : 0, nth > 0 ? 1 : 0, std::move(path_part)};
}

void FaultEnv::FailSync(int times, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  sync_ = {0, times, std::move(path_part)};
}

void FaultEnv::FailRename(int times, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  rename_ = {0, times, std::move(path_part)};
}

void FaultEnv::FailReadFile(int times, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  read_ = {0, times, std::move(path_part)};
}

void FaultEnv::FailNewWritableFile(int times, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  create_ = {0, times, std::move(path_part)};
}

void FaultEnv::SkipSleep(bool skip) {
  std::lock_guard<std::mutex> lock(mutex_);
  skip_sleep_ = skip;
}

void FaultEnv::CrashAfterBytes(std::int64_t bytes, std::string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative budget becomes 0, so the next matching Append with any data crashes having written
  // nothing.
  crash_budget_ = bytes < 0 ? 0 : bytes;
  crash_path_part_ = std::move(path_part);
}

bool FaultEnv::crashed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return crashed_;
}

// The counts and skip_sleep_ are left as they are.
void FaultEnv::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  append_ = sync_ = rename_ = read_ = create_ = Fault{};
  crash_budget_ = -1;
  crash_path_part_.clear();
  crashed_ = false;
}

FaultEnv::Counts FaultEnv::counts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return counts_;
}

FaultEnv::AppendOutcome FaultEnv::BeforeAppend(const std::string& path, std::size_t size,
                                               std::size_t* allowed) {
  std::lock_guard<std::mutex> lock(mutex_);
  CheckAliveLocked(path);
  ++counts_.appends;
  *allowed = size;
  // The crash is checked before the append fault, so it wins when both apply. For example, with a
  // budget of 10, an Append of 6 leaves 4, and the next Append of 6 writes 4 bytes and crashes.
  // Setting the budget to -1 stops a second planned crash, and crashed_ makes later calls throw.
  if (crash_budget_ >= 0 && path.find(crash_path_part_) != std::string::npos) {
    if (static_cast<std::uint64_t>(crash_budget_) < size) {
      *allowed = static_cast<std::size_t>(crash_budget_);
      crash_budget_ = -1;
      crashed_ = true;
      ++counts_.crashes;
      return AppendOutcome::kCrash;
    }
    crash_budget_ -= static_cast<std::int64_t>(size);
  }
  if (append_.Hit(path)) {
    ++counts_.append_failures;
    *allowed = size / 2;
    return AppendOutcome::kNoSpace;
  }
  return AppendOutcome::kWrite;
}

void FaultEnv::CheckAlive(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  CheckAliveLocked(path);
}

// Every later throw is counted too, so crashes covers the first crash and the ones that follow.
void FaultEnv::CheckAliveLocked(const std::string& path) {
  if (!crashed_) return;
  ++counts_.crashes;
  throw SimulatedCrash{path};
}

std::string FaultEnv::ReadFile(const std::string& path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.reads;
    if (read_.Hit(path)) {
      ++counts_.read_failures;
      ThrowInjected("Datei kann nicht geöffnet werden", path, EACCES);
    }
  }
  // ReadFile never checks for a crash, so reading keeps working after one. The lock is released
  // before the real read.
  return EnvWrapper::ReadFile(path);
}

void FaultEnv::BeforeCreate(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  CheckAliveLocked(path);
  ++counts_.creates;
  if (create_.Hit(path)) {
    ++counts_.create_failures;
    ThrowInjected("Datei kann nicht erstellt werden", path, EACCES);
  }
}

std::unique_ptr<platform::WritableFile> FaultEnv::NewWritableFile(const std::string& path) {
  BeforeCreate(path);
  return std::make_unique<FaultFile>(*this, EnvWrapper::NewWritableFile(path), path);
}

std::unique_ptr<platform::WritableFile> FaultEnv::NewDirectFile(const std::string& path) {
  BeforeCreate(path);
  return std::make_unique<FaultFile>(*this, EnvWrapper::NewDirectFile(path), path);
}

void FaultEnv::RenameFile(const std::string& from, const std::string& to) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    CheckAliveLocked(from);
    ++counts_.renames;
    // The fault hits when either path contains path_part, and the message names both paths.
    if (rename_.Hit(from, to)) {
      ++counts_.rename_failures;
      ThrowInjected("Datei kann nicht umbenannt werden", from + " -> " + to, EACCES);
    }
  }
  EnvWrapper::RenameFile(from, to);
}

void FaultEnv::DeleteFile(const std::string& path) {
  CheckAlive(path);
  EnvWrapper::DeleteFile(path);
}

void FaultEnv::SetReadOnly(const std::string& path, bool read_only) {
  CheckAlive(path);
  EnvWrapper::SetReadOnly(path, read_only);
}

void FaultEnv::CopyPermissions(const std::string& model, const std::string& path) {
  CheckAlive(path);
  EnvWrapper::CopyPermissions(model, path);
}

void FaultEnv::SyncFolder(const std::string& path) {
  CheckAlive(path);
  EnvWrapper::SyncFolder(path);
}

void FaultEnv::CreateFolder(const std::string& path) {
  CheckAlive(path);
  EnvWrapper::CreateFolder(path);
}

void FaultEnv::RemoveFolder(const std::string& path) {
  CheckAlive(path);
  EnvWrapper::RemoveFolder(path);
}

void FaultEnv::EnsurePrivateFolder(const std::string& path) {
  CheckAlive(path);
  EnvWrapper::EnsurePrivateFolder(path);
}

// Sleeps are counted even when skipped. The lock is released before the real sleep.
void FaultEnv::SleepMs(int milliseconds) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.sleeps;
    counts_.slept_ms += milliseconds;
    if (skip_sleep_) return;
  }
  EnvWrapper::SleepMs(milliseconds);
}

}  // namespace av::test
