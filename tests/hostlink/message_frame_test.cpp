/*
 * Checks message framing on an in-memory pipe. WriteMessage sends an 8-byte little-endian ID
 * length with the ID, then an 8-byte data size, then the data in chunks of at most 64 KiB.
 * ReadMessage reads the same layout back and reports in FrameResult the step where it stopped and
 * the error. Lengths are checked against a 64 MiB bound, and rejected when negative, before
 * anything after them is read.
 */
#include "hostlink/message_frame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "hostlink/memory_connection.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using test::Hex;
using test::MemoryConnection;
using test::Unhex;

// MemoryConnection ignores deadlines and never blocks, so an unbounded one is enough.
const platform::PipeDeadline kNoDeadline = platform::PipeDeadline::max();

// An empty ID still sends its 8-byte zero length in its own write, and with no value the data size
// is zero too: 8 + 8 = 16 zero bytes.
TEST(MessageFrameTest, AnEmptyRequestIsSixteenZeroBytesInTwoWrites) {
  MessageRef request = TMessageData::Create();
  request->Data().WriteTextValue("DATA", u"");  // writes nothing
  MemoryConnection pipe;
  ASSERT_TRUE(WriteMessage(pipe, *request, kNoDeadline).ok());
  ASSERT_EQ(pipe.writes.size(), 2u);
  EXPECT_EQ(Hex(pipe.writes[0]), Hex(std::string(8, '\0')));
  EXPECT_EQ(Hex(pipe.writes[1]), Hex(std::string(8, '\0')));
}

// The blob size gives 4 bytes of name length, 2 for "B" in UTF-16, 8 of value length and 69986 of
// value, 70000 in all. That is 0x11170, little-endian 70 11 01, split into one 64 KiB write and a
// rest of 4464 bytes.
TEST(MessageFrameTest, TheIdGoesWithItsLengthAndTheDataInChunksOf64KiB) {
  MessageRef message = TMessageData::Create();
  message->SetMessageID("AB");
  const std::string blob(70000 - 4 - 2 - 8, 'x');
  message->Data().WriteBinaryValue("B", blob);  // a data area of 70000 bytes
  MemoryConnection pipe;
  ASSERT_TRUE(WriteMessage(pipe, *message, kNoDeadline).ok());
  ASSERT_EQ(pipe.writes.size(), 4u);
  // The ID length and the ID go out together in one write of 10 bytes.
  EXPECT_EQ(Hex(pipe.writes[0]), "02 00 00 00 00 00 00 00 41 42");
  EXPECT_EQ(Hex(pipe.writes[1]), "70 11 01 00 00 00 00 00");  // 70000
  EXPECT_EQ(pipe.writes[2].size(), 65536u);
  EXPECT_EQ(pipe.writes[3].size(), 70000u - 65536u);
  EXPECT_EQ(pipe.writes[2] + pipe.writes[3], std::string(message->Data().Bytes()));
}

// The frame is 11 + 8 + 24 = 43 bytes; pieces of 1, 5 and 65536 bytes make each field arrive split
// or whole.
TEST(MessageFrameTest, ReadsAMessageDeliveredOneByteAtATime) {
  const std::string frame = Unhex(
      "03 00 00 00 00 00 00 00  49 44 31"  // ID "ID1"
      "18 00 00 00 00 00 00 00"            // 24 bytes of data
      "08 00 00 00 44 00 41 00 54 00 41 00  04 00 00 00 00 00 00 00  4F 00 4B 00");
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{65536}}) {
    MemoryConnection pipe(frame, piece);
    MessageRef message = TMessageData::Create();
    ASSERT_TRUE(ReadMessage(pipe, *message, kNoDeadline).ok()) << piece;
    EXPECT_EQ(message->MessageID(), "ID1");
    EXPECT_EQ(message->Data().ReadTextValue("DATA"), u"OK");
    // 43 successful one-byte reads show that ReadMessage asks for nothing beyond the announced
    // data; the connection does not count its closed report.
    if (piece == 1) {
      EXPECT_EQ(pipe.reads, static_cast<int>(frame.size()));
    }
  }
}

TEST(MessageFrameTest, AnAnswerWithoutIdAndDataIsValidAndEmpty) {
  MemoryConnection pipe(std::string(16, '\0'));
  MessageRef message = TMessageData::Create();
  ASSERT_TRUE(ReadMessage(pipe, *message, kNoDeadline).ok());
  EXPECT_EQ(message->MessageID(), "");
  EXPECT_EQ(message->Data().Size(), 0);
  EXPECT_EQ(message->Data().ReadTextValue("DATA"), u"");
}

// The 19-byte frame holds a one-byte ID and two data bytes; three bytes per read make the cuts
// fall inside reads.
TEST(MessageFrameTest, APeerThatClosesEarlyFailsTheStepItInterrupted) {
  const std::string frame = Unhex(
      "01 00 00 00 00 00 00 00  58"
      "02 00 00 00 00 00 00 00  AA BB");
  struct Case {
    std::size_t delivered;
    FrameStep step;
  };
  // Cuts at 0 or 7 leave the ID length short, 8 the ID, 9 and 16 the data size (bytes 9 to 16), 17
  // and 18 the data.
  const Case cases[] = {
      {0, FrameStep::kReadIdLength}, {7, FrameStep::kReadIdLength}, {8, FrameStep::kReadId},
      {9, FrameStep::kReadSize},     {16, FrameStep::kReadSize},    {17, FrameStep::kReadData},
      {18, FrameStep::kReadData},
  };
  for (const Case& c : cases) {
    MemoryConnection pipe(frame.substr(0, c.delivered), 3);
    MessageRef message = TMessageData::Create();
    const FrameResult result = ReadMessage(pipe, *message, kNoDeadline);
    EXPECT_EQ(result.failed, c.step) << c.delivered;
    EXPECT_EQ(result.error, platform::kPipeClosed) << c.delivered;
  }
}

// 100 spare bytes follow each header, so the failure comes from the length alone, and the empty
// data area shows that nothing was appended.
TEST(MessageFrameTest, LengthsOutOfBoundsFailBeforeAnythingIsRead) {
  struct Case {
    const char* what;
    std::string hex;
    FrameStep step;
  };
  // 64 MiB is 0x04000000, so 01 00 00 04 is one above it; FB FF … FF is -5 as a signed 64-bit
  // value.
  const Case cases[] = {
      {"negative ID length (a close marker)", "FF FF FF FF FF FF FF FF", FrameStep::kReadIdLength},
      {"ID length of 64 MiB + 1", "01 00 00 04 00 00 00 00", FrameStep::kReadIdLength},
      {"ID length of 2^63 - 1", "FF FF FF FF FF FF FF 7F", FrameStep::kReadIdLength},
      {"negative data length", "00 00 00 00 00 00 00 00  FB FF FF FF FF FF FF FF",
       FrameStep::kReadSize},
      {"data length of 64 MiB + 1", "00 00 00 00 00 00 00 00  01 00 00 04 00 00 00 00",
       FrameStep::kReadSize},
  };
  for (const Case& c : cases) {
    MemoryConnection pipe(Unhex(c.hex) + std::string(100, 'z'));
    MessageRef message = TMessageData::Create();
    const FrameResult result = ReadMessage(pipe, *message, kNoDeadline);
    EXPECT_EQ(result.failed, c.step) << c.what;
    EXPECT_EQ(result.error, EBADMSG) << c.what;
    EXPECT_EQ(message->Data().Size(), 0) << c.what;
  }
  // 64 MiB itself is allowed; announced and not sent, it fails on the data
  // and holds only what arrived.
  MemoryConnection pipe(Unhex("00 00 00 00 00 00 00 00  00 00 00 04 00 00 00 00  41 42"));
  MessageRef message = TMessageData::Create();
  // Exactly 64 MiB passes the check; only two bytes follow, so reading stops at the data step and
  // keeps them.
  const FrameResult result = ReadMessage(pipe, *message, kNoDeadline);
  EXPECT_EQ(result.failed, FrameStep::kReadData);
  EXPECT_EQ(message->Data().Bytes(), "AB");
}

// Eight FF bytes are -1 as a signed ID length, which a reader rejects as negative.
TEST(MessageFrameTest, CloseMarkerAndStepTexts) {
  MemoryConnection pipe;
  WriteCloseMarker(pipe, kNoDeadline);
  ASSERT_EQ(pipe.writes.size(), 1u);
  EXPECT_EQ(Hex(pipe.writes[0]), "FF FF FF FF FF FF FF FF");

  // kNone, the step of a successful result, has no text.
  EXPECT_EQ(FrameStepText(FrameStep::kNone), "");
  EXPECT_EQ(FrameStepText(FrameStep::kWriteId), "WriteFile failed while writing message ID");
  EXPECT_EQ(FrameStepText(FrameStep::kWriteSize),
            "WriteFile failed while writing message data size");
  EXPECT_EQ(FrameStepText(FrameStep::kWriteChunk), "WriteFile failed while writing message chunk");
  EXPECT_EQ(FrameStepText(FrameStep::kReadIdLength),
            "ReadFile failed while reading message ID length");
  EXPECT_EQ(FrameStepText(FrameStep::kReadId), "ReadFile failed while reading message ID");
  EXPECT_EQ(FrameStepText(FrameStep::kReadSize), "ReadFile failed while reading message data size");
  EXPECT_EQ(FrameStepText(FrameStep::kReadData), "ReadFile failed while reading message data");
}

}  // namespace
}  // namespace av
