// An Env for tests that breaks chosen calls on purpose: a full disk in the
// middle of a write, failing Sync or RenameFile, a file that cannot be read or
// created for a while (another process holding it), a crash in the middle of
// a write, and sleeps that return at once. Everything else goes to the
// wrapped Env (the native one by default).
//
// Every fault applies to the calls whose path contains `path_part` (an empty
// text matches every path; for RenameFile either path may match) and counts
// only those calls. Each fault is one setting: setting it again replaces it.
// counts() tells how often each call was made and how often it failed.
//
// Usage:
//   FaultEnv env;
//   platform::ScopedEnv use(env);
//   env.SkipSleep();
//   env.FailReadFile(3, "DeliveryList.txt");   // the 4th attempt succeeds
//
// Thread-safe, so the code under test may call it from worker threads. Files
// it hands out refer to it and must not outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace av::test {

// Thrown in place of the process dying. Deliberately not derived from
// std::exception: code that turns errors into messages must not be able to
// catch it and carry on as if the process were still alive.
struct SimulatedCrash {
  std::string path;  // the file being written
};

class FaultEnv : public platform::EnvWrapper {
 public:
  // For `times`: fail without end (until Reset or the fault is set again).
  static constexpr int kAlways = -1;

  FaultEnv();  // over Env::Native()
  explicit FaultEnv(platform::Env& target);

  // The nth matching Append from now on (1 = the next) writes only the first
  // half of its data, then throws av::IoError with ENOSPC. The others succeed.
  void FailAppend(int nth, std::string path_part = "");
  // The next `times` matching Sync calls throw av::IoError (EIO) and sync
  // nothing.
  void FailSync(int times = kAlways, std::string path_part = "");
  // The next `times` matching RenameFile calls throw av::IoError (EACCES) and
  // rename nothing.
  void FailRename(int times = kAlways, std::string path_part = "");
  // The next `times` matching ReadFile calls throw av::IoError (EACCES), as
  // when another process holds the file; later calls succeed.
  void FailReadFile(int times, std::string path_part = "");
  // The same for NewWritableFile (and NewDirectFile); the file is neither
  // created nor truncated.
  void FailNewWritableFile(int times, std::string path_part = "");
  // SleepMs returns at once (it is counted either way).
  void SkipSleep(bool skip = true);
  // After `bytes` more bytes of Append data to matching files, the Append
  // that crosses the limit writes the bytes up to it and throws
  // SimulatedCrash, leaving every file as it is. From then on every call that
  // would change the disk (Append, Sync, Close, NewWritableFile, RenameFile,
  // DeleteFile, folder and permission changes) throws SimulatedCrash as well,
  // until Reset. Reading still works.
  void CrashAfterBytes(std::int64_t bytes, std::string path_part = "");
  bool crashed() const;

  // Clears every fault and the crash; keeps the counts and SkipSleep.
  void Reset();

  struct Counts {
    int appends = 0;  // calls of WritableFile::Append on files of this Env
    int append_failures = 0;
    int syncs = 0;
    int sync_failures = 0;
    int renames = 0;
    int rename_failures = 0;
    int reads = 0;
    int read_failures = 0;
    int creates = 0;  // NewWritableFile
    int create_failures = 0;
    int crashes = 0;  // SimulatedCrash thrown, the first and the later ones
    int sleeps = 0;
    std::int64_t slept_ms = 0;
  };
  Counts counts() const;

  std::string ReadFile(const std::string& path) override;
  std::unique_ptr<platform::WritableFile> NewWritableFile(const std::string& path) override;
  // Direct files take the same faults as NewWritableFile (and count as
  // creates).
  std::unique_ptr<platform::WritableFile> NewDirectFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void DeleteFile(const std::string& path) override;
  void SetReadOnly(const std::string& path, bool read_only) override;
  void CopyPermissions(const std::string& model, const std::string& path) override;
  void SyncFolder(const std::string& path) override;
  void CreateFolder(const std::string& path) override;
  void RemoveFolder(const std::string& path) override;
  void EnsurePrivateFolder(const std::string& path) override;
  void SleepMs(int milliseconds) override;

 private:
  class FaultFile;

  // Which matching calls fail: after `skip` of them pass, `remaining` fail.
  struct Fault {
    int skip = 0;
    int remaining = 0;  // kAlways: every one
    std::string path_part;
    bool Hit(std::string_view path, std::string_view other_path = {});
  };

  // What an Append may do: all of it, or `allowed` bytes and then fail.
  enum class AppendOutcome { kWrite, kNoSpace, kCrash };
  AppendOutcome BeforeAppend(const std::string& path, std::size_t size, std::size_t* allowed);
  // Counts a create and throws the create fault when it hits.
  void BeforeCreate(const std::string& path);
  // Throws SimulatedCrash (counted) when the crash has happened.
  void CheckAlive(const std::string& path);
  void CheckAliveLocked(const std::string& path);

  mutable std::mutex mutex_;
  Fault append_;
  Fault sync_;
  Fault rename_;
  Fault read_;
  Fault create_;
  std::int64_t crash_budget_ = -1;  // bytes left before the crash; -1: none planned
  std::string crash_path_part_;
  bool crashed_ = false;
  bool skip_sleep_ = false;
  Counts counts_;
};

}  // namespace av::test
