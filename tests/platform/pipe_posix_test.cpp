/*
 * Checks the POSIX pipe layer, where a Windows-style pipe name becomes a Unix domain socket in a
 * private folder under the scratch temporary folder. `Pair` builds a connected client and server
 * in one thread, and `RawListener` binds a plain socket at the pipe's path to play a dead or busy
 * service. The tests cover how connect failures map to outcome and error pairs, taking over a
 * stale socket, waiting on a full queue, read and write semantics on close, deadlines, and `Wake`.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "common/error.h"
#include "platform/pipe.h"
#include "support/scratch_dir.h"

namespace av::platform {
namespace {

using test::ScratchDir;

// The test at ThePipeIsASocket… shows the last part of this name becomes the socket file
// `TestPipe` under the pipe folder.
constexpr char kPipe[] = "\\\\.\\pipe\\TestPipe";

// Thirty seconds is far beyond any expected wait, so only a hang would reach this deadline.
PipeDeadline Soon() {
  return PipeDeadlineIn(std::chrono::seconds(30));
}

// A connected pair through a listener; both ends in the test's thread.
struct Pair {
  // Member initializers run before the constructor body, so the listener exists before
  // `ConnectPipe` tries to reach it.
  std::unique_ptr<PipeListener> listener = ListenPipe(kPipe);
  std::unique_ptr<PipeConnection> client;
  std::unique_ptr<PipeConnection> server;
  Pair() {
    // Connecting before accepting works in a single thread because the kernel queues the
    // connection in the listener's backlog until `Accept` takes it.
    PipeConnectResult result = ConnectPipe(kPipe, 5000);
    EXPECT_EQ(result.outcome, PipeConnectOutcome::kConnected) << result.error;
    client = std::move(result.connection);
    server = listener->Accept(Soon());
    EXPECT_NE(server, nullptr);
  }
};

// A raw listening socket at the pipe's path with a queue of `backlog`, for
// the busy case.
int RawListener(const std::string& path, int backlog) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // `address` is value-initialized, so the copied path stays NUL-terminated as long as it is
  // shorter than `sun_path`.
  path.copy(address.sun_path, path.size());
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(fd, backlog), 0);
  return fd;
}

TEST(PipePosixTest, ThePipeIsASocketInAPrivateFolderOfTheTemporaryFolder) {
  ScratchDir scratch;
  const std::string path = scratch.tmp() + "OVTempDir/pipe/TestPipe";
  {
    auto listener = ListenPipe(kPipe);
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    ASSERT_EQ(::stat((scratch.tmp() + "OVTempDir/pipe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // Leaving the block destroys the listener, which unlinks the socket file.
  EXPECT_FALSE(scratch.Exists(path));  // the listener removes its name
}

TEST(PipePosixTest, ConnectFailuresMapToTheClientsCases) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    int timeout_ms;
    PipeConnectOutcome outcome;
    int error;
  };
  // Only the timeout separates the first and last case: with 0 ms a missing pipe reports
  // `kTimedOut` and `kPipeWaitTimeout` instead of `ENOENT`. A slash, `..` or a server other than
  // `.` is rejected as `kOpenFailed` with `EINVAL`.
  const Case cases[] = {
      {"\\\\.\\pipe\\Nobody", 5000, PipeConnectOutcome::kWaitFailed, ENOENT},
      {"\\\\.\\pipe\\", 5000, PipeConnectOutcome::kWaitFailed, ENOENT},
      {"\\\\.\\pipe\\a/b", 5000, PipeConnectOutcome::kOpenFailed, EINVAL},
      {"\\\\.\\pipe\\..", 5000, PipeConnectOutcome::kOpenFailed, EINVAL},
      {"\\\\server\\pipe\\Nobody", 5000, PipeConnectOutcome::kOpenFailed, EINVAL},
      {"\\\\.\\pipe\\Nobody", 0, PipeConnectOutcome::kTimedOut, kPipeWaitTimeout},
  };
  for (const Case& c : cases) {
    PipeConnectResult result = ConnectPipe(c.name, c.timeout_ms);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.connection, nullptr) << c.name;
  }
}

TEST(PipePosixTest, ASocketLeftBehindIsNoServiceAndIsTakenOver) {
  ScratchDir scratch;
  { auto listener = ListenPipe(kPipe); }
  const std::string path = scratch.tmp() + "OVTempDir/pipe/TestPipe";
  ::close(RawListener(path, 1));  // bound, then the "service" died
  PipeConnectResult result = ConnectPipe(kPipe, 5000);
  EXPECT_EQ(result.outcome, PipeConnectOutcome::kWaitFailed);
  EXPECT_EQ(result.error, ENOENT);

  // The new listener must replace the leftover socket file, since binding to an existing path
  // fails.
  Pair pair;  // a new listener takes the name over
  ASSERT_NE(pair.server, nullptr);
  EXPECT_THROW(ListenPipe(kPipe), Exception);  // while it serves, nobody else may
}

TEST(PipePosixTest, ABusyServiceIsWaitedForUntilTheTimeOut) {
  ScratchDir scratch;
  { auto listener = ListenPipe(kPipe); }
  const std::string path = scratch.tmp() + "OVTempDir/pipe/TestPipe";
  const int listener = RawListener(path, 0);
  // With a queue of 0 one connection waits; the next finds the pipe busy.
  PipeConnectResult first = ConnectPipe(kPipe, 5000);
  ASSERT_EQ(first.outcome, PipeConnectOutcome::kConnected);
  // The busy case is retried until the 30 ms run out, and then it reports a timeout rather than a
  // failure.
  PipeConnectResult busy = ConnectPipe(kPipe, 30);
  EXPECT_EQ(busy.outcome, PipeConnectOutcome::kTimedOut);
  EXPECT_EQ(busy.error, kPipeWaitTimeout);

  // Once the service takes the waiting client, the next one gets in.
  PipeConnectResult later;
  // The client runs in its own thread because `ConnectPipe` keeps retrying while this thread's
  // `accept` frees the queue slot.
  std::thread client([&] { later = ConnectPipe(kPipe, 30000); });
  const int accepted = ::accept(listener, nullptr, nullptr);
  client.join();
  EXPECT_EQ(later.outcome, PipeConnectOutcome::kConnected);
  ::close(accepted);
  ::close(listener);
  ::unlink(path.c_str());
}

TEST(PipePosixTest, ReadSomeDeliversWhatIsThereAndReadExactContinues) {
  ScratchDir scratch;
  Pair pair;
  ASSERT_TRUE(pair.client->Write("abc", Soon()).ok);
  char buffer[16] = {};
  std::size_t received = 0;
  // `ReadSome` returns the 3 bytes already there without waiting to fill the 16-byte buffer.
  ASSERT_TRUE(pair.server->ReadSome(buffer, sizeof buffer, received, Soon()).ok);
  EXPECT_EQ(std::string(buffer, received), "abc");

  ASSERT_TRUE(pair.client->Write("de", Soon()).ok);
  std::thread writer([&] { pair.client->Write("fgh", Soon()); });
  // `ReadExact` takes "de" now and blocks until the writer thread's "fgh" completes the 5 bytes.
  ASSERT_TRUE(pair.server->ReadExact(buffer, 5, Soon()).ok);
  writer.join();
  EXPECT_EQ(std::string(buffer, 5), "defgh");
}

TEST(PipePosixTest, APeerThatClosesFailsReadsAndWritesWithoutSignals) {
  ScratchDir scratch;
  Pair pair;
  ASSERT_TRUE(pair.server->Write("xy", Soon()).ok);
  pair.server.reset();
  char buffer[8];
  // What was sent before closing still arrives; then the close shows.
  EXPECT_FALSE(pair.client->ReadExact(buffer, 4, Soon()).ok);
  std::size_t received = 0;
  const PipeStatus status = pair.client->ReadSome(buffer, sizeof buffer, received, Soon());
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, kPipeClosed);
  EXPECT_EQ(received, 0u);
  const PipeStatus write = pair.client->Write("more", Soon());  // no SIGPIPE
  EXPECT_FALSE(write.ok);
  EXPECT_EQ(write.error, kPipeClosed);
}

TEST(PipePosixTest, DeadlinesBoundReadsWritesAndAccept) {
  ScratchDir scratch;
  Pair pair;
  char buffer[8];
  std::size_t received = 0;
  const PipeStatus read = pair.client->ReadSome(buffer, sizeof buffer, received, PipeClock::now());
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, kPipeTimedOut);
  // A peer that does not read: the socket fills up and the write gives up.
  const std::string block(1 << 20, 'x');
  PipeStatus write;
  // The server never reads, so 1 MiB blocks, at most 64 of them, fill the socket until a write
  // with an already-passed deadline gives up.
  for (int i = 0; i < 64 && write.ok; ++i) write = pair.client->Write(block, PipeClock::now());
  EXPECT_FALSE(write.ok);
  EXPECT_EQ(write.error, kPipeTimedOut);
  EXPECT_EQ(pair.listener->Accept(PipeClock::now()), nullptr);
}

TEST(PipePosixTest, WakeEndsAcceptForGood) {
  ScratchDir scratch;
  auto listener = ListenPipe(kPipe);
  // `Wake` may run before or during `Accept`; either way `Accept` returns null, and the second
  // call shows the wake stays in effect.
  std::thread waker([&] { listener->Wake(); });
  EXPECT_EQ(listener->Accept(PipeDeadline::max()), nullptr);
  waker.join();
  EXPECT_EQ(listener->Accept(PipeDeadline::max()), nullptr);
}

}  // namespace
}  // namespace av::platform
