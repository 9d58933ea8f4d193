/*
 * Exercises the file helpers on real temporary folders made by ScratchDir: line splitting, saving
 * and loading string lists, creating and emptying folders, the private temporary folder and the
 * file check. Where a failure must be forced, a FaultEnv is installed for the scope of a
 * platform::ScopedEnv. The helpers' reads, renames, syncs and appends then go through it, and it
 * can fail them or simulate a crash for files whose names contain a given text. SkipSleep lets the
 * retry loops run without real waiting while each sleep is still counted in env.counts().
 */
#include "common/file_routines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/error.h"
#include "platform/env.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::FaultEnv;
using test::ScratchDir;

// Keeps only the permission bits plus setuid, setgid and sticky, so results compare directly with
// octal modes such as 0444. If stat fails, the failure is recorded and the zeroed mode comes back.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(SplitLines, AcceptsEveryLineEnd) {
  struct Case {
    std::string text;
    StringList lines;
  };
  // A trailing line end adds no empty line, but each further one does, so "a\r\n\r\n" is two
  // lines. The byte order mark is dropped, and the UTF-8 text comes back in the single-byte form
  // the other tests use.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n\r\n", {"a", ""}},
      {"\n\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
      {"\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e\r\n", {"Gr\xF6\xDF" "e"}},  // UTF-8 with BOM
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(SaveListRetrying, WritesCrLfAfterEveryEntryAndCreatesFolders) {
  ScratchDir dir;
  const std::string file = dir.path() + "a/b/DeliveryList.txt";
  // The missing folders a/b are created before writing. Every entry, the last one included, is
  // followed by CR LF, so the empty list below leaves a zero-byte file.
  SaveListRetrying({"Katalog", "Preise 2024Q1", "Gr\xF6\xDF" "e"}, file);
  EXPECT_EQ(dir.ReadFile(file),
            "Katalog\r\nPreise 2024Q1\r\nGr\xF6\xDF" "e\r\n");
  SaveListRetrying({}, file);
  EXPECT_EQ(dir.ReadFile(file), "");
}

TEST(SaveListRetrying, ReadOnlyFileIsReplacedAndStaysReadOnly) {
  ScratchDir dir;
  const std::string file = dir.path() + "DeliveryList.txt";
  dir.WriteFile(file, "alt\r\n");
  // The old file is read-only, yet the save must still replace it and give the new file the same
  // 0444 mode.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  SaveListRetrying({"neu"}, file);
  EXPECT_EQ(dir.ReadFile(file), "neu\r\n");
  EXPECT_EQ(ModeOf(file), 0444u);
}

TEST(LoadListRetrying, MissingFileLeavesTheListAlone) {
  ScratchDir dir;
  StringList list = {"bleibt"};
  // A missing file is not an error and the list keeps its contents. Once the file exists, the list
  // is replaced rather than appended to.
  LoadListRetrying(list, dir.path() + "fehlt.txt");
  EXPECT_EQ(list, StringList{"bleibt"});
  dir.WriteFile(dir.path() + "da.txt", "x\ny");
  LoadListRetrying(list, dir.path() + "da.txt");
  EXPECT_EQ(list, (StringList{"x", "y"}));
}

TEST(LoadListRetrying, RetriesAFileHeldByAnotherProcess) {
  ScratchDir dir;
  dir.WriteFile(dir.path() + "l.txt", "a\r\n");
  FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();

  // There are 99 failed reads, each followed by one sleep, and then a success, so sleeps and
  // slept_ms show a fixed pause of 100 ms per failed attempt.
  env.FailReadFile(99, "l.txt");  // the 100th attempt succeeds
  StringList list;
  LoadListRetrying(list, dir.path() + "l.txt");
  EXPECT_EQ(list, StringList{"a"});
  EXPECT_EQ(env.counts().sleeps, 99);
  EXPECT_EQ(env.counts().slept_ms, 99 * 100);

  env.FailReadFile(100, "l.txt");  // all 100 attempts fail
  EXPECT_THROW(LoadListRetrying(list, dir.path() + "l.txt"), IoError);
  // The counters are not reset between the two calls, so the 99 earlier failures plus 100 new ones
  // make 199.
  EXPECT_EQ(env.counts().read_failures, 199);
}

TEST(SaveListRetrying, InterruptedSaveLeavesTheOldFileIntact) {
  ScratchDir dir;
  const std::string file = dir.path() + "DeliveryList.txt";
  dir.WriteFile(file, "Katalog\r\nPreise\r\n");
  FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();

  // The new file can never be put in place: the error reaches the caller
  // after 100 attempts and the file keeps its old bytes.
  env.FailRename(FaultEnv::kAlways, "DeliveryList");
  EXPECT_THROW(SaveListRetrying({"Neu", "Liste"}, file), IoError);
  EXPECT_EQ(dir.ReadFile(file), "Katalog\r\nPreise\r\n");
  // There are 100 rename attempts but only 99 sleeps, because no pause follows the last failed
  // attempt before the IoError is thrown.
  EXPECT_EQ(env.counts().rename_failures, 100);
  EXPECT_EQ(env.counts().sleeps, 99);
  EXPECT_EQ(platform::Env::Native().ListFolder(dir.path()).size(), 3u)  // home, tmp, the list
      << "a temporary file was left behind";
  env.Reset();

  // A crash halfway through the write: the old file is untouched.
  env.Reset();
  env.CrashAfterBytes(5, "DeliveryList");
  // The write is cut off after 5 bytes by a thrown SimulatedCrash. The data goes to a separate
  // file until the rename, so the old list keeps its bytes.
  EXPECT_THROW(SaveListRetrying({"Neu", "Liste"}, file), test::SimulatedCrash);
  EXPECT_TRUE(env.crashed());
  env.Reset();
  EXPECT_EQ(dir.ReadFile(file), "Katalog\r\nPreise\r\n");

  // A failed sync never gets renamed into place.
  env.FailSync(FaultEnv::kAlways, "DeliveryList");
  EXPECT_THROW(SaveListRetrying({"Neu"}, file), IoError);
  EXPECT_EQ(dir.ReadFile(file), "Katalog\r\nPreise\r\n");
  env.Reset();

  // A full disk halfway through the first attempt; the retry succeeds.
  env.FailAppend(1, "DeliveryList");
  // The first append fails and the retry writes the whole list again, so the file holds exactly
  // one copy of the entry.
  SaveListRetrying({"Neu"}, file);
  EXPECT_EQ(dir.ReadFile(file), "Neu\r\n");
  EXPECT_EQ(env.counts().append_failures, 1);
}

TEST(ForceFolder, CreatesParentsAndRefusesTheEmptyPath) {
  ScratchDir dir;
  ForceFolder(dir.path() + "x/y/z/");
  EXPECT_TRUE(dir.Exists(dir.path() + "x/y/z"));
  ForceFolder(dir.path() + "x/y/z");  // existing: nothing to do

  // The empty path throws an IoError carrying this message and code 3, and a path below an
  // existing file cannot be created either.
  try {
    ForceFolder("");
    FAIL() << "no exception";
  } catch (const IoError& error) {
    EXPECT_STREQ(error.what(), "Verzeichnis kann nicht erstellt werden");
    EXPECT_EQ(error.code(), 3);
  }
  dir.WriteFile(dir.path() + "datei", "");
  EXPECT_THROW(ForceFolder(dir.path() + "datei/unter"), IoError);
}

TEST(DeleteFolderContents, EmptiesOrRemovesWithoutFollowingLinks) {
  ScratchDir dir;
  const std::string outside = dir.path() + "outside/";
  dir.MakeFolder(outside);
  dir.WriteFile(outside + "keep.txt", "keep");

  const std::string f = dir.path() + "f/";
  dir.MakeFolder(f);
  dir.MakeFolder(f + "sub");
  dir.WriteFile(f + "a.txt", "a");
  dir.WriteFile(f + "sub/b.txt", "b");
  ASSERT_EQ(::chmod((f + "a.txt").c_str(), 0444), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (f + "link").c_str()), 0);
  ASSERT_EQ(::symlink((outside + "keep.txt").c_str(), (f + "sub/filelink").c_str()), 0);

  // With false, f stays and only files and links are removed; the read-only a.txt goes too.
  // Neither symlink is followed, so outside/keep.txt survives, and the call reports true.
  EXPECT_TRUE(DeleteFolderContents(f, false));
  EXPECT_TRUE(dir.Exists(f + "sub"));  // sub-folders stay, emptied
  EXPECT_FALSE(dir.Exists(f + "sub/b.txt"));
  EXPECT_FALSE(dir.Exists(f + "a.txt"));
  EXPECT_FALSE(dir.Exists(f + "link"));
  EXPECT_EQ(dir.ReadFile(outside + "keep.txt"), "keep");

  EXPECT_TRUE(DeleteFolderContents(f, true));
  EXPECT_FALSE(dir.Exists(f));
  EXPECT_EQ(dir.ReadFile(outside + "keep.txt"), "keep");
  // With delete-self set, a folder that no longer exists still counts as success.
  EXPECT_TRUE(DeleteFolderContents(f, true)) << "nothing left to delete";
}

TEST(DeleteFolderContents, AFolderThatIsALinkIsOnlyUnlinked) {
  ScratchDir dir;
  dir.MakeFolder(dir.path() + "target");
  dir.WriteFile(dir.path() + "target/x", "x");
  ASSERT_EQ(::symlink((dir.path() + "target").c_str(), (dir.path() + "l").c_str()), 0);
  // A link to a folder gives false when the folder is only to be emptied, and the target keeps its
  // file. With true, only the link itself goes. The root and the empty path are refused with
  // false.
  EXPECT_FALSE(DeleteFolderContents(dir.path() + "l", false));
  EXPECT_TRUE(dir.Exists(dir.path() + "target/x"));
  EXPECT_TRUE(DeleteFolderContents(dir.path() + "l/", true));
  EXPECT_FALSE(dir.Exists(dir.path() + "l"));
  EXPECT_TRUE(dir.Exists(dir.path() + "target/x"));
  EXPECT_FALSE(DeleteFolderContents("/", false));
  EXPECT_FALSE(DeleteFolderContents("", true));
}

TEST(TempFolder, LivesBelowTheUsersTemporaryFolderAndIsPrivate) {
  ScratchDir dir;
  // OVTempDir is created below the user's temporary folder with mode 0700 and returned with a
  // trailing slash. A sub-folder name is appended, and that folder is created as well.
  EXPECT_EQ(TempFolder(), dir.tmp() + "OVTempDir/");
  EXPECT_EQ(ModeOf(dir.tmp() + "OVTempDir"), 0700u);
  EXPECT_EQ(TempFolder("VirtualTempPath"), dir.tmp() + "OVTempDir/VirtualTempPath/");
  EXPECT_TRUE(dir.Exists(dir.tmp() + "OVTempDir/VirtualTempPath"));
}

TEST(FileExists, FilesYesFoldersAndMissingNo) {
  ScratchDir dir;
  dir.WriteFile(dir.path() + "f", "");
  // Only existing non-folders count: the folder home, a missing name and a path below a file all
  // give false.
  EXPECT_TRUE(FileExists(dir.path() + "f"));
  EXPECT_FALSE(FileExists(dir.path() + "home"));
  EXPECT_FALSE(FileExists(dir.path() + "nichts"));
  EXPECT_FALSE(FileExists(dir.path() + "f/unter"));
}

}  // namespace
}  // namespace av
