/*
 * Tests for FaultEnv, an Env that makes chosen calls fail. Each Fail call arms a failure,
 * optionally only for paths matching a given text, such as "ziel" for ziel.file. CrashAfterBytes
 * lets writes reach a byte limit and then throws SimulatedCrash for every later write, close,
 * rename and create until Reset. SkipSleep turns sleeps into counters. counts() reports the calls
 * and failures of each kind.
 */
#include "support/fault_env.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "common/error.h"
#include "support/scratch_dir.h"

namespace av::test {
namespace {

class FaultEnvTest : public ::testing::Test {
 protected:
  // Writes a whole file through the env, so that its create and appends are counted like any
  // other.
  void Write(const std::string& name, std::initializer_list<std::string_view> pieces) {
    auto file = env_.NewWritableFile(dir_ + name);
    for (std::string_view piece : pieces) file->Append(piece);
    file->Close();
  }

  ScratchDir scratch_;
  FaultEnv env_;
  std::string dir_ = scratch_.path();
};

TEST_F(FaultEnvTest, NthAppendWritesHalfAndFailsWithNoSpace) {
  env_.FailAppend(2, "ziel");
  Write("andere", {"frei"});  // does not match: not counted
  auto file = env_.NewWritableFile(dir_ + "ziel.file");
  // This is the first matching append, so it succeeds.
  file->Append("abcd");
  try {
    file->Append("123456");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), ENOSPC);
  }
  file->Append("xy");  // only the one call fails
  file->Close();
  // The failing six-byte append wrote half of it, "123", before throwing ENOSPC. So the file holds
  // abcd, 123 and xy.
  EXPECT_EQ(scratch_.ReadFile("ziel.file"), "abcd123xy");
  EXPECT_EQ(scratch_.ReadFile("andere"), "frei");
  FaultEnv::Counts counts = env_.counts();
  // All four appends are counted, including the one to the file that does not match. Only matching
  // appends count toward the second one that fails.
  EXPECT_EQ(counts.appends, 4);
  EXPECT_EQ(counts.append_failures, 1);
}

TEST_F(FaultEnvTest, ReadAndCreateFailAGivenNumberOfTimes) {
  scratch_.WriteFile("liste.txt", "inhalt");
  // Here the number means how many times: the first two matching reads fail. FailNewWritableFile
  // is given no path text, and the unrelated file neu.txt is refused.
  env_.FailReadFile(2, "liste");
  env_.FailNewWritableFile(1);
  EXPECT_THROW(env_.ReadFile(dir_ + "liste.txt"), IoError);
  EXPECT_THROW(env_.ReadFile(dir_ + "liste.txt"), IoError);
  EXPECT_EQ(env_.ReadFile(dir_ + "liste.txt"), "inhalt");
  EXPECT_THROW(env_.NewWritableFile(dir_ + "neu.txt"), IoError);
  // A refused create leaves no file behind.
  EXPECT_FALSE(scratch_.Exists("neu.txt"));
  Write("neu.txt", {"ok"});
  FaultEnv::Counts counts = env_.counts();
  EXPECT_EQ(counts.reads, 3);
  EXPECT_EQ(counts.read_failures, 2);
  // The refused create is counted along with the successful one.
  EXPECT_EQ(counts.creates, 2);
  EXPECT_EQ(counts.create_failures, 1);
}

TEST_F(FaultEnvTest, SyncAndRenameFailuresChangeNothing) {
  // Both Sync calls throw, so FailSync without arguments fails every Sync. kAlways does the same
  // for each rename matching "ziel".
  env_.FailSync();
  env_.FailRename(FaultEnv::kAlways, "ziel");
  auto file = env_.NewWritableFile(dir_ + "quelle");
  file->Append("daten");
  EXPECT_THROW(file->Sync(), IoError);
  EXPECT_THROW(file->Sync(), IoError);
  file->Close();
  EXPECT_THROW(env_.RenameFile(dir_ + "quelle", dir_ + "ziel"), IoError);
  // The failed rename moved nothing: the source is still there and the target was never made.
  EXPECT_TRUE(scratch_.Exists("quelle"));
  EXPECT_FALSE(scratch_.Exists("ziel"));
  // Reset clears the armed failures while the counts carry on, as renames reaches 2 afterwards.
  env_.Reset();
  env_.RenameFile(dir_ + "quelle", dir_ + "ziel");
  EXPECT_EQ(scratch_.ReadFile("ziel"), "daten");
  FaultEnv::Counts counts = env_.counts();
  EXPECT_EQ(counts.sync_failures, 2);
  EXPECT_EQ(counts.renames, 2);
  EXPECT_EQ(counts.rename_failures, 1);
}

TEST_F(FaultEnvTest, CrashStopsEveryWriteAfterTheLimit) {
  env_.CrashAfterBytes(5);
  auto file = env_.NewWritableFile(dir_ + "record.file");
  // Three bytes, still under the limit of 5.
  file->Append("abc");
  // "defgh" would bring the total to 8, so only "de" reaches the file before SimulatedCrash is
  // thrown.
  EXPECT_THROW(file->Append("defgh"), SimulatedCrash);
  EXPECT_TRUE(env_.crashed());
  EXPECT_THROW(file->Close(), SimulatedCrash);
  EXPECT_THROW(env_.RenameFile(dir_ + "record.file", dir_ + "x"), SimulatedCrash);
  EXPECT_THROW(env_.NewWritableFile(dir_ + "other"), SimulatedCrash);
  file.reset();
  // The file holds exactly the five bytes up to the limit.
  EXPECT_EQ(scratch_.ReadFile("record.file"), "abcde");
  EXPECT_FALSE(scratch_.Exists("other"));
  // The append, Close, rename and create each threw SimulatedCrash, giving four crashes.
  EXPECT_EQ(env_.counts().crashes, 4);
  // Reset ends the crashed state, so writes work again.
  env_.Reset();
  Write("other", {"lebt"});
  EXPECT_EQ(scratch_.ReadFile("other"), "lebt");
}

TEST_F(FaultEnvTest, SkippedSleepsAreCounted) {
  env_.SkipSleep();
  env_.SleepMs(100000);  // would take minutes if it really slept
  env_.SleepMs(100);
  EXPECT_EQ(env_.counts().sleeps, 2);
  // The skipped sleeps add up their requested times: 100000 plus 100.
  EXPECT_EQ(env_.counts().slept_ms, 100100);
}

}  // namespace
}  // namespace av::test
