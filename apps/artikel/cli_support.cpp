/*
 * Gives the commands a write-only stream over stdout that counts what it wrote. It also turns a
 * typed source name into the name kept in the source list, or into its folder's name.
 */
#include "cli_support.h"

#include <cstdio>

#include "common/code_page.h"
#include "common/error.h"
#include "common/paths.h"
#include "platform/env.h"
#include "sources/csv_request.h"

namespace av::cli {

void StdoutStream::Write(const void* buffer, std::size_t count) {
  if (std::fwrite(buffer, 1, count, stdout) != count) {
    throw IoError("Die Ausgabe kann nicht geschrieben werden", 5);
  }
  // Counted only after the whole buffer went out, so Seek reports the bytes written so far.
  written_ += static_cast<std::int64_t>(count);
}

std::optional<std::string> ResolveSource(TCSVRequest& request, const std::string& name) {
  CheckSourceName(name);
  request.LoadSourceList();
  for (const std::string& entry : request.SourceList()) {
    if (AnsiSameText(entry, name)) return entry;
  }
  const std::string folder = request.FolderOf(name);
  if (platform::Env::Current().FolderExists(folder)) return ExtractFileName(folder);
  return std::nullopt;
}

}  // namespace av::cli
