/*
 * Reads, writes and removes files and folders through platform::Env::Current(), handling text
 * files line by line in Windows-1252. Text is split on CR, LF or CRLF and joined with CRLF. Saving
 * creates the folder first, then writes a temporary file beside the target and renames it over the
 * target. Loads and saves repeat after an IoError a fixed number of times with a pause. Folder
 * removal walks the tree depth first, does not stop at the first failure and reports whether
 * everything went.
 */
#include "common/file_routines.h"

#include "common/code_page.h"
#include "common/error.h"
#include "common/paths.h"
#include "platform/env.h"

namespace av {
namespace {

platform::Env& env() {
  return platform::Env::Current();
}

// Runs op until it succeeds; between failures waits; the last failure
// propagates. Only IoError counts as "held by someone else".
template <typename Op>
void Retrying(Op&& op) {
  // Makes kTextFileAttempts calls in all and sleeps only between them; other exception types leave
  // at once. op may run several times, so it must be safe to repeat.
  for (int attempt = 1;; ++attempt) {
    try {
      op();
      return;
    } catch (const IoError&) {
      if (attempt >= kTextFileAttempts) throw;
    }
    env().SleepMs(kTextFileRetryMs);
  }
}

}  // namespace

StringList SplitLines(std::string_view text) {
  StringList lines;
  std::string converted;
  // With a UTF-8 byte order mark the rest is converted to Windows-1252; without one the bytes are
  // taken as Windows-1252 as they are. converted is declared outside the if because text then
  // views it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    converted = Utf8ToAnsi(text.substr(3));
    text = converted;
  }
  std::size_t start = 0;
  const std::size_t n = text.size();
  while (start < n) {
    std::size_t end = start;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines.emplace_back(text.substr(start, end - start));
    // CR, LF and CRLF each end one line. So "a\r\nb\n" gives "a" and "b", a final break adds no
    // empty line, and "\n\r" gives two empty lines.
    if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string JoinLines(const StringList& lines) {
  std::size_t size = 0;
  // Every line, the last included, is followed by CRLF, so SplitLines gives back the same lines
  // for lines without CR or LF.
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void LoadListRetrying(StringList& list, const std::string& file) {
  // A missing file leaves list as it was, and list is assigned only after a read succeeds.
  if (!FileExists(file)) return;
  Retrying([&] { list = SplitLines(env().ReadFile(file)); });
}

void SaveListRetrying(const StringList& list, const std::string& file) {
  SaveTextRetrying(JoinLines(list), file);
}

void SaveTextRetrying(std::string_view text, const std::string& file) {
  ForceFolder(ExtractFilePath(file));
  Retrying([&] { ReplaceFileAtomically(file, text); });
}

void ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  platform::Env& e = env();
  const std::string folder = ExtractFilePath(path);
  // The temporary file sits in the target's folder, named after the target with a leading dot.
  const std::string temp = folder + "." + ExtractFileName(path) + "." + e.UniqueSuffix() + ".tmp";
  try {
    auto file = e.NewWritableFile(temp);
    file->Append(bytes);
    file->Sync();
    file->Close();
    // Permissions are copied only when a regular file is being replaced.
    if (e.Kind(path) == platform::EntryKind::kFile) e.CopyPermissions(path, temp);
    e.RenameFile(temp, path);
  } catch (const IoError&) {
    try {
      if (e.Kind(temp) != platform::EntryKind::kMissing) e.DeleteFile(temp);
    } catch (const IoError&) {
      // The temporary file is left; the old file is intact either way.
    }
    throw;
  }
  // The folder is synced after the rename; an empty folder part means the current folder.
  e.SyncFolder(folder.empty() ? std::string("./") : folder);
}

void ForceFolder(const std::string& path) {
  // Code 3 is fixed here and does not come from the system.
  if (path.empty()) throw IoError("Verzeichnis kann nicht erstellt werden", 3);
  const std::string dir = ExcludeTrailingSlash(path);
  // A file system root needs nothing (on Windows: a drive such as "C:").
  if (dir == "/" || env().FolderExists(dir)) return;
  const std::string parent = ExcludeTrailingSlash(ExtractFilePath(dir));
  // Parents are created first, recursively; the parent != dir test stops the recursion when
  // ExtractFilePath yields nothing shorter.
  if (!parent.empty() && parent != dir) ForceFolder(parent);
  try {
    env().CreateFolder(dir);
  } catch (const IoError& error) {
    throw IoError("Verzeichnis kann nicht erstellt werden: " + dir, error.code());
  }
}

namespace {

bool DeleteEntries(const std::string& folder, bool remove_folders) {
  platform::Env& e = env();
  bool complete = true;
  try {
    // Entries of a write-protected folder cannot be deleted on POSIX; this is
    // the counterpart of clearing a file's read-only attribute.
    if (e.IsReadOnly(folder)) e.SetReadOnly(folder, false);
    for (const auto& entry : e.ListFolder(folder)) {
      const std::string path = folder + "/" + entry.name;
      try {
        if (entry.kind == platform::EntryKind::kFolder) {
          // The recursive call stands left of && so that it still runs after an earlier failure.
          complete = DeleteEntries(path, remove_folders) && complete;
          if (remove_folders) e.RemoveFolder(path);
        } else {
          e.DeleteFile(path);
        }
      } catch (const IoError&) {
        complete = false;
      }
    }
  } catch (const IoError&) {
    // A folder that cannot be made writable or listed counts as not emptied.
    return false;
  }
  return complete;
}

}  // namespace

bool DeleteFolderContents(const std::string& folder, bool remove_folder) {
  const std::string dir = ExcludeTrailingSlash(folder);
  // An empty path and the root are refused.
  if (dir.empty() || dir == "/") return false;
  platform::Env& e = env();
  switch (e.Kind(dir)) {
    case platform::EntryKind::kMissing:
      return true;
    case platform::EntryKind::kFolder:
      break;
    case platform::EntryKind::kLink:
      // What a link points to is outside the folder we were asked to empty.
      if (!remove_folder) return false;
      try {
        e.RemoveFolder(dir);
        return true;
      } catch (const IoError&) {
        return false;
      }
    default:
      return false;
  }
  // The folder itself is removed only when all of its contents went.
  bool complete = DeleteEntries(dir, remove_folder);
  if (remove_folder && complete) {
    try {
      e.RemoveFolder(dir);
    } catch (const IoError&) {
      complete = false;
    }
  }
  return complete;
}

bool FileExists(const std::string& path) {
  return env().FileExists(path);
}

std::string TempFolder(const std::string& sub_folder) {
  // The base path keeps its trailing slash, while EnsurePrivateFolder gets it without one.
  const std::string base = env().TempFolder() + "OVTempDir/";
  env().EnsurePrivateFolder(ExcludeTrailingSlash(base));
  if (sub_folder.empty()) return base;
  ForceFolder(base + sub_folder);
  return IncludeTrailingSlash(base + sub_folder);
}

}  // namespace av
