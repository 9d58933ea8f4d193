// Small helpers for the "/"-separated Windows-1252 paths of the core.
// Pure functions; callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace av {

// The path with exactly one trailing "/" (an empty path stays empty).
std::string IncludeTrailingSlash(std::string_view path);
// The path without trailing "/" (but "/" itself stays "/").
std::string ExcludeTrailingSlash(std::string_view path);
// The folder part including its trailing "/", or empty.
std::string ExtractFilePath(std::string_view path);
// The part after the last "/".
std::string ExtractFileName(std::string_view path);
// The extension of the file name part, from its last "." on, or empty.
std::string ExtractFileExt(std::string_view path);
// Blanks and control characters (bytes up to 32) removed at both ends.
std::string Trim(std::string_view text);

}  // namespace av
