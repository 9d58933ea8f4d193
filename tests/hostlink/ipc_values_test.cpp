/*
 * Tests the value helpers built on TIPCClient: ReadIPCValue, ReadIPCValueSync, WriteIPCValueSync,
 * WriteIPCValueASync and SendIPCRequest. The tests check the wire format of requests, text widened
 * to UTF-16 going out and narrowed to a single-byte code page coming back, and the retry counts
 * and 50 ms pauses when no host answers. They also check the TIPCClientException thrown when a
 * call is asked to raise. Each test swaps the platform Env through ScopedEnv: SleepHookEnv counts
 * pauses and can start a server in the middle of a retry, and FaultEnv makes file reads fail.
 */
#include "hostlink/ipc_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "hostlink/ipc_client.h"
#include "hostlink/pipe_test_server.h"
#include "platform/env.h"
#include "support/dataset_fixtures.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AnswerWith;
using test::FaultEnv;
using test::Hex;
using test::PipeTestServer;
using test::ScratchDir;
using test::Unhex;

constexpr char kService[] = "OrvantaTest";

// Counts the sleeps between attempts and may act during one (a host that
// starts meanwhile).
class SleepHookEnv : public platform::EnvWrapper {
 public:
  // Everything except SleepMs goes to the native Env. SleepMs never sleeps, so retry tests run
  // without real delays.
  SleepHookEnv() : EnvWrapper(platform::Env::Native()) {}
  void SleepMs(int milliseconds) override {
    ++sleeps;
    slept_ms += milliseconds;
    // The hook receives the 1-based number of this pause, after the counters have been updated.
    if (on_sleep) on_sleep(sleeps);
  }
  int sleeps = 0;
  int slept_ms = 0;
  std::function<void(int sleep)> on_sleep;
};

// Writes the name as the only line of the service file in the temp folder, which the helpers read
// to find the host.
void PublishServiceName(const std::string& name) {
  SaveListRetrying({name}, TempFolder() + kExchangeServiceFile);
}

TEST(IPCValuesTest, AReadSendsCommandIndexMinusOneAndSyncButNoEmptyData) {
  ScratchDir scratch;
  MessageRef request;
  PipeTestServer server(kService, 1, AnswerWith(u"Orvanta,7.1", &request));
  EXPECT_EQ(ReadIPCValue("VERSION"), "Orvanta,7.1");
  server.Join();
  ASSERT_NE(request, nullptr);
  // 0E.. COMMAND = VERSION, 0A.. INDEX = -1, 08.. SYNC = true; 87 bytes.
  EXPECT_EQ(Hex(request->Data().Bytes()),
            Hex(Unhex("0E 00 00 00  43 00 4F 00 4D 00 4D 00 41 00 4E 00 44 00"
                      "  0E 00 00 00 00 00 00 00  56 00 45 00 52 00 53 00 49 00 4F 00 4E 00"
                      "0A 00 00 00  49 00 4E 00 44 00 45 00 58 00"
                      "  04 00 00 00 00 00 00 00  FF FF FF FF"
                      "08 00 00 00  53 00 59 00 4E 00 43 00  01 00 00 00 00 00 00 00  01")));
}

TEST(IPCValuesTest, TextsAreWidenedOnTheWayOutAndNarrowedOnTheWayBack) {
  ScratchDir scratch;
  MessageRef request;
  // U+4E00 has no Windows-1252 form.
  PipeTestServer server(kService, 1, AnswerWith(u"\u00C4rger \u20AC \u4E00", &request));
  // The literal is split so that 'e' is not read as part of the \xDF hex escape.
  EXPECT_EQ(WriteIPCValueSync("Gr\xF6\xDF"
                              "e",
                              4, false, "SETTEXT"),
            "\xC4rger \x80 ?");
  server.Join();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Data().ReadTextValue("COMMAND"), u"SETTEXT");
  EXPECT_EQ(request->Data().ReadIntegerValue("INDEX"), 4);
  EXPECT_EQ(request->Data().ReadTextValue("DATA"), u"Gr\u00F6\u00DFe");
  EXPECT_TRUE(request->Data().ReadBooleanValue("SYNC"));
}

TEST(IPCValuesTest, TheAsynchronousWriteSendsNoSyncAndTellsWhetherItWasAnswered) {
  ScratchDir scratch;
  MessageRef request;
  PipeTestServer server(kService, 1, AnswerWith(u"", &request));
  EXPECT_TRUE(WriteIPCValueASync("{\"Order\":[]}", 11, false, "OUTDATA"));
  server.Join();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Data().ReadTextValue("COMMAND"), u"OUTDATA");
  EXPECT_EQ(request->Data().ReadIntegerValue("INDEX"), 11);
  EXPECT_EQ(request->Data().ReadTextValue("DATA"), u"{\"Order\":[]}");
  // SYNC is not on the wire: the data area ends with the DATA value.
  const std::string_view bytes = request->Data().Bytes();
  EXPECT_EQ(bytes.find(Unhex("53 00 59 00 4E 00 43 00")), std::string_view::npos);
}

TEST(IPCValuesTest, AnAnswerWithoutDataIsTheEmptyTextButAnswered) {
  ScratchDir scratch;
  PipeTestServer server(kService, 1, AnswerWith(u""));
  // answered tells an empty answer from no answer; here the host replied, but with no DATA.
  const IPCAnswer answer = SendIPCRequest("VERSION", kService, "");
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(answer.text, "");
}

TEST(IPCValuesTest, WithoutAHostEachCallGivesUpAfterItsAttempts) {
  ScratchDir scratch;
  SleepHookEnv env;
  platform::ScopedEnv use(env);
  // The published name has no server behind it, so every attempt goes unanswered.
  PublishServiceName("Nobody");
  struct Case {
    const char* what;
    std::function<bool()> call;  // true when the result is the failure result
    int sleeps;
  };
  // ReadIPCValue tries once with no pause. The other three calls pause three times. With nothing
  // to send, the writes give their failure result at once, even with the raise flag set.
  const Case cases[] = {
      {"ReadIPCValue: one attempt, no sleep", [] { return ReadIPCValue("VERSION").empty(); }, 0},
      {"ReadIPCValueSync", [] { return ReadIPCValueSync("SIMPLEGETJSON", false).empty(); }, 3},
      {"WriteIPCValueSync", [] { return WriteIPCValueSync("x", 11, false, "OUTDATA").empty(); }, 3},
      {"WriteIPCValueASync", [] { return !WriteIPCValueASync("x", 11, false, "OUTDATA"); }, 3},
      {"WriteIPCValueASync with nothing to send",
       [] { return !WriteIPCValueASync("", 11, true, "OUTDATA"); }, 0},
      {"WriteIPCValueSync with nothing to send",
       [] { return WriteIPCValueSync("", 11, true, "OUTDATA").empty(); }, 0},
  };
  for (const Case& c : cases) {
    // The Env is shared by all cases, so its counters are reset before each one.
    env.sleeps = 0;
    env.slept_ms = 0;
    EXPECT_TRUE(c.call()) << c.what;
    EXPECT_EQ(env.sleeps, c.sleeps) << c.what;
    // Each pause asks for exactly 50 ms.
    EXPECT_EQ(env.slept_ms, 50 * c.sleeps) << c.what;
  }
}

TEST(IPCValuesTest, RaisingCallsThrowAtTheFirstUnansweredAttempt) {
  ScratchDir scratch;
  SleepHookEnv env;
  platform::ScopedEnv use(env);
  PublishServiceName("Nobody");
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // With the raise flag, the first unanswered attempt throws, and the message names the function
  // and the server.
  const Case cases[] = {
      {[] { ReadIPCValueSync("VERSION", true); },
       "ReadIPCValueSync: Der Server Nobody antwortet nicht"},
      {[] { WriteIPCValueSync("x", 11, true, "OUTDATA"); },
       "WriteIPCValueSync: Der Server Nobody antwortet nicht"},
      {[] { WriteIPCValueASync("x", 11, true, "OUTDATA"); },
       "WriteIPCValueASync: Der Server Nobody antwortet nicht"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only if the call returned instead of throwing.
      ADD_FAILURE() << "no exception: " << c.message;
    } catch (const TIPCClientException& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // No case paused, which shows the throw came before any retry.
  EXPECT_EQ(env.sleeps, 0);
}

TEST(IPCValuesTest, AWriteLooksTheServiceUpAgainForEveryAttempt) {
  ScratchDir scratch;
  SleepHookEnv env;
  platform::ScopedEnv use(env);
  PublishServiceName("OldName");
  MessageRef request;
  std::unique_ptr<PipeTestServer> server;
  // The host comes up under a new name during the first pause.
  env.on_sleep = [&](int sleep) {
    if (sleep == 1)
      server = std::make_unique<PipeTestServer>("NewName", 1, AnswerWith(u"", &request));
  };
  EXPECT_TRUE(WriteIPCValueASync("doc", 11, false, "OUTDATA"));
  // One pause means the second attempt succeeded, reaching a name that was not serving at the
  // first attempt.
  EXPECT_EQ(env.sleeps, 1);
  server->Join();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Data().ReadTextValue("DATA"), u"doc");
}

TEST(IPCValuesTest, AServiceFileThatCannotBeReadRaisesWhateverTheFlag) {
  ScratchDir scratch;
  FaultEnv env;
  platform::ScopedEnv use(env);
  // Pauses return at once, so the many failed reads below take no real time.
  env.SkipSleep();
  PublishServiceName(kService);
  // Every read of the service file fails, and both calls throw IoError even though neither asks to
  // raise.
  env.FailReadFile(FaultEnv::kAlways, "ORV-EXCHANGELOCALSERVICE.TXT");
  EXPECT_THROW(ReadIPCValue("VERSION"), IoError);
  EXPECT_THROW(WriteIPCValueASync("x", 11, false, "OUTDATA"), IoError);
  // The 200 failures are counted across both calls together, so the file read is attempted many
  // times before IoError.
  EXPECT_EQ(env.counts().read_failures, 200);
}

}  // namespace
}  // namespace av
