// The POSIX pipes: the pipe "\\.\pipe\NAME" is the Unix domain stream socket
// NAME in the folder "pipe/" of the program's temporary folder, which only
// the user can enter. Connecting maps the socket's errors onto the cases of
// the Windows client: no socket file, or a file nobody listens on, is the
// "no such pipe" case and fails at once; a listener whose queue is full is
// a busy pipe and is waited for until the time-out.
//
// Sockets are non-blocking; every wait is a poll bounded by the caller's
// deadline. Writes never raise SIGPIPE.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <thread>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "platform/env.h"
#include "platform/pipe.h"

namespace av::platform {

const int kPipeClosed = EPIPE;
const int kPipeTimedOut = ETIMEDOUT;

namespace {

constexpr std::string_view kLocalPipePrefix = "\\\\.\\pipe\\";
// How long a connect waits before it asks a busy listener again.
constexpr std::chrono::milliseconds kBusyRetry{5};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Where a pipe lives: the socket's full path (system encoding) and the
// address to connect or bind to. Paths longer than a socket address holds
// are reached through the folder's descriptor, which then stays open here.
struct SocketPlace {
  std::string path;
  sockaddr_un address{};
  socklen_t address_length = 0;
  Fd folder;
};

// Fills `place` for pipe_name; answers 0 or the error code. A missing name
// is ENOENT (no such pipe), a malformed one EINVAL.
int ResolvePipe(const std::string& pipe_name, SocketPlace& place) {
  if (pipe_name.compare(0, kLocalPipePrefix.size(), kLocalPipePrefix) != 0) return EINVAL;
  const std::string name = pipe_name.substr(kLocalPipePrefix.size());
  if (name.empty()) return ENOENT;
  if (name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != name.npos) {
    return EINVAL;
  }
  std::string folder;
  try {
    folder = TempFolder("pipe");
    Env::Current().EnsurePrivateFolder(folder.substr(0, folder.size() - 1));
  } catch (const IoError& error) {
    return error.code() != 0 ? error.code() : EACCES;
  } catch (const Exception&) {
    return EACCES;  // a folder that is a link or belongs to someone else
  }
  const std::string system_folder = AnsiToUtf8(folder);
  const std::string system_name = AnsiToUtf8(name);
  place.path = system_folder + system_name;
  place.address.sun_family = AF_UNIX;
  std::string target = place.path;
  if (target.size() >= sizeof place.address.sun_path) {
    place.folder.Reset(::open(system_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place.folder.get() < 0) return errno;
    target = "/proc/self/fd/" + std::to_string(place.folder.get()) + "/" + system_name;
    if (target.size() >= sizeof place.address.sun_path) return ENAMETOOLONG;
  }
  std::copy(target.begin(), target.end(), place.address.sun_path);
  place.address_length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + target.size() + 1);
  return 0;
}

const sockaddr* AddressOf(const SocketPlace& place) {
  return reinterpret_cast<const sockaddr*>(&place.address);
}

// Milliseconds until the deadline, rounded up so that a poll never wakes
// just before it; 0 once it has passed.
int RemainingMs(PipeDeadline deadline) {
  const auto left = deadline - PipeClock::now();
  if (left <= PipeClock::duration::zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

// Waits until fd is ready for `events` or the deadline passed.
PipeStatus WaitReady(int fd, short events, PipeDeadline deadline) {
  for (;;) {
    const int remaining = RemainingMs(deadline);
    if (remaining == 0) return PipeStatus::Failure(kPipeTimedOut);
    pollfd entry{fd, events, 0};
    const int rc = ::poll(&entry, 1, remaining);
    if (rc > 0) return {};  // readiness, hang-up or error: the next call tells which
    if (rc < 0 && errno != EINTR) return PipeStatus::Failure(errno);
  }
}

class PosixPipeConnection : public PipeConnection {
 public:
  explicit PosixPipeConnection(int fd) : fd_(fd) {}

  PipeStatus Write(std::string_view data, PipeDeadline deadline) override {
    while (!data.empty()) {
      const ssize_t n = ::send(fd_.get(), data.data(), data.size(), MSG_NOSIGNAL);
      if (n > 0) {
        data.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EPIPE || error == ECONNRESET) return PipeStatus::Failure(kPipeClosed);
      if (error != EAGAIN && error != EWOULDBLOCK) return PipeStatus::Failure(error);
      PipeStatus ready = WaitReady(fd_.get(), POLLOUT, deadline);
      if (!ready.ok) return ready;
    }
    return {};
  }

  PipeStatus ReadSome(char* buffer, std::size_t size, std::size_t& received,
                      PipeDeadline deadline) override {
    received = 0;
    for (;;) {
      const ssize_t n = ::recv(fd_.get(), buffer, size, 0);
      if (n > 0) {
        received = static_cast<std::size_t>(n);
        return {};
      }
      if (n == 0) return PipeStatus::Failure(kPipeClosed);
      const int error = errno;
      if (error == EINTR) continue;
      if (error == ECONNRESET) return PipeStatus::Failure(kPipeClosed);
      if (error != EAGAIN && error != EWOULDBLOCK) return PipeStatus::Failure(error);
      PipeStatus ready = WaitReady(fd_.get(), POLLIN, deadline);
      if (!ready.ok) return ready;
    }
  }

 private:
  Fd fd_;
};

class PosixPipeListener : public PipeListener {
 public:
  PosixPipeListener(int fd, int wake_read, int wake_write, std::string path, const struct stat& st)
      : fd_(fd),
        wake_read_(wake_read),
        wake_write_(wake_write),
        path_(std::move(path)),
        device_(st.st_dev),
        inode_(st.st_ino) {}

  ~PosixPipeListener() override {
    fd_.Reset();
    // Remove the socket file only while it is still ours: a successor may
    // already have taken the name over.
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
      ::unlink(path_.c_str());
    }
  }

  std::unique_ptr<PipeConnection> Accept(PipeDeadline deadline) override {
    for (;;) {
      pollfd entries[2] = {{wake_read_.get(), POLLIN, 0}, {fd_.get(), POLLIN, 0}};
      const int rc = ::poll(entries, 2, RemainingMs(deadline));
      if (rc < 0) {
        if (errno == EINTR) continue;
        throw IoError(Utf8ToAnsi("Die Pipe kann keine Verbindung annehmen"), errno);
      }
      if (entries[0].revents != 0) return nullptr;  // woken; the byte stays, so it sticks
      if (rc == 0) {
        if (RemainingMs(deadline) == 0) return nullptr;
        continue;
      }
      const int client = ::accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (client >= 0) return std::make_unique<PosixPipeConnection>(client);
      const int error = errno;
      // A client that gave up before being accepted is no failure of ours.
      if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK || error == ECONNABORTED ||
          error == EPROTO) {
        continue;
      }
      throw IoError(Utf8ToAnsi("Die Pipe kann keine Verbindung annehmen"), error);
    }
  }

  void Wake() override {
    const char byte = 1;
    const ssize_t rc = ::write(wake_write_.get(), &byte, 1);
    (void)rc;  // a full wake pipe already wakes
  }

 private:
  Fd fd_;
  Fd wake_read_;
  Fd wake_write_;
  std::string path_;
  dev_t device_;
  ino_t inode_;
};

[[noreturn]] void ThrowListen(const std::string& pipe_name, int error) {
  throw IoError(Utf8ToAnsi("Die Pipe kann nicht angelegt werden: ") + pipe_name, error);
}

}  // namespace

PipeConnectResult ConnectPipe(const std::string& pipe_name, int timeout_ms) {
  PipeConnectResult result;
  if (timeout_ms <= 0) {
    result.error = kPipeWaitTimeout;
    return result;
  }
  const auto start = PipeClock::now();
  SocketPlace place;
  if (int error = ResolvePipe(pipe_name, place); error != 0) {
    result.outcome =
        error == ENOENT ? PipeConnectOutcome::kWaitFailed : PipeConnectOutcome::kOpenFailed;
    result.error = error;
    return result;
  }
  for (;;) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(PipeClock::now() - start).count();
    if (elapsed >= timeout_ms) break;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
      result.outcome = PipeConnectOutcome::kOpenFailed;
      result.error = errno;
      return result;
    }
    if (::connect(fd.get(), AddressOf(place), place.address_length) == 0) {
      result.outcome = PipeConnectOutcome::kConnected;
      result.connection = std::make_unique<PosixPipeConnection>(fd.Release());
      return result;
    }
    const int error = errno;
    if (error == ENOENT || error == ECONNREFUSED) {
      // No socket, or one left behind by a service that ended: no such pipe.
      result.outcome = PipeConnectOutcome::kWaitFailed;
      result.error = ENOENT;
      return result;
    }
    if (error != EAGAIN && error != EINTR) {
      result.outcome = PipeConnectOutcome::kOpenFailed;
      result.error = error;
      return result;
    }
    // The listener's queue is full: busy. Ask again shortly.
    const auto left = std::chrono::milliseconds(timeout_ms - elapsed);
    std::this_thread::sleep_for(std::min(left, kBusyRetry));
  }
  result.outcome = PipeConnectOutcome::kTimedOut;
  result.error = kPipeWaitTimeout;
  return result;
}

std::unique_ptr<PipeListener> ListenPipe(const std::string& pipe_name) {
  SocketPlace place;
  if (int error = ResolvePipe(pipe_name, place); error != 0) ThrowListen(pipe_name, error);

  struct stat st;
  if (::lstat(place.path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      throw Exception(Utf8ToAnsi("Der Name der Pipe ist durch eine andere Datei belegt: ") +
                      Utf8ToAnsi(place.path));
    }
    Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (probe.get() < 0) ThrowListen(pipe_name, errno);
    if (::connect(probe.get(), AddressOf(place), place.address_length) == 0 || errno == EAGAIN) {
      throw Exception(Utf8ToAnsi("Die Pipe wird bereits von einem anderen Dienst bedient: ") +
                      pipe_name);
    }
    // Nobody listens: left behind by a service that ended.
    if (::unlink(place.path.c_str()) != 0 && errno != ENOENT) ThrowListen(pipe_name, errno);
  }

  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) ThrowListen(pipe_name, errno);
  if (::bind(fd.get(), AddressOf(place), place.address_length) != 0) {
    if (errno == EADDRINUSE) {
      throw Exception(Utf8ToAnsi("Die Pipe wird bereits von einem anderen Dienst bedient: ") +
                      pipe_name);
    }
    ThrowListen(pipe_name, errno);
  }
  if (::lstat(place.path.c_str(), &st) != 0) ThrowListen(pipe_name, errno);
  if (::listen(fd.get(), SOMAXCONN) != 0) {
    const int error = errno;
    ::unlink(place.path.c_str());
    ThrowListen(pipe_name, error);
  }
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    const int error = errno;
    ::unlink(place.path.c_str());
    ThrowListen(pipe_name, error);
  }
  return std::make_unique<PosixPipeListener>(fd.Release(), wake[0], wake[1], place.path, st);
}

}  // namespace av::platform
