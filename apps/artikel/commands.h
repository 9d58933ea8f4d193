// The commands of the artikel tool. Each returns the exit status; arguments
// are Windows-1252 text (converted from UTF-8 at the command line).
#pragma once

#include <string>

namespace av::cli {

inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// Prints a message of the system (Windows-1252) on stderr as UTF-8.
void PrintError(const std::string& ansi);

// Prints the records of a record file as CSV in the export format, every
// field under its name, bytes exactly as the export writes them.
int RunDump(const std::string& struct_file, const std::string& record_file);

}  // namespace av::cli
