/*
 * Tests the three stream kinds that the reader and writer sit on: an in-memory stream, a read-only
 * stream over a mapped file, and a write stream that fills a temporary file and replaces the
 * target only on Commit. FaultEnv, installed through ScopedEnv, counts sleeps and appends and
 * makes chosen sync, rename or append calls fail, so retry pauses, buffering and failure paths can
 * be checked without real faults. Each file test works inside a ScratchDir and compares the folder
 * listing afterwards to show that no temporary file is left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "engine/file_write_stream.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"
#include "platform/env.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::FaultEnv;
using test::ScratchDir;

// Sizes the buffer to the bytes left after the current position, then shrinks it to what Read
// actually returned.
std::string ReadAll(Stream& stream) {
  std::string out(static_cast<std::size_t>(stream.Size() - stream.Position()), '\0');
  out.resize(stream.Read(out.data(), out.size()));
  return out;
}

// Sorted, so listings compare the same whatever order the platform lists entries in.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : platform::Env::Native().ListFolder(folder)) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the message of an av Exception thrown by action, or an empty string when nothing is
// thrown; other exception types pass through.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& error) {
    return error.what();
  }
  return "";
}

// ---------------------------------------------------------------- MemoryStream

TEST(MemoryStream, ReadsWritesAndSeeks) {
  MemoryStream stream;
  stream.Write("abcdef", 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(stream.Size(), 6);
  // Seek returns the new position: 6 - 4 = 2.
  EXPECT_EQ(stream.Seek(-4, SeekOrigin::kEnd), 2);
  stream.Write("XY", 2);  // overwrites in place
  EXPECT_EQ(stream.Bytes(), "abXYef");
  EXPECT_EQ(stream.Seek(-100, SeekOrigin::kCurrent), 0);  // stops at 0
  char buffer[10];
  EXPECT_EQ(stream.Read(buffer, 10), 6u);
  EXPECT_EQ(std::string(buffer, 6), "abXYef");
  EXPECT_EQ(stream.Read(buffer, 10), 0u);
  stream.SetPosition(8);  // beyond the end: a write fills the gap
  EXPECT_EQ(stream.Read(buffer, 1), 0u);
  stream.Write("Z", 1);
  EXPECT_EQ(stream.Bytes(), std::string("abXYef\0\0Z", 9));
  // Shrinking also pulls the position back to the new end, from 9 after the write of Z to 3.
  stream.SetSize(3);
  EXPECT_EQ(stream.Bytes(), "abX");
  EXPECT_EQ(stream.Position(), 3);
  // TakeBytes hands out the content and leaves the stream empty.
  EXPECT_EQ(stream.TakeBytes(), "abX");
  EXPECT_EQ(stream.Size(), 0);
}

// ---------------------------------------------------------------- TMappedFileStream

TEST(TMappedFileStream, ReadsAndSeeksWithinTheFile) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "0123456789");
  TMappedFileStream stream(file);
  EXPECT_EQ(stream.Size(), 10);
  // A non-empty file is mapped, so a base address is set.
  ASSERT_NE(stream.BaseAddress(), nullptr);
  EXPECT_EQ(stream.Bytes(), "0123456789");
  char buffer[8];
  EXPECT_EQ(stream.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(stream.Seek(3, SeekOrigin::kCurrent), 7);
  EXPECT_EQ(stream.Read(buffer, 8), 3u);  // min(n, size - position)
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(stream.Read(buffer, 8), 0u);
  EXPECT_EQ(stream.Seek(5, SeekOrigin::kEnd), 10);   // beyond: the size
  EXPECT_EQ(stream.Seek(-20, SeekOrigin::kEnd), 0);  // below: 0
  EXPECT_EQ(stream.Seek(25, SeekOrigin::kBegin), 10);
  EXPECT_EQ(stream.Seek(-3, SeekOrigin::kCurrent), 7);
  EXPECT_EQ(ReadAll(stream), "789");
}

TEST(TMappedFileStream, IsReadOnly) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "abc");
  TMappedFileStream stream(file);
  EXPECT_EQ(ErrorOf([&] { stream.Write("x", 1); }), "TMappedFileStream is read only");
  EXPECT_EQ(ErrorOf([&] { stream.SetSize(0); }), "TMappedFileStream is read only");
  EXPECT_EQ(dir.ReadFile(file), "abc");
}

TEST(TMappedFileStream, MissingFileGivesAnEmptyStreamAfterFiveAttempts) {
  ScratchDir dir;
  FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();
  TMappedFileStream stream(dir.path() + "missing.file");  // must not throw
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.BaseAddress(), nullptr);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 0u);
  EXPECT_EQ(stream.Seek(10, SeekOrigin::kBegin), 0);
  // A pause of 50 ms after each of the five failed attempts.
  EXPECT_EQ(env.counts().sleeps, 5);
  EXPECT_EQ(env.counts().slept_ms, 250);

  // A folder cannot be mapped either.
  TMappedFileStream folder(dir.path());
  EXPECT_EQ(folder.Size(), 0);
  // The counts accumulate: five more pauses for the folder make ten.
  EXPECT_EQ(env.counts().sleeps, 10);
}

TEST(TMappedFileStream, EmptyFileNeedsNoMappingAndNoRetry) {
  ScratchDir dir;
  const std::string file = dir.path() + "empty.file";
  dir.WriteFile(file, "");
  FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();
  TMappedFileStream stream(file);
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.BaseAddress(), nullptr);
  // An empty file takes no mapping, so no attempt fails and no pause is made.
  EXPECT_EQ(env.counts().sleeps, 0);
}

TEST(TMappedFileStream, FeedsTheReader) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, std::string("TPF0\x01\x06\x02"
                                  "A1\x00",
                                  10));
  TMappedFileStream stream(file);
  {
    TXReader reader(stream, 16384);
    reader.ReadSignature();
    reader.ReadListBegin();
    EXPECT_EQ(reader.ReadString(), "A1");
  }
  EXPECT_EQ(stream.Position(), 9);
}

// ---------------------------------------------------------------- FileWriteStream

TEST(FileWriteStream, CommitReplacesTheFile) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "old content");
  {
    FileWriteStream stream(file);
    // Seeking to where the stream already stands is allowed; it starts at 0.
    EXPECT_EQ(stream.Seek(0, SeekOrigin::kCurrent), 0);
    stream.SetSize(0);  // what a writer does first: a no-op here
    stream.Write("new", 3);
    EXPECT_EQ(dir.ReadFile(file), "old content");  // nothing replaced yet
    stream.Commit();
    // After Commit the stream accepts no more writes.
    EXPECT_THROW(stream.Write("x", 1), Exception);
  }
  EXPECT_EQ(dir.ReadFile(file), "new");
  // Beside the scratch folder's own entries only the target remains: the temporary file was
  // renamed onto it.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"home", "main.file", "tmp"}));
}

TEST(FileWriteStream, CreatesAMissingFile) {
  ScratchDir dir;
  const std::string file = dir.path() + "export.csv";
  FileWriteStream stream(file);
  stream.Write("a;b\r\n", 5);
  stream.Commit();
  EXPECT_EQ(dir.ReadFile(file), "a;b\r\n");
}

TEST(FileWriteStream, WithoutCommitTheOldFileStaysAndNoTempFileRemains) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "old content");
  {
    // With 4 as the second argument the 25-byte write goes past it and reaches the temporary file
    // at once, which the next check sees.
    FileWriteStream stream(file, 4);
    stream.Write("a much longer new content", 25);  // reaches the disk already
    EXPECT_TRUE(dir.Exists(stream.temp_path()));
  }
  // Destroying an uncommitted stream removes its temporary file and leaves the target untouched.
  EXPECT_EQ(dir.ReadFile(file), "old content");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"home", "main.file", "tmp"}));
}

TEST(FileWriteStream, FailedCommitKeepsTheOldFile) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  FaultEnv env;
  platform::ScopedEnv use(env);
  // Step 0 makes sync fail and step 1 makes the rename onto main.file fail; each must throw
  // IoError, keep the old content and leave no temporary file.
  for (int step = 0; step < 2; ++step) {
    dir.WriteFile(file, "old content");
    env.Reset();
    if (step == 0) env.FailSync(FaultEnv::kAlways, "main.file");
    if (step == 1) env.FailRename(FaultEnv::kAlways, "main.file");
    FileWriteStream stream(file);
    stream.Write("new", 3);
    EXPECT_THROW(stream.Commit(), IoError) << step;
    EXPECT_EQ(dir.ReadFile(file), "old content") << step;
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"home", "main.file", "tmp"})) << step;
  }
}

TEST(FileWriteStream, FullDiskFailsTheWriteAndKeepsTheOldFile) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "old content");
  FaultEnv env;
  platform::ScopedEnv use(env);
  {
    FileWriteStream stream(file, 16);
    env.FailAppend(1, "main.file");
    // The 19 bytes pass the 16 given at construction, so Write must append and the failing append
    // throws IoError from Write itself.
    EXPECT_THROW(stream.Write("0123456789abcdefXYZ", 19), IoError);
  }
  EXPECT_EQ(dir.ReadFile(file), "old content");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"home", "main.file", "tmp"}));
}

TEST(FileWriteStream, ManySmallWritesCostFewSystemCalls) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  FaultEnv env;
  platform::ScopedEnv use(env);
  FileWriteStream stream(file);
  for (int i = 0; i < 200000; ++i) stream.Write("x", 1);
  EXPECT_EQ(stream.Size(), 200000);
  stream.Commit();
  // 200000 / 65536 is about 3.05, so three full pieces and one remainder make four appends.
  EXPECT_EQ(env.counts().appends, 4);  // 200000 bytes in 64 KiB pieces
  EXPECT_EQ(dir.ReadFile(file), std::string(200000, 'x'));
}

TEST(FileWriteStream, KeepsAReadOnlyFileReadOnly) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  dir.WriteFile(file, "old");
  // The target is read-only beforehand; Commit must still replace it and the new file must keep
  // mode 0444.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  FileWriteStream stream(file);
  stream.Write("new", 3);
  stream.Commit();
  EXPECT_EQ(dir.ReadFile(file), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(FileWriteStream, SeeksOnlyToWhereItStands) {
  ScratchDir dir;
  FileWriteStream stream(dir.path() + "x.file");
  stream.Write("abc", 3);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(stream.Seek(3, SeekOrigin::kBegin), 3);
  EXPECT_EQ(stream.Seek(0, SeekOrigin::kEnd), 3);
  EXPECT_EQ(stream.Size(), 3);
  // Any seek that would move the position throws, as does changing the size, since written bytes
  // are only ever appended.
  EXPECT_THROW(stream.Seek(0, SeekOrigin::kBegin), Exception);
  EXPECT_THROW(stream.SetSize(0), Exception);
  char c;
  EXPECT_EQ(stream.Read(&c, 1), 0u);
}

TEST(FileWriteStream, CarriesAWrittenStore) {
  ScratchDir dir;
  const std::string file = dir.path() + "main.file";
  FileWriteStream stream(file);
  {
    TXWriter writer(stream, 16384);
    writer.WriteSignature();
    writer.WriteListBegin();
    writer.WriteListEnd();
    // Flush moves the writer's buffered bytes into the stream, and the scope closes before Commit
    // so the writer is finished with the stream first.
    writer.Flush();
  }
  stream.Commit();
  EXPECT_EQ(dir.ReadFile(file), std::string("TPF0\x01\x00", 6));
}

}  // namespace
}  // namespace av
