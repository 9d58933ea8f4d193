/*
 * Tests TIPCClient against PipeTestServer, which serves a named local pipe over Unix domain
 * sockets. The tests cover the pipe name built from a server name, the error texts and codes for a
 * missing, stale or slow service, and one full exchange that ends with the close marker. They also
 * cover reassembly of an answer sent in pieces, rejection of malformed answers, the answer
 * timeout, and ReadExchangeServiceName. After each Call the test checks AnswerValid, LastErrorText
 * and LastErrorCode, because these are what a caller has to go on once Call returns.
 */
#include "hostlink/ipc_client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "common/file_routines.h"
#include "hostlink/message_frame.h"
#include "hostlink/pipe_test_server.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AnswerWith;
using test::Hex;
using test::PipeTestServer;
using test::ScratchDir;
using test::Unhex;

// Every server-starting test creates its own server under this name, inside its own ScratchDir.
constexpr char kService[] = "OrvantaTest";

// A fresh message per call, so a test can compare the bytes the server received with the exact
// request it passed in.
MessageRef VersionRequest() {
  MessageRef request = TMessageData::Create();
  request->Data().WriteTextValue("COMMAND", u"VERSION");
  request->Data().WriteIntegerValue("INDEX", -1);
  request->Data().WriteBooleanValue("SYNC", true);
  return request;
}

// A handler that reads the request and then sends `bytes` as its answer, in
// the given pieces, and hangs up.
PipeTestServer::Handler SendRaw(std::vector<std::string> pieces) {
  // The pieces are captured by value so the handler owns them after SendRaw returns. The full
  // request is read before anything is written; if that read fails, the handler returns without
  // writing.
  return [pieces](platform::PipeConnection& connection) {
    const auto deadline = platform::PipeDeadlineIn(std::chrono::seconds(30));
    MessageRef request = TMessageData::Create();
    if (!ReadMessage(connection, *request, deadline).ok()) return;
    // Each piece is written separately, and an empty list means hanging up without answering.
    for (const std::string& piece : pieces) connection.Write(piece, deadline);
  };
}

TEST(IPCClientTest, ServerNameGivesThePipeName) {
  TIPCClient client;
  client.SetServerName("OrvantaExchange");
  EXPECT_EQ(client.ServerName(), "OrvantaExchange");
  // The pipe name is the Windows local-pipe prefix followed by the server name.
  EXPECT_EQ(client.PipeName(), "\\\\.\\pipe\\OrvantaExchange");
}

TEST(IPCClientTest, WithoutAServiceTheCallFailsAtOnceWithTheWaitMessage) {
  ScratchDir scratch;
  // An unknown name and the empty name both fail before any connection: Call returns null and the
  // wait text is matched exactly.
  for (const char* name : {"Missing", ""}) {
    TIPCClient client;
    client.SetServerName(name);
    MessageRef answer = client.Call(*VersionRequest(), 5000);
    EXPECT_FALSE(client.AnswerValid()) << name;
    EXPECT_FALSE(client.Connected()) << name;
    EXPECT_EQ(answer, nullptr) << name;
    EXPECT_EQ(client.LastErrorText(), "WaitNamedPipe failed while wating for the pipe") << name;
    EXPECT_EQ(client.LastErrorCode(), 2u) << name;  // the "file not found" case
  }
}

TEST(IPCClientTest, ASocketNobodyListensOnCountsAsNoService) {
  ScratchDir scratch;
  // Leave a socket file behind as a crashed service would.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = TempFolder("pipe") + "Gone";
  // copy writes no terminator; the value-initialised address{} keeps the rest of sun_path zero.
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  TIPCClient client;
  client.SetServerName("Gone");
  client.Call(*VersionRequest(), 5000);
  EXPECT_EQ(client.LastErrorText(), "WaitNamedPipe failed while wating for the pipe");
}

TEST(IPCClientTest, ConnectWithoutTimeLeftTimesOut) {
  ScratchDir scratch;
  // A server with no connections and no handler keeps the pipe present, so the failure below comes
  // from the zero wait and not from a missing service.
  PipeTestServer server(kService, 0, {});
  TIPCClient client;
  client.SetServerName(kService);
  EXPECT_FALSE(client.Connect(0));
  EXPECT_EQ(client.LastErrorText(), "IPC client failed with WAIT timeout");
  EXPECT_EQ(client.LastErrorCode(), 258u);
}

TEST(IPCClientTest, TransactWithoutConnectionFailsAtTheFirstWrite) {
  TIPCClient client;
  // Without Connect, Transact fails at its first write, the message ID, and returns null.
  EXPECT_EQ(client.Transact(*VersionRequest()), nullptr);
  EXPECT_FALSE(client.AnswerValid());
  EXPECT_EQ(client.LastErrorText(), "WriteFile failed while writing message ID");
}

TEST(IPCClientTest, ExchangesOneRequestAndOneAnswerThenSendsTheCloseMarker) {
  ScratchDir scratch;
  MessageRef received;
  std::string marker;
  // AnswerWith records the request and also the bytes the client sends after the answer, which the
  // test reads as the marker.
  PipeTestServer server(kService, 1, AnswerWith(u"Orvanta,7.1", &received, &marker));
  TIPCClient client;
  client.SetServerName(kService);
  MessageRef request = VersionRequest();
  MessageRef answer = client.Call(*request, 5000);
  server.Join();
  ASSERT_TRUE(client.AnswerValid()) << client.LastErrorText();
  EXPECT_EQ(client.LastErrorText(), "");
  EXPECT_EQ(client.LastErrorCode(), 0u);
  // Call connects, exchanges and disconnects, so no connection remains afterwards.
  EXPECT_FALSE(client.Connected());
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->Data().ReadTextValue("DATA"), u"Orvanta,7.1");
  ASSERT_NE(received, nullptr);
  // The request carries an empty message ID, and its data bytes arrive unchanged.
  EXPECT_EQ(received->MessageID(), "");
  EXPECT_EQ(Hex(received->Data().Bytes()), Hex(request->Data().Bytes()));
  EXPECT_EQ(Hex(marker), "FF FF FF FF FF FF FF FF");
}

TEST(IPCClientTest, AnAnswerInPiecesIsReassembled) {
  ScratchDir scratch;
  const std::string answer_bytes = Unhex(
      "02 00 00 00 00 00 00 00  49 44"
      "1A 00 00 00 00 00 00 00"
      "08 00 00 00 44 00 41 00 54 00 41 00  06 00 00 00 00 00 00 00  4F 00 4B 00 21 00");
  // The answer comes in four writes of 5, 13, 1 and the remaining bytes, so length fields are
  // split across writes and the client must keep reading until each field is complete.
  PipeTestServer server(kService, 1,
                        SendRaw({answer_bytes.substr(0, 5), answer_bytes.substr(5, 13),
                                 answer_bytes.substr(18, 1), answer_bytes.substr(19)}));
  TIPCClient client;
  client.SetServerName(kService);
  MessageRef answer = client.Call(*VersionRequest(), 5000);
  ASSERT_TRUE(client.AnswerValid()) << client.LastErrorText();
  EXPECT_EQ(answer->MessageID(), "ID");
  EXPECT_EQ(answer->Data().ReadTextValue("DATA"), u"OK!");
}

TEST(IPCClientTest, FaultyAnswersFailTheExchange) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    const char* text;
    std::uint32_t code;
  };
  // Hanging up early surfaces as kPipeClosed in whichever read was running, while impossible sizes
  // are refused with EBADMSG before any further read.
  const Case cases[] = {
      {"hangs up without answering",
       {},
       "ReadFile failed while reading message ID length",
       static_cast<std::uint32_t>(platform::kPipeClosed)},
      {"hangs up inside the data",
       {Unhex("00 00 00 00 00 00 00 00  0A 00 00 00 00 00 00 00  01 02 03 04")},
       "ReadFile failed while reading message data",
       static_cast<std::uint32_t>(platform::kPipeClosed)},
      {"announces more than 64 MiB",
       {Unhex("00 00 00 00 00 00 00 00  00 00 00 00 01 00 00 00")},
       "ReadFile failed while reading message data size",
       EBADMSG},
      {"announces a negative ID length",
       {Unhex("FE FF FF FF FF FF FF FF")},
       "ReadFile failed while reading message ID length",
       EBADMSG},
  };
  for (const Case& c : cases) {
    // A new scratch folder and server for each case keep one case's socket and state away from the
    // next.
    ScratchDir scratch;
    PipeTestServer server(kService, 1, SendRaw(c.pieces));
    TIPCClient client;
    client.SetServerName(kService);
    client.Call(*VersionRequest(), 5000);
    server.Join();
    EXPECT_FALSE(client.AnswerValid()) << c.what;
    EXPECT_EQ(client.LastErrorText(), c.text) << c.what;
    EXPECT_EQ(client.LastErrorCode(), c.code) << c.what;
  }
}

TEST(IPCClientTest, AHungServiceIsGivenUpAfterTheAnswerTimeout) {
  ScratchDir scratch;
  // Reads the request, never answers, and waits for the client to hang up.
  PipeTestServer server(kService, 1, [](platform::PipeConnection& connection) {
    MessageRef request = TMessageData::Create();
    ReadMessage(connection, *request, platform::PipeDeadlineIn(std::chrono::seconds(30)));
    test::DrainUntilClosed(connection);
  });
  TIPCClient client;
  client.SetServerName(kService);
  // This timeout is separate from the 5000 given to Call; at 20 ms, reading the answer's first
  // field gives up with kPipeTimedOut.
  client.SetAnswerTimeout(std::chrono::milliseconds(20));
  MessageRef answer = client.Call(*VersionRequest(), 5000);
  server.Join();
  EXPECT_FALSE(client.AnswerValid());
  EXPECT_NE(answer, nullptr);  // the answer existed, unfilled
  EXPECT_EQ(client.LastErrorText(), "ReadFile failed while reading message ID length");
  EXPECT_EQ(client.LastErrorCode(), static_cast<std::uint32_t>(platform::kPipeTimedOut));
}

// Cases: the first line is taken exactly as written, spaces kept and cut at the CR LF. An empty
// file or an empty first line gives "", as does a missing file.
TEST(IPCClientTest, TheServiceNameIsTheFirstLineAsItStands) {
  ScratchDir scratch;
  EXPECT_EQ(ReadExchangeServiceName(), "");  // no file
  const std::string file = scratch.tmp() + "OVTempDir/ORV-EXCHANGELOCALSERVICE.TXT";
  struct Case {
    std::string content;
    std::string name;
  };
  const Case cases[] = {
      {"OrvantaExchange\r\nsomething else\r\n", "OrvantaExchange"},
      {" Orvanta 2 ", " Orvanta 2 "},
      {"", ""},
      {"\r\nSecond", ""},
  };
  for (const Case& c : cases) {
    // The same file is overwritten for each case, so every read sees only that case's content.
    scratch.WriteFile(file, c.content);
    EXPECT_EQ(ReadExchangeServiceName(), c.name) << c.content;
  }
}

}  // namespace
}  // namespace av
