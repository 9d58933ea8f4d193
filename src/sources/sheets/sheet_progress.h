// Throttles a reader's progress reports to about one a second. Used by one
// reader on the reading thread.
#pragma once

#include <chrono>
#include <cstdint>

#include "sources/sheets/sheet_reader.h"

namespace av {

class SheetProgress {
 public:
  explicit SheetProgress(const SheetProgressCallback& callback);
  // Passes the state on when a second has gone by since the last report.
  void Report(std::uint64_t done, std::uint64_t total, SheetProgressKind kind);

 private:
  const SheetProgressCallback& callback_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace av
