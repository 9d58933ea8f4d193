// The operating system behind one narrow interface. Everything the core needs
// from the machine (files, folders, memory maps, well-known folders, GUIDs,
// sleeping) goes through an Env, so that another platform means another
// implementation of this class and nothing else, and tests can swap in one
// that injects faults.
//
// Paths are Windows-1252 text with "/" as separator, like every other text in
// the core; the implementation converts them to the operating system's own
// encoding. Failures throw av::IoError carrying the system's error text.
// All member functions may be called from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace av::platform {

enum class EntryKind { kMissing, kFile, kFolder, kLink, kOther };

struct FolderEntry {
  std::string name;  // the entry's own name, without folder
  EntryKind kind;    // never follows a symbolic link
};

// A file being written. Data reaches the disk only by Sync; Close releases the
// handle. Destroying an unclosed file closes it and ignores errors.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void Append(std::string_view data) = 0;
  virtual void Sync() = 0;
  virtual void Close() = 0;
};

// A file read from its start to its end in pieces of the caller's choosing,
// so that a file larger than memory can be processed. Destroying it closes it.
class SequentialFile {
 public:
  virtual ~SequentialFile() = default;
  // Copies up to `count` bytes into buffer and answers how many; 0 only at
  // the end of the file.
  virtual std::size_t Read(char* buffer, std::size_t count) = 0;
};

// A read-only view of a whole file, valid until destroyed.
class MappedFile {
 public:
  virtual ~MappedFile() = default;
  virtual std::string_view Data() const = 0;
};

// The 16 bytes in the memory order of a Windows GUID: Data1 (4 bytes), Data2
// and Data3 (2 bytes each) little-endian, then Data4 (8 bytes). So the
// version digit of the text form is the high nibble of bytes[7], the variant
// bits are the top bits of bytes[8].
struct Guid {
  std::uint8_t bytes[16];
};

class Env {
 public:
  virtual ~Env() = default;

  // The environment in use: the operating system's unless a test installed
  // another with ScopedEnv.
  static Env& Current();
  static Env& Native();

  // --- entries ---
  // Kind of the entry at path, without following a final symbolic link;
  // kMissing when nothing is there. Other failures (no permission) throw.
  virtual EntryKind Kind(const std::string& path) = 0;
  // The file-exists test: the path names something that is not a folder
  // (following links).
  virtual bool FileExists(const std::string& path) = 0;
  // A folder (following links).
  virtual bool FolderExists(const std::string& path) = 0;
  virtual std::vector<FolderEntry> ListFolder(const std::string& path) = 0;

  // --- files ---
  virtual std::string ReadFile(const std::string& path) = 0;
  // Opens the file for reading from start to end; other processes may read
  // and write it meanwhile.
  virtual std::unique_ptr<SequentialFile> NewSequentialFile(const std::string& path) = 0;
  // Creates or truncates the file.
  virtual std::unique_ptr<WritableFile> NewWritableFile(const std::string& path) = 0;
  // The same for a large file written once and not read back soon (a record
  // store): the data goes to the disk past the operating system's cache
  // where the file system allows it, which spares filling and later flushing
  // that cache. Append takes any sizes; Close writes what is left. Sync and
  // SyncFileSystem still make the file's size and entry durable.
  virtual std::unique_ptr<WritableFile> NewDirectFile(const std::string& path) = 0;
  // Replaces `to` atomically when it exists.
  virtual void RenameFile(const std::string& from, const std::string& to) = 0;
  virtual void DeleteFile(const std::string& path) = 0;
  // Read-only means: no write permission bits. Setting it clears all write
  // bits; clearing it gives the owner write permission back.
  virtual bool IsReadOnly(const std::string& path) = 0;
  virtual void SetReadOnly(const std::string& path, bool read_only) = 0;
  // Makes the file at `path` carry the permissions of the file at `model`.
  virtual void CopyPermissions(const std::string& model, const std::string& path) = 0;
  // Flushes a folder's entries (after a rename) to the disk; best effort.
  virtual void SyncFolder(const std::string& path) = 0;
  // Flushes everything written to the file system that holds path to the
  // disk, file data and folder entries alike: one call in place of a sync
  // per file when thousands of files were written. Throws IoError.
  virtual void SyncFileSystem(const std::string& path) = 0;
  virtual std::unique_ptr<MappedFile> MapFile(const std::string& path) = 0;

  // --- folders ---
  // Creates one folder; its parent must exist. An existing folder is no error.
  virtual void CreateFolder(const std::string& path) = 0;
  // Removes an empty folder, or a symbolic link that stands for one.
  virtual void RemoveFolder(const std::string& path) = 0;
  // Creates the folder if missing, readable and writable by this user only;
  // refuses an existing one that is a link or belongs to another user.
  virtual void EnsurePrivateFolder(const std::string& path) = 0;

  // --- well-known folders, each with a trailing "/" ---
  // The documents folder the data root lives in. Throws when there is none.
  virtual std::string DocumentsFolder() = 0;
  // The user's temporary folder.
  virtual std::string TempFolder() = 0;
  // The folder of the running program file.
  virtual std::string ProgramFolder() = 0;

  // --- misc ---
  virtual Guid NewGuid() = 0;
  virtual void SleepMs(int milliseconds) = 0;
  // A process-unique suffix for temporary file names.
  virtual std::string UniqueSuffix() = 0;
};

// Installs an Env as Env::Current() for its lifetime (tests only; not for use
// while other threads run).
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// An Env that forwards everything to another; fault-injecting test Envs derive
// from it and override what they break.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  Env& target() { return target_; }

  EntryKind Kind(const std::string& p) override { return target_.Kind(p); }
  bool FileExists(const std::string& p) override { return target_.FileExists(p); }
  bool FolderExists(const std::string& p) override { return target_.FolderExists(p); }
  std::vector<FolderEntry> ListFolder(const std::string& p) override {
    return target_.ListFolder(p);
  }
  std::string ReadFile(const std::string& p) override { return target_.ReadFile(p); }
  std::unique_ptr<SequentialFile> NewSequentialFile(const std::string& p) override {
    return target_.NewSequentialFile(p);
  }
  std::unique_ptr<WritableFile> NewWritableFile(const std::string& p) override {
    return target_.NewWritableFile(p);
  }
  std::unique_ptr<WritableFile> NewDirectFile(const std::string& p) override {
    return target_.NewDirectFile(p);
  }
  void RenameFile(const std::string& f, const std::string& t) override {
    target_.RenameFile(f, t);
  }
  void DeleteFile(const std::string& p) override { target_.DeleteFile(p); }
  bool IsReadOnly(const std::string& p) override { return target_.IsReadOnly(p); }
  void SetReadOnly(const std::string& p, bool r) override { target_.SetReadOnly(p, r); }
  void CopyPermissions(const std::string& m, const std::string& p) override {
    target_.CopyPermissions(m, p);
  }
  void SyncFolder(const std::string& p) override { target_.SyncFolder(p); }
  void SyncFileSystem(const std::string& p) override { target_.SyncFileSystem(p); }
  std::unique_ptr<MappedFile> MapFile(const std::string& p) override {
    return target_.MapFile(p);
  }
  void CreateFolder(const std::string& p) override { target_.CreateFolder(p); }
  void RemoveFolder(const std::string& p) override { target_.RemoveFolder(p); }
  void EnsurePrivateFolder(const std::string& p) override { target_.EnsurePrivateFolder(p); }
  std::string DocumentsFolder() override { return target_.DocumentsFolder(); }
  std::string TempFolder() override { return target_.TempFolder(); }
  std::string ProgramFolder() override { return target_.ProgramFolder(); }
  Guid NewGuid() override { return target_.NewGuid(); }
  void SleepMs(int ms) override { target_.SleepMs(ms); }
  std::string UniqueSuffix() override { return target_.UniqueSuffix(); }

 private:
  Env& target_;
};

}  // namespace av::platform
