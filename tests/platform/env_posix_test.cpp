/*
 * Tests for the POSIX Env from Env::Native, run in a ScratchDir whose home/ and tmp/ are where the
 * Env places the user's folders. They check that Windows-1252 names are stored as UTF-8 on disk
 * and listed back as Windows-1252, and that entries are classified without following links. They
 * check what IoError carries: the errno code and a message of phrase, path and system text.
 * Writing, renaming, mapping, read-only handling and the private, documents, temp and program
 * folders are covered. A last test checks that ScopedEnv nests and restores Env::Current.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "support/scratch_dir.h"

namespace av::platform {
namespace {

using test::ScratchDir;

// Sets the process umask for one test, so created modes are predictable.
class UmaskGuard {
 public:
  // umask returns the previous mask, which is kept so the destructor can restore it when the test
  // ends.
  explicit UmaskGuard(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Keeps the permission, set-id and sticky bits so results compare against plain octal modes. A
// failed stat is recorded as a test failure naming the path.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

void MakeLink(const std::string& target, const std::string& link) {
  // An ASSERT inside a void helper only returns from the helper, not from the calling test.
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// nullptr removes the variable so a case can test the unset state. Any other value replaces an
// existing one because the overwrite flag is 1.
void SetVariable(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

// The message the platform layer builds: phrase, path, CR LF, system text.
std::string Message(const std::string& phrase, const std::string& path, int error) {
  // For example, phrase "X", path "/a" and ENOENT give "X: /a", then CR LF, then the C library's
  // text for ENOENT.
  return phrase + ": " + path + "\r\n" + std::strerror(error);
}

bool IsRoot() {
  // Root bypasses permission checks. Tests that rely on a refusal therefore skip as root, and
  // giving a folder to another user needs root.
  return ::geteuid() == 0;
}

// Each test gets a fresh scratch folder. dir_ is initialised after scratch_ because members are
// initialised in declaration order. The paths built below assume dir_ ends in a slash.
class EnvPosixTest : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  // Env::Native is the platform implementation itself, which stays distinct from whatever a
  // ScopedEnv installs as Current.
  Env& env_ = Env::Native();
  std::string dir_ = scratch_.path();
};

// --- names -------------------------------------------------------------------

TEST_F(EnvPosixTest, Windows1252NamesAreUtf8OnDiskAndListBackAs1252) {
  // "Müller.txt" and "Ärger" in Windows-1252 ...
  const std::string file_1252 = "M\xFCller.txt";
  const std::string folder_1252 = "\xC4rger";
  // ... and in UTF-8.
  const std::string file_utf8 = "M\xC3\xBCller.txt";
  const std::string folder_utf8 = "\xC3\x84rger";

  // The file and folder are created through the Env under their Windows-1252 names.
  auto file = env_.NewWritableFile(dir_ + file_1252);
  file->Append("Inhalt");
  file->Close();
  env_.CreateFolder(dir_ + folder_1252);

  // scratch_ uses raw byte names, so these checks see what is actually on disk: the UTF-8 name
  // exists and the Windows-1252 name does not.
  EXPECT_EQ(scratch_.ReadFile(file_utf8), "Inhalt");
  EXPECT_TRUE(scratch_.Exists(folder_utf8));
  EXPECT_FALSE(scratch_.Exists(file_1252));

  scratch_.WriteFile(folder_utf8 + "/\xC3\x96l.csv", "a;b");  // "Öl.csv"
  // This is the reverse direction: a file created under a UTF-8 name is found when the Env is
  // given the Windows-1252 path.
  EXPECT_EQ(env_.ReadFile(dir_ + folder_1252 + "/\xD6l.csv"), "a;b");

  std::vector<FolderEntry> entries = env_.ListFolder(dir_);
  // The listing is sorted by byte value of the Windows-1252 names. The file's capital M sorts
  // before lowercase home and tmp, so the order is by byte and not case-insensitive.
  ASSERT_EQ(entries.size(), 4u);  // with home/ and tmp/ of the scratch folder
  EXPECT_EQ(entries[0].name, file_1252);
  EXPECT_EQ(entries[0].kind, EntryKind::kFile);
  EXPECT_EQ(entries[1].name, "home");
  EXPECT_EQ(entries[2].name, "tmp");
  // The folder's first byte, 0xC4, is above every ASCII byte, so it comes last.
  EXPECT_EQ(entries[3].name, folder_1252);  // 0xC4 sorts after ASCII
  EXPECT_EQ(entries[3].kind, EntryKind::kFolder);
}

// The names carry letter prefixes a to f so that the sorted listing lines up with the expected
// table.
TEST_F(EnvPosixTest, ListFolderReportsKindsWithoutFollowingLinks) {
  std::string folder = dir_ + "list/";
  scratch_.MakeFolder(folder);
  scratch_.WriteFile(folder + "e_file", "x");
  scratch_.MakeFolder(folder + "d_folder");
  MakeLink(folder + "d_folder", folder + "c_link_to_folder");
  MakeLink(folder + "e_file", folder + "b_link_to_file");
  // A dangling link shows that ListFolder reports a link without needing its target to exist.
  MakeLink(folder + "nowhere", folder + "a_dangling");
  // A FIFO is neither a file, a folder nor a link, so it is reported as kOther.
  ASSERT_EQ(::mkfifo((folder + "f_fifo").c_str(), 0600), 0);

  std::vector<FolderEntry> entries = env_.ListFolder(folder);
  struct Expected {
    const char* name;
    EntryKind kind;
  } const expected[] = {
      {"a_dangling", EntryKind::kLink},       {"b_link_to_file", EntryKind::kLink},
      {"c_link_to_folder", EntryKind::kLink}, {"d_folder", EntryKind::kFolder},
      {"e_file", EntryKind::kFile},           {"f_fifo", EntryKind::kOther},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].kind, expected[i].kind) << expected[i].name;
  }
  // Without the trailing "/" it is the same folder.
  EXPECT_EQ(env_.ListFolder(dir_ + "list").size(), std::size(expected));
}

TEST_F(EnvPosixTest, ListFolderOfMissingFolderThrowsWithSystemText) {
  try {
    env_.ListFolder(dir_ + "fehlt");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    // code() holds the errno of the failed system call, and the message ends with that errno's
    // system text.
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              Message("Verzeichnis kann nicht gelesen werden", dir_ + "fehlt", ENOENT));
  }
}

TEST_F(EnvPosixTest, KindAndExistenceTests) {
  scratch_.WriteFile("file", "x");
  scratch_.MakeFolder("folder");
  MakeLink(dir_ + "file", dir_ + "link_to_file");
  MakeLink(dir_ + "folder", dir_ + "link_to_folder");
  MakeLink(dir_ + "nowhere", dir_ + "dangling");

  // Each row gives the expected Kind and both existence answers. Kind reports a link as kLink
  // without following it, even with a trailing slash. FileExists and FolderExists follow links, so
  // a dangling link counts as neither a file nor a folder.
  struct Case {
    const char* name;
    EntryKind kind;
    bool file_exists;
    bool folder_exists;
  } const cases[] = {
      {"file", EntryKind::kFile, true, false},
      {"folder", EntryKind::kFolder, false, true},
      {"folder/", EntryKind::kFolder, false, true},
      {"missing", EntryKind::kMissing, false, false},
      {"file/below", EntryKind::kMissing, false, false},  // ENOTDIR
      {"link_to_file", EntryKind::kLink, true, false},
      {"link_to_folder", EntryKind::kLink, false, true},
      {"link_to_folder/", EntryKind::kLink, false, true},  // still the link itself
      {"dangling", EntryKind::kLink, false, false},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + c.name;
    EXPECT_EQ(env_.Kind(path), c.kind) << c.name;
    EXPECT_EQ(env_.FileExists(path), c.file_exists) << c.name;
    EXPECT_EQ(env_.FolderExists(path), c.folder_exists) << c.name;
  }
  // A path past the system's length limit gives false instead of throwing.
  EXPECT_FALSE(env_.FileExists(dir_ + std::string(5000, 'a')));  // ENAMETOOLONG
}

// Mode 0400 allows listing the folder but not searching it, so examining an entry inside fails.
// FileExists then consults the folder listing. The listing must still tell the file from the
// sub-folder, since inside is true and sub is false.
TEST_F(EnvPosixTest, FileExistsLooksIntoTheListingWhenTheEntryCannotBeExamined) {
  if (IsRoot()) GTEST_SKIP() << "root is never refused";
  scratch_.MakeFolder("readable_only");
  scratch_.WriteFile("readable_only/inside", "x");
  scratch_.MakeFolder("readable_only/sub");
  ASSERT_EQ(::chmod((dir_ + "readable_only").c_str(), 0400), 0);  // may list, not search
  EXPECT_TRUE(env_.FileExists(dir_ + "readable_only/inside"));
  EXPECT_FALSE(env_.FileExists(dir_ + "readable_only/sub"));
  EXPECT_FALSE(env_.FileExists(dir_ + "readable_only/absent"));
}

// --- files -------------------------------------------------------------------

TEST_F(EnvPosixTest, ReadFileReturnsEveryByte) {
  // Six bytes including a NUL, CR LF and 0xFF. The explicit length is needed because a C string
  // would stop at the NUL.
  std::string small("a\0b\r\n\xFF", 6);
  std::string large;
  // 300000 bytes stepping by 7 modulo 256. Because 7 is odd, every byte value occurs.
  for (int i = 0; i < 300000; ++i) large += static_cast<char>(i * 7);
  scratch_.WriteFile("small", small);
  scratch_.WriteFile("large", large);
  scratch_.WriteFile("empty", "");
  EXPECT_EQ(env_.ReadFile(dir_ + "small"), small);
  EXPECT_EQ(env_.ReadFile(dir_ + "large"), large);
  EXPECT_EQ(env_.ReadFile(dir_ + "empty"), "");
}

// The missing file fails at open with ENOENT, while the folder fails at reading with EISDIR, and
// each step has its own phrase. Utf8ToAnsi turns the phrase containing an umlaut into the
// Windows-1252 form the messages use.
TEST_F(EnvPosixTest, ReadFileFailuresCarryPathAndSystemText) {
  struct Case {
    std::string path;
    int error;
    std::string phrase;
  } const cases[] = {
      {dir_ + "fehlt.txt", ENOENT, Utf8ToAnsi("Datei kann nicht geöffnet werden")},
      {dir_ + "home", EISDIR, "Datei kann nicht gelesen werden"},
  };
  for (const Case& c : cases) {
    try {
      env_.ReadFile(c.path);
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code(), c.error);
      EXPECT_EQ(std::string(e.what()), Message(c.phrase, c.path, c.error));
    }
  }
}

TEST_F(EnvPosixTest, NewWritableFileCreatesTruncatesAndHonoursUmask) {
  UmaskGuard umask(022);
  scratch_.WriteFile("out.txt", "old content that is longer");
  // Opening an existing file truncates it, so nothing of the longer old content survives.
  auto file = env_.NewWritableFile(dir_ + "out.txt");
  file->Append("neu");
  file->Append(std::string("\0\r\n", 3));
  file->Sync();
  file->Close();
  file->Close();  // a second Close does nothing
  EXPECT_EQ(scratch_.ReadFile("out.txt"), std::string("neu\0\r\n", 6));

  env_.NewWritableFile(dir_ + "fresh.txt")->Close();
  EXPECT_EQ(scratch_.ReadFile("fresh.txt"), "");
  // A new file gets 0666 minus the umask 022, which is 0644.
  EXPECT_EQ(ModeOf(dir_ + "fresh.txt"), 0644u);

  auto closed = env_.NewWritableFile(dir_ + "closed.txt");
  closed->Close();
  // After Close, Append throws instead of writing.
  EXPECT_THROW(closed->Append("x"), IoError);

  // Creating a file fails when a parent folder is missing, and the folders are not created on the
  // way.
  EXPECT_THROW(env_.NewWritableFile(dir_ + "no/such/folder.txt"), IoError);
}

TEST_F(EnvPosixTest, UnclosedFileIsClosedOnDestruction) {
  {
    auto file = env_.NewWritableFile(dir_ + "dropped.txt");
    file->Append("kept");
  }
  // The destructor closes the unclosed file, and the appended bytes reach the disk.
  EXPECT_EQ(scratch_.ReadFile("dropped.txt"), "kept");
}

// This is the write-to-temporary-then-rename sequence. The target has mode 0444, but replacing it
// by rename only needs write permission on the folder. CopyPermissions gives the new file the old
// file's mode first, so the replaced file stays read-only.
TEST_F(EnvPosixTest, RenameReplacesReadOnlyTargetInWritableFolder) {
  scratch_.WriteFile("DeliveryList.txt", "alt\r\n");
  ASSERT_EQ(::chmod((dir_ + "DeliveryList.txt").c_str(), 0444), 0);

  auto file = env_.NewWritableFile(dir_ + "DeliveryList.txt.tmp");
  file->Append("neu\r\n");
  file->Close();
  env_.CopyPermissions(dir_ + "DeliveryList.txt", dir_ + "DeliveryList.txt.tmp");
  env_.RenameFile(dir_ + "DeliveryList.txt.tmp", dir_ + "DeliveryList.txt");
  env_.SyncFolder(dir_);

  EXPECT_EQ(scratch_.ReadFile("DeliveryList.txt"), "neu\r\n");
  EXPECT_FALSE(scratch_.Exists("DeliveryList.txt.tmp"));
  EXPECT_EQ(ModeOf(dir_ + "DeliveryList.txt"), 0444u);
  EXPECT_TRUE(env_.IsReadOnly(dir_ + "DeliveryList.txt"));
}

TEST_F(EnvPosixTest, RenameAndDeleteFailuresThrow) {
  try {
    env_.RenameFile(dir_ + "a", dir_ + "b");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), ENOENT);
    // A rename failure names both paths, joined by " -> ", where other messages have a single
    // path.
    EXPECT_EQ(std::string(e.what()),
              Message("Datei kann nicht umbenannt werden", dir_ + "a -> " + dir_ + "b", ENOENT));
  }
  scratch_.WriteFile("weg", "x");
  env_.DeleteFile(dir_ + "weg");
  EXPECT_FALSE(scratch_.Exists("weg"));
  try {
    // Deleting the same file a second time fails with ENOENT and a message of its own.
    env_.DeleteFile(dir_ + "weg");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), ENOENT);
    EXPECT_EQ(std::string(e.what()),
              Message(Utf8ToAnsi("Datei kann nicht gelöscht werden"), dir_ + "weg", ENOENT));
  }
}

// From the table: SetReadOnly(true) clears all three write bits, and SetReadOnly(false) gives back
// only the owner's write bit. So 0777 becomes 0555 and then 0755, and 0444 stays 0444 and then
// becomes 0644.
TEST_F(EnvPosixTest, SetReadOnlyClearsAllWriteBitsAndGivesTheOwnerOneBack) {
  struct Case {
    mode_t start;
    mode_t read_only;
    mode_t writable_again;
  } const cases[] = {
      {0664, 0444, 0644}, {0600, 0400, 0600}, {0755, 0555, 0755},
      {0777, 0555, 0755}, {0444, 0444, 0644},
  };
  scratch_.WriteFile("f", "x");
  std::string path = dir_ + "f";
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(path.c_str(), c.start), 0);
    // A file counts as read-only only when none of the three write bits is set. For example, 0600
    // is not read-only.
    EXPECT_EQ(env_.IsReadOnly(path), (c.start & 0222) == 0) << std::oct << c.start;
    env_.SetReadOnly(path, true);
    EXPECT_EQ(ModeOf(path), c.read_only) << std::oct << c.start;
    EXPECT_TRUE(env_.IsReadOnly(path));
    env_.SetReadOnly(path, false);
    EXPECT_EQ(ModeOf(path), c.writable_again) << std::oct << c.start;
    EXPECT_FALSE(env_.IsReadOnly(path));
  }
  // Both calls throw for a missing file instead of reporting false or doing nothing.
  EXPECT_THROW(env_.IsReadOnly(dir_ + "missing"), IoError);
  EXPECT_THROW(env_.SetReadOnly(dir_ + "missing", true), IoError);
}

TEST_F(EnvPosixTest, MapFileGivesTheWholeFile) {
  // Twelve bytes with an embedded NUL and a byte above 0x7F, so the mapped view must use the
  // file's length and not stop at a NUL.
  std::string bytes("record\0file\xE4", 12);
  scratch_.WriteFile("data.file", bytes);
  scratch_.WriteFile("empty.file", "");

  auto mapped = env_.MapFile(dir_ + "data.file");
  auto empty = env_.MapFile(dir_ + "empty.file");
  // An empty file maps to an empty view instead of throwing.
  EXPECT_TRUE(empty->Data().empty());
  // The view outlives the file's name.
  ASSERT_EQ(::unlink((dir_ + "data.file").c_str()), 0);
  // The mapped view still returns every byte after the file's name has been removed.
  EXPECT_EQ(mapped->Data(), bytes);

  try {
    env_.MapFile(dir_ + "data.file");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), ENOENT);
  }
  // Mapping a folder throws IoError.
  EXPECT_THROW(env_.MapFile(dir_ + "home"), IoError);
}

// --- folders -----------------------------------------------------------------

TEST_F(EnvPosixTest, CreateAndRemoveFolder) {
  UmaskGuard umask(022);
  env_.CreateFolder(dir_ + "neu");
  // 0777 minus the umask 022 gives 0755.
  EXPECT_EQ(ModeOf(dir_ + "neu"), 0755u);
  env_.CreateFolder(dir_ + "neu/");  // existing: no error
  MakeLink(dir_ + "neu", dir_ + "link");
  env_.CreateFolder(dir_ + "link");  // a link to a folder is a folder

  scratch_.WriteFile("datei", "x");
  try {
    env_.CreateFolder(dir_ + "datei");
    FAIL() << "no exception";
  } catch (const IoError& e) {
    // A file in the way makes creation fail with EEXIST.
    EXPECT_EQ(e.code(), EEXIST);
    EXPECT_EQ(std::string(e.what()),
              Message("Verzeichnis kann nicht erstellt werden", dir_ + "datei", EEXIST));
  }
  // A missing parent folder is not created, so creation fails.
  EXPECT_THROW(env_.CreateFolder(dir_ + "a/b"), IoError);

  // Removing the link leaves the folder it points to.
  env_.RemoveFolder(dir_ + "link/");
  // Given a link with a trailing slash, RemoveFolder removes the link entry itself.
  EXPECT_FALSE(scratch_.Exists("link"));
  EXPECT_TRUE(scratch_.Exists("neu"));

  scratch_.WriteFile("neu/inhalt", "x");
  EXPECT_THROW(env_.RemoveFolder(dir_ + "neu"), IoError);  // not empty
  ASSERT_EQ(::unlink((dir_ + "neu/inhalt").c_str()), 0);
  env_.RemoveFolder(dir_ + "neu");
  EXPECT_FALSE(scratch_.Exists("neu"));
}

// EnsurePrivateFolder creates the folder with 0700 despite the umask 022. An existing folder is
// tightened to 0700 and its contents stay untouched.
TEST_F(EnvPosixTest, EnsurePrivateFolderCreatesAndTightens) {
  UmaskGuard umask(022);
  env_.EnsurePrivateFolder(dir_ + "OVTempDir/");
  EXPECT_EQ(ModeOf(dir_ + "OVTempDir"), 0700u);

  scratch_.MakeFolder("offen");
  ASSERT_EQ(::chmod((dir_ + "offen").c_str(), 0755), 0);
  scratch_.WriteFile("offen/bleibt", "x");
  env_.EnsurePrivateFolder(dir_ + "offen");
  EXPECT_EQ(ModeOf(dir_ + "offen"), 0700u);
  EXPECT_EQ(scratch_.ReadFile("offen/bleibt"), "x");

  env_.EnsurePrivateFolder(dir_ + "offen");  // already private: unchanged
  EXPECT_EQ(ModeOf(dir_ + "offen"), 0700u);
}

// Each refusal throws Exception, never IoError, with a message that names the path exactly as
// given, trailing slash included. The IoError handler comes first so that an I/O error cannot fall
// into the broader Exception handler.
TEST_F(EnvPosixTest, EnsurePrivateFolderRefusesLinksAndFiles) {
  scratch_.MakeFolder("ziel");
  ASSERT_EQ(::chmod((dir_ + "ziel").c_str(), 0755), 0);
  MakeLink(dir_ + "ziel", dir_ + "link");
  scratch_.WriteFile("datei", "x");

  struct Case {
    std::string path;
    std::string message;
  } const cases[] = {
      {dir_ + "link",
       "Der Ordner " + dir_ + "link ist ein symbolischer Link und wird nicht verwendet."},
      {dir_ + "link/",
       "Der Ordner " + dir_ + "link/ ist ein symbolischer Link und wird nicht verwendet."},
      {dir_ + "datei", "Der Ordner " + dir_ + "datei ist kein Ordner und wird nicht verwendet."},
  };
  for (const Case& c : cases) {
    try {
      env_.EnsurePrivateFolder(c.path);
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const IoError&) {
      ADD_FAILURE() << "a refusal is no input/output error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(ModeOf(dir_ + "ziel"), 0755u);  // the link's target was left alone
}

// A folder owned by another user is refused with a message. Utf8ToAnsi is used because the
// expected phrase contains an umlaut.
TEST_F(EnvPosixTest, EnsurePrivateFolderRefusesAnotherUsersFolder) {
  if (!IsRoot()) GTEST_SKIP() << "only root can give a folder away";
  scratch_.MakeFolder("fremd");
  ASSERT_EQ(::chown((dir_ + "fremd").c_str(), 65534, 65534), 0);
  try {
    env_.EnsurePrivateFolder(dir_ + "fremd");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Der Ordner " + dir_ +
                  Utf8ToAnsi("fremd gehört einem anderen Benutzer und wird nicht verwendet."));
  }
}

// --- well-known folders --------------------------------------------------------

TEST_F(EnvPosixTest, DocumentsFolder) {
  const std::string home = scratch_.home();  // with trailing "/"
  // Each row sets XDG_DOCUMENTS_DIR, optionally XDG_CONFIG_HOME, and the content of
  // user-dirs.dirs. A non-empty variable wins and gets a trailing slash. Otherwise the file's
  // XDG_DOCUMENTS_DIR line counts if it is absolute or "$HOME/" followed by a name; UTF-8 is
  // converted to Windows-1252 and CR LF is accepted. Everything else falls back to Documents/
  // under home.
  struct Case {
    const char* name;
    const char* documents_variable;  // XDG_DOCUMENTS_DIR, nullptr: unset
    const char* config_home;         // XDG_CONFIG_HOME below the scratch folder
    const char* user_dirs;           // content of user-dirs.dirs, nullptr: no file
    std::string expected;
  } const cases[] = {
      {"variable wins", "/data/Dok", nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/Papiere\"\n",
       "/data/Dok/"},
      {"variable with slash", "/data/Dok/", nullptr, nullptr, "/data/Dok/"},
      {"empty variable is unset", "", nullptr, nullptr, home + "Documents/"},
      {"entry with $HOME", nullptr, nullptr,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n",
       home + "Dokumente/"},
      {"UTF-8 entry", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/R\xC3\xA4ume\"\r\n",
       home + "R\xE4ume/"},
      {"absolute entry", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"/srv/akten\"\n", "/srv/akten/"},
      {"disabled entry", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "Documents/"},
      {"relative entry", nullptr, nullptr, "XDG_DOCUMENTS_DIR=\"akten\"\n", home + "Documents/"},
      {"no entry", nullptr, nullptr, "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home + "Documents/"},
      {"no file", nullptr, nullptr, nullptr, home + "Documents/"},
      {"other config home", nullptr, "conf", "XDG_DOCUMENTS_DIR=\"$HOME/Woanders\"\n",
       home + "Woanders/"},
  };
  scratch_.MakeFolder("home/.config");
  scratch_.MakeFolder("conf");
  for (const Case& c : cases) {
    SetVariable("XDG_DOCUMENTS_DIR", c.documents_variable);
    // config_home is given relative to the scratch folder and made absolute here.
    std::string config = c.config_home ? dir_ + c.config_home : "";
    SetVariable("XDG_CONFIG_HOME", c.config_home ? config.c_str() : nullptr);
    // The file is looked for in XDG_CONFIG_HOME when that is set, otherwise in .config under home.
    // Unlinking it before and after keeps the cases from affecting each other.
    std::string file = (c.config_home ? config : home + ".config") + "/user-dirs.dirs";
    ::unlink(file.c_str());
    if (c.user_dirs != nullptr) scratch_.WriteFile(file, c.user_dirs);
    EXPECT_EQ(env_.DocumentsFolder(), c.expected) << c.name;
    ::unlink(file.c_str());
  }
}

// With HOME unset, home comes from the password entry of the effective user. The test skips when
// there is no such entry, or when that real home has a user-dirs.dirs, because then the fallback
// would not be used.
TEST_F(EnvPosixTest, DocumentsFolderWithoutHomeVariableUsesPasswordEntry) {
  ::unsetenv("HOME");
  struct passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
    GTEST_SKIP() << "no password entry";
  }
  std::string home = entry->pw_dir;
  // DocumentsFolder always ends in a slash, so the expected value gets one when pw_dir lacks it.
  if (home.back() != '/') home += '/';
  struct stat st;
  if (::stat((home + ".config/user-dirs.dirs").c_str(), &st) == 0) {
    GTEST_SKIP() << "the real user has a user-dirs.dirs";
  }
  EXPECT_EQ(env_.DocumentsFolder(), home + "Documents/");
}

// TMPDIR is used with a trailing slash added when missing. An empty or unset TMPDIR falls back to
// /tmp/.
TEST_F(EnvPosixTest, TempFolder) {
  struct Case {
    const char* tmpdir;
    const char* expected;
  } const cases[] = {
      {"/var/tmp/av", "/var/tmp/av/"},
      {"/var/tmp/av/", "/var/tmp/av/"},
      {"", "/tmp/"},
      {nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    SetVariable("TMPDIR", c.tmpdir);
    EXPECT_EQ(env_.TempFolder(), c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
  }
}

TEST_F(EnvPosixTest, ScratchDirPointsTheWellKnownFoldersInside) {
  // While a ScratchDir exists, the Env's temp and documents folders resolve inside it.
  EXPECT_EQ(env_.TempFolder(), scratch_.tmp());
  EXPECT_EQ(env_.DocumentsFolder(), scratch_.home() + "Documents/");
}

TEST_F(EnvPosixTest, ProgramFolderHoldsTheTestProgram) {
  // ProgramFolder is absolute, ends in a slash and holds the running test binary, named
  // platform_tests.
  std::string folder = env_.ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
  struct stat st;
  EXPECT_EQ(::stat((folder + "platform_tests").c_str(), &st), 0) << folder;
}

// --- misc ----------------------------------------------------------------------

TEST_F(EnvPosixTest, NewGuidIsRandomVersion4InWindowsByteOrder) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    Guid guid = env_.NewGuid();
    EXPECT_EQ(guid.bytes[7] & 0xF0, 0x40);  // high byte of Data3
    EXPECT_EQ(guid.bytes[8] & 0xC0, 0x80);  // Data4[0]
    seen.insert(std::string(reinterpret_cast<const char*>(guid.bytes), 16));
  }
  // All 200 values must differ, a coarse check that the remaining bits vary from call to call.
  EXPECT_EQ(seen.size(), 200u);
}

// The suffix is the process id, a dash, and a counter that rises by exactly one per call.
TEST_F(EnvPosixTest, UniqueSuffixIsPidAndCounter) {
  std::string first = env_.UniqueSuffix();
  std::string second = env_.UniqueSuffix();
  std::string pid = std::to_string(::getpid()) + "-";
  ASSERT_TRUE(first.starts_with(pid)) << first;
  ASSERT_TRUE(second.starts_with(pid)) << second;
  EXPECT_EQ(std::stoull(second.substr(pid.size())), std::stoull(first.substr(pid.size())) + 1);
}

// ScopedEnv installs its Env as Current, and its destructor restores the Env that was current
// before. Nested scopes therefore unwind in reverse order, back to Native.
TEST(EnvTest, ScopedEnvInstallsAndRestores) {
  Env& native = Env::Native();
  EXPECT_EQ(&Env::Current(), &native);
  // Both wrappers wrap native, but they are distinct objects, so their addresses tell them apart.
  EnvWrapper outer_env(native);
  EnvWrapper inner_env(native);
  {
    ScopedEnv outer(outer_env);
    EXPECT_EQ(&Env::Current(), &outer_env);
    {
      ScopedEnv inner(inner_env);
      EXPECT_EQ(&Env::Current(), &inner_env);
    }
    EXPECT_EQ(&Env::Current(), &outer_env);
  }
  EXPECT_EQ(&Env::Current(), &native);
}

}  // namespace
}  // namespace av::platform
