/*
 * Keeps one callback behind a mutex and hands reports to it. ProgressReporter adds timing and
 * throttling on top of ReportProgress.
 */
#include "common/progress.h"

#include <mutex>
#include <utility>

namespace av {
namespace {

std::mutex& CallbackMutex() {
  static std::mutex mutex;
  return mutex;
}

ProgressCallback& Callback() {
  static ProgressCallback callback;
  return callback;
}

}  // namespace

ProgressCallback SetProgressCallback(ProgressCallback callback) {
  std::lock_guard<std::mutex> lock(CallbackMutex());
  // Swapping leaves the old callback in the argument, which is then returned.
  std::swap(Callback(), callback);
  return callback;
}

void ReportProgress(std::int64_t done, std::int64_t total, ProgressKind kind,
                    double elapsed_seconds) {
  ProgressCallback callback;
  {
    std::lock_guard<std::mutex> lock(CallbackMutex());
    // The callback is copied under the lock and called outside it, so a slow callback does not
    // block SetProgressCallback.
    callback = Callback();
  }
  if (callback) callback(done, total, kind, elapsed_seconds);
}

ProgressReporter::ProgressReporter(std::int64_t total, ProgressKind kind,
                                   std::chrono::milliseconds interval)
    : total_(total),
      kind_(kind),
      interval_(interval),
      start_(std::chrono::steady_clock::now()),
      last_(start_) {}

void ProgressReporter::Report(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  // Until the first report every call passes. After that, with a 200 ms interval, calls at 0, 50
  // and 250 ms report the first and third.
  if (reported_ && now - last_ < interval_) return;
  Emit(done);
}

void ProgressReporter::Emit(std::int64_t done) {
  const auto now = std::chrono::steady_clock::now();
  last_ = now;
  reported_ = true;
  ReportProgress(done, total_, kind_, std::chrono::duration<double>(now - start_).count());
}

}  // namespace av
