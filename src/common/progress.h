// The process-wide progress callback. Long conversions (DATANORM, workbooks)
// report how far they got; the window that started them installs a callback
// that shows the numbers and keeps the interface alive. Without a callback,
// reports cost one check.
//
// SetProgressCallback: main thread, while no report can run. ReportProgress
// and ProgressReporter: any thread (the callback runs on the reporting
// thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace av {

enum class ProgressKind { kBytes, kRows };

// done of total units of kind, after elapsed_seconds since the work began.
using ProgressCallback = std::function<void(std::int64_t done, std::int64_t total,
                                            ProgressKind kind, double elapsed_seconds)>;

// Installs the callback (an empty one removes it); returns the previous one.
ProgressCallback SetProgressCallback(ProgressCallback callback);
void ReportProgress(std::int64_t done, std::int64_t total, ProgressKind kind,
                    double elapsed_seconds);

// One piece of work: measures the time since construction and passes reports
// on at most every `interval` (the first and the final one always).
class ProgressReporter {
 public:
  ProgressReporter(std::int64_t total, ProgressKind kind,
                   std::chrono::milliseconds interval = std::chrono::milliseconds(200));
  void Report(std::int64_t done);
  void Finish() { Emit(total_); }

 private:
  void Emit(std::int64_t done);

  std::int64_t total_;
  ProgressKind kind_;
  std::chrono::steady_clock::duration interval_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  bool reported_ = false;
};

}  // namespace av
