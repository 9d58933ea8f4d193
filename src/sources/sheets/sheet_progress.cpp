#include "sources/sheets/sheet_progress.h"

namespace av {

SheetProgress::SheetProgress(const SheetProgressCallback& callback)
    : callback_(callback), start_(std::chrono::steady_clock::now()), last_(start_) {}

void SheetProgress::Report(std::uint64_t done, std::uint64_t total, SheetProgressKind kind) {
  if (!callback_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::seconds(1)) return;
  last_ = now;
  callback_(done, total, kind, std::chrono::duration<double>(now - start_).count());
}

}  // namespace av
