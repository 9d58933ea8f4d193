// A fresh folder for one test, removed with everything in it afterwards. While
// it lives, HOME and TMPDIR point into it and XDG_DOCUMENTS_DIR and
// XDG_CONFIG_HOME are unset, so code that asks the Env for the documents or
// temporary folder stays inside the scratch folder.
//
// The helpers use plain POSIX calls, not the Env, so that tests do not check
// the platform layer with itself. Their paths are the system's own bytes
// (UTF-8), not converted; a relative path is taken relative to path().
//
// Changes the process environment: main thread only, with no other threads
// running.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace av::test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The scratch folder with a trailing "/". ASCII only, so it is the same in
  // Windows-1252 and UTF-8.
  std::string path() const { return path_; }
  // path() + "home/" (HOME) and path() + "tmp/" (TMPDIR).
  std::string home() const { return path_ + "home/"; }
  std::string tmp() const { return path_ + "tmp/"; }

  // Creates or replaces the file with exactly these bytes.
  void WriteFile(const std::string& path, std::string_view bytes) const;
  // The whole file; throws std::runtime_error when it cannot be read.
  std::string ReadFile(const std::string& path) const;
  // True when anything (even a dangling link) has that name.
  bool Exists(const std::string& path) const;
  // Creates one folder (mode 0777 less umask); its parent must exist.
  void MakeFolder(const std::string& path) const;

 private:
  std::string Resolve(const std::string& path) const;

  std::string path_;
  // The variables' values before, std::nullopt for unset ones.
  std::map<std::string, std::optional<std::string>> saved_environment_;
};

}  // namespace av::test
