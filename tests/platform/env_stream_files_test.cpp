// The Env's files for large sequential work: reading in pieces, writing past
// the cache, and flushing a whole file system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "platform/env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

// Gives deterministic letters; the i/251 term shifts the sequence every 251 bytes, so a piece
// written at the wrong offset changes the comparison.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

TEST(EnvStreamFilesTest, SequentialFileReadsTheWholeFileInPieces) {
  ScratchDir dir;
  const std::string text = Pattern(100000);
  dir.WriteFile(dir.path() + "a.csv", text);
  auto file = platform::Env::Current().NewSequentialFile(dir.path() + "a.csv");
  std::string read;
  // A buffer of 4093 bytes does not divide 100000, so the reads do not line up with the file size
  // and the last piece is short.
  char buffer[4093];
  for (std::size_t n; (n = file->Read(buffer, sizeof buffer)) > 0;) read.append(buffer, n);
  EXPECT_EQ(read, text);
  // Once the end of the file is reached, further reads keep returning 0.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0u);

  EXPECT_THROW(platform::Env::Current().NewSequentialFile(dir.path() + "fehlt.csv"), IoError);
  // Opening a folder as a sequential file throws, just like opening a missing file.
  EXPECT_THROW(platform::Env::Current().NewSequentialFile(dir.path()), IoError);
}

TEST(EnvStreamFilesTest, DirectFilesHoldExactlyWhatWasAppended) {
  ScratchDir dir;
  platform::Env& env = platform::Env::Current();
  const std::size_t buffer = std::size_t{4} << 20;  // the implementation's unit
  // The sizes are empty, around one 4096-byte block, and at, past and twice the 4 MiB buffer. This
  // covers a partial last block as well as full ones.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                           std::size_t{4097}, buffer, buffer + 123, 2 * buffer + 4096}) {
    const std::string text = Pattern(size);
    const std::string path = dir.path() + "f" + std::to_string(size) + ".file";
    auto file = env.NewDirectFile(path);
    // Pieces of odd sizes, some larger than the buffer.
    for (std::size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 + 1) {
      file->Append(std::string_view(text).substr(at, piece));
    }
    file->Close();
    // The file must hold exactly the appended bytes, with no padding to a block size.
    EXPECT_EQ(dir.ReadFile(path), text) << size;
  }
}

TEST(EnvStreamFilesTest, DirectFilesMayBeSyncedAndWrittenOn) {
  ScratchDir dir;
  const std::string path = dir.path() + "s.file";
  auto file = platform::Env::Current().NewDirectFile(path);
  const std::string first = Pattern(5000);
  const std::string second = Pattern(9000);
  file->Append(first);
  file->Sync();
  // After Sync, the bytes appended so far can already be read from disk while the file stays open
  // for more.
  EXPECT_EQ(dir.ReadFile(path), first);
  file->Append(second);
  file->Close();
  EXPECT_EQ(dir.ReadFile(path), first + second);
  // A file that existed is replaced.
  auto again = platform::Env::Current().NewDirectFile(path);
  again->Append("x");
  again->Close();
  EXPECT_EQ(dir.ReadFile(path), "x");
}

TEST(EnvStreamFilesTest, SyncFileSystem) {
  ScratchDir dir;
  // Syncing the file system holding an existing folder succeeds, while a missing folder throws
  // IoError.
  platform::Env::Current().SyncFileSystem(dir.path());
  EXPECT_THROW(platform::Env::Current().SyncFileSystem(dir.path() + "fehlt/"), IoError);
  EXPECT_THROW(platform::Env::Current().NewDirectFile(dir.path() + "fehlt/x.file"), IoError);
}

}  // namespace
}  // namespace av
