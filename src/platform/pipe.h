// Local pipes between two processes of the same user: the connection to the
// host's exchange service, and the listening side that a stand-in service
// uses. A pipe is named like a Windows named pipe, "\\.\pipe\NAME"; each
// platform maps that name to its own kind of pipe (on POSIX a Unix domain
// stream socket in a folder only the user can enter).
//
// A connection is a byte stream: a read may deliver fewer bytes than asked
// for, so ReadExact continues until the block is complete. Every read and
// write is bounded by a deadline, so a peer that hangs cannot freeze the
// caller.
//
// Error codes are the operating system's own (errno on POSIX), plus
// kPipeWaitTimeout for a connect that ran out of time. A peer that closed
// its end shows as kPipeClosed, a deadline that passed while reading or
// writing as kPipeTimedOut.
//
// A connection or listener is used by one thread at a time; Wake may be
// called from any thread and from a signal handler.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace av::platform {

using PipeClock = std::chrono::steady_clock;
using PipeDeadline = PipeClock::time_point;

// The code of a connect time-out (the Windows wait time-out, which the
// callers report as it stands).
inline constexpr int kPipeWaitTimeout = 258;
// The codes of a peer that closed its end and of a passed deadline.
extern const int kPipeClosed;
extern const int kPipeTimedOut;

// The outcome of one read or write: ok, or the error code of the failure.
struct PipeStatus {
  bool ok = true;
  int error = 0;
  static PipeStatus Failure(int code) { return PipeStatus{false, code}; }
};

class PipeConnection {
 public:
  virtual ~PipeConnection() = default;  // closes

  // Writes all of data before the deadline.
  virtual PipeStatus Write(std::string_view data, PipeDeadline deadline) = 0;
  // Waits until at least one byte has arrived (or the deadline passed) and
  // copies up to size of the bytes there into buffer; `received` tells how
  // many. A peer that closed its end fails with kPipeClosed, never succeeds
  // with 0 bytes. size must not be 0.
  virtual PipeStatus ReadSome(char* buffer, std::size_t size, std::size_t& received,
                              PipeDeadline deadline) = 0;

  // Reads exactly size bytes, continuing short reads.
  PipeStatus ReadExact(char* buffer, std::size_t size, PipeDeadline deadline) {
    std::size_t done = 0;
    while (done < size) {
      std::size_t received = 0;
      PipeStatus status = ReadSome(buffer + done, size - done, received, deadline);
      if (!status.ok) return status;
      done += received;
    }
    return {};
  }
};

// How connecting ended. The cases follow the Windows client's steps: the
// open itself failed (kOpenFailed), the wait for the pipe failed because no
// service of that name is there (kWaitFailed; reported at once, not after
// the time-out), or a busy service stayed busy until the time-out
// (kTimedOut, error kPipeWaitTimeout).
enum class PipeConnectOutcome { kConnected, kOpenFailed, kWaitFailed, kTimedOut };

struct PipeConnectResult {
  PipeConnectOutcome outcome = PipeConnectOutcome::kTimedOut;
  int error = 0;
  std::unique_ptr<PipeConnection> connection;  // set when kConnected
};

// Connects to the pipe `pipe_name` ("\\.\pipe\NAME"), trying for as long as
// timeout_ms milliseconds while the service is busy; a time-out of 0 or less
// gives kTimedOut without trying. Throws nothing.
PipeConnectResult ConnectPipe(const std::string& pipe_name, int timeout_ms);

// The server side: clients connect to the pipe while the listener lives.
class PipeListener {
 public:
  virtual ~PipeListener() = default;  // stops listening and removes the name

  // The next client, or null when the deadline passed or Wake was called
  // (then every later call answers null at once too).
  virtual std::unique_ptr<PipeConnection> Accept(PipeDeadline deadline) = 0;
  // Makes Accept return. Async-signal-safe.
  virtual void Wake() = 0;
};

// Starts serving `pipe_name`. A name left behind by a service that ended is
// taken over; a name another service is serving throws av::Exception, a
// failure of the system av::IoError.
std::unique_ptr<PipeListener> ListenPipe(const std::string& pipe_name);

// The deadline `ms` milliseconds from now.
inline PipeDeadline PipeDeadlineIn(std::chrono::milliseconds ms) {
  return PipeClock::now() + ms;
}

}  // namespace av::platform
