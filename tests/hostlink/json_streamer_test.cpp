// Documents to and from streams and files: bytes written at the position,
// parsing from the position on, the folder made, the retries of a save.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/stream.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_streamer.h"
#include "platform/env.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// FC is the Windows-1252 byte for ü. It is written as one raw byte, so kSmallText is the exact
// expected output.
std::unique_ptr<TOVJSON> SmallDocument() {
  auto object = std::make_unique<TOVJSON>();
  object->SetTextMember("Name", "M\xFCller");
  object->SetBooleanMember("Ok", true);
  return object;
}

constexpr char kSmallText[] = "{\"Name\":\"M\xFCller\",\"Ok\":true}";

TEST(JsonStreamerTest, StreamsWriteAndReadFromThePosition) {
  // Position 4 is just past "head", so the document is written after it and the prefix survives.
  MemoryStream stream(std::string("head"));
  stream.SetPosition(4);
  const auto document = SmallDocument();
  TOVJSONStreamer::GenerateToStream(document.get(), stream);
  EXPECT_EQ(stream.Bytes(), std::string("head") + kSmallText);

  stream.SetPosition(4);
  // ParseStream reads from where the stream stands, so the position is set back to 4 after the
  // write.
  auto parsed = TOVJSONStreamer::ParseStream(stream);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TOVJSONText::GenerateText(parsed.get()), kSmallText);
  // From the start the bytes are no JSON.
  stream.SetPosition(0);
  EXPECT_EQ(TOVJSONStreamer::ParseStream(stream), nullptr);

  // Large enough to take several reads.
  MemoryStream big(std::string(100000, ' ') + "[true]");
  parsed = TOVJSONStreamer::ParseStream(big);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TOVJSONText::GenerateText(parsed.get()), "[true]");
}

TEST(JsonStreamerTest, FilesAreWrittenIntoANewFolderAndReadBack) {
  test::ScratchDir scratch;
  const std::string file = scratch.path() + "out/sub/doc.json";
  const auto document = SmallDocument();
  // The folders out and sub do not exist yet; the save must create them.
  EXPECT_TRUE(TOVJSONStreamer::GenerateToFile(document.get(), file));
  EXPECT_EQ(scratch.ReadFile(file), kSmallText);  // no byte-order mark
  auto parsed = TOVJSONStreamer::ParseFile(file);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TOVJSONText::GenerateText(parsed.get()), kSmallText);

  // A byte-order mark at the start of a file is skipped when parsing.
  scratch.WriteFile("bom.json", "\xEF\xBB\xBF[1]");
  parsed = TOVJSONStreamer::ParseFile(scratch.path() + "bom.json");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TOVJSONText::GenerateText(parsed.get()), "[1]");

  EXPECT_EQ(TOVJSONStreamer::ParseFile(scratch.path() + "missing.json"), nullptr);
  // A missing file and a folder both give nullptr rather than throwing.
  EXPECT_EQ(TOVJSONStreamer::ParseFile(scratch.path() + "out"), nullptr);  // a folder
}

TEST(JsonStreamerTest, ASaveIsTriedFiveTimesThenGivenUpSilently) {
  test::ScratchDir scratch;
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  // The waits between attempts are only counted by env, so the retries do not slow the test.
  env.SkipSleep();
  const std::string file = scratch.path() + "doc.json";
  const auto document = SmallDocument();

  // Four failures followed by a success give four waits of 100 ms, 400 ms in all.
  env.FailNewWritableFile(4, "doc.json");  // the fifth attempt succeeds
  EXPECT_TRUE(TOVJSONStreamer::GenerateToFile(document.get(), file));
  EXPECT_EQ(scratch.ReadFile(file), kSmallText);
  EXPECT_EQ(env.counts().sleeps, 4);
  EXPECT_EQ(env.counts().slept_ms, 400);

  const TlkJSONnull null;
  // Five failures use up every attempt, and the save returns false. The counters carry over from
  // the first save, hence 4 + 5.
  env.FailNewWritableFile(5, "doc.json");
  EXPECT_FALSE(TOVJSONStreamer::GenerateToFile(&null, file));
  EXPECT_EQ(env.counts().sleeps, 4 + 5);
  EXPECT_EQ(scratch.ReadFile(file), kSmallText);  // the old document is intact
}

}  // namespace
}  // namespace av
