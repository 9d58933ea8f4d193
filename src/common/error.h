// Exceptions of the core. Every message is Windows-1252 text, the system's own
// words (German where the user reads them). Callable from any thread.
#pragma once

#include <stdexcept>
#include <string>

namespace av {

// A failure with a message meant for the user or the calling layer.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A file or folder operation failed. `code` is the operating system's error
// number (errno on POSIX), or a fixed code where the behaviour names one.
class IoError : public Exception {
 public:
  IoError(const std::string& message, int code) : Exception(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace av
