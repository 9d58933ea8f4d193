// Text files with retries, atomic replacement, folder creation and deletion,
// the temporary folder. Files another process holds for a moment (the host,
// a virus scanner) are retried; every rewrite goes through a temporary file
// in the same folder so that a crash or a full disk never leaves a
// half-written file behind.
//
// Stateless; callable from any thread (a worker that retries waits on its own
// thread).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace av {

using StringList = std::vector<std::string>;

// Retry policy of text files: attempts in all, and the pause between two.
inline constexpr int kTextFileAttempts = 100;
inline constexpr int kTextFileRetryMs = 100;

// Lines of a text: CR LF, CR or LF end a line; a break after the last line
// adds no empty entry. A leading UTF-8 byte-order mark makes the rest read
// as UTF-8 (converted to Windows-1252).
StringList SplitLines(std::string_view text);
// Each entry followed by CR LF.
std::string JoinLines(const StringList& lines);

// Loads the file's lines into list (replacing its entries) when the file
// exists; a missing file leaves list as it was. Failures are retried; the
// last one propagates.
void LoadListRetrying(StringList& list, const std::string& file);
// Writes the lines (joined by CR LF, one after the last) atomically, keeping
// the permissions of an existing file (a read-only file stays read-only).
// Creates missing folders. Failures are retried; the last one propagates.
void SaveListRetrying(const StringList& list, const std::string& file);
// The same for text already joined: bytes written as they stand.
void SaveTextRetrying(std::string_view text, const std::string& file);

// Replaces the file's content with bytes in one step: a temporary file in the
// same folder is written, flushed to the disk and renamed over the file. The
// old file's permissions carry over. Throws IoError; the old file is intact
// after any failure.
void ReplaceFileAtomically(const std::string& path, std::string_view bytes);

// Creates the folder and all missing parents. An empty path throws IoError
// "Verzeichnis kann nicht erstellt werden" (code 3); so does a folder that
// cannot be created.
void ForceFolder(const std::string& path);

// Deletes every file below folder (and, with remove_folder, every sub-folder
// and the folder itself). Never follows a symbolic link: a link is deleted as
// an entry, and a folder that is itself a link is only unlinked (with
// remove_folder) or left alone. Answers whether everything was deleted.
bool DeleteFolderContents(const std::string& folder, bool remove_folder);

// The file-exists test: something that is not a folder is there.
bool FileExists(const std::string& path);

// The program's private temporary folder "OVTempDir/" below the user's
// temporary folder, plus sub_folder when given, with a trailing "/"; created
// when missing.
std::string TempFolder(const std::string& sub_folder = {});

}  // namespace av
