/*
 * Tests the settings functions that keep integers and text under the MODE section of UserMode.INI
 * in the chosen settings folder. The fixture points the program folder at a scratch "program/"
 * folder through an Env wrapper that stays installed for the test's life, and selects a scratch
 * "root" folder before each test. The tests cover how values are written and quoted, which stored
 * text falls back to the default, empty key names, how a new settings folder is seeded from the
 * program folder, and writes that fail.
 */
#include "common/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

// The program's folder is a scratch folder here, so that tests never read or
// write settings beside the test program.
class ProgramFolderEnv : public platform::EnvWrapper {
 public:
  explicit ProgramFolderEnv(std::string folder)
      : EnvWrapper(platform::Env::Native()), folder_(std::move(folder)) {}
  std::string ProgramFolder() override { return folder_; }

 private:
  std::string folder_;
};

class SettingsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: dir_ must exist before env_ takes its path, and env_
  // before use_ installs it, so reordering the fields would read an unbuilt ScratchDir.
  SettingsTest() : env_(dir_.path() + "program/"), use_(env_) {
    dir_.MakeFolder(dir_.path() + "program");
    dir_.MakeFolder(dir_.path() + "root");
    // The program folder holds no UserMode.INI yet, so selecting root copies nothing, and each
    // test starts without a settings file.
    UseSettingsFolder(root());
  }
  std::string root() const { return dir_.path() + "root/"; }
  std::string ini() const { return root() + "UserMode.INI"; }

  ScratchDir dir_;
  ProgramFolderEnv env_;
  platform::ScopedEnv use_;
};

TEST_F(SettingsTest, IntegersAreWrittenIntoSectionMode) {
  EXPECT_EQ(ReadModeInteger("TCSVRequest.LastDelivery", 0), 0);
  EXPECT_FALSE(dir_.Exists(ini())) << "reading never creates the file";
  WriteModeInteger("TCSVRequest.LastDelivery", 2);
  WriteModeInteger("Main.Width", -640);
  EXPECT_EQ(dir_.ReadFile(ini()),
            "[MODE]\r\nTCSVRequest.LastDelivery=2\r\nMain.Width=-640\r\n");
  EXPECT_EQ(ReadModeInteger("tcsvrequest.lastdelivery", 0), 2);  // keys ignore case
  EXPECT_EQ(ReadModeInteger("Main.Width", 0), -640);
}

TEST_F(SettingsTest, UnreadableIntegersGiveTheDefault) {
  // The section name matches in any case, blanks around a value are allowed, and both 0x1F and $10
  // read as hex (31 and 16), while "zwei" and a key under [OTHER] give the default.
  dir_.WriteFile(ini(), "[mode]\r\nA=zwei\r\nB= 0x1F \r\nC=$10\r\n[OTHER]\r\nD=4\r\n");
  EXPECT_EQ(ReadModeInteger("A", 7), 7);
  EXPECT_EQ(ReadModeInteger("B", 7), 31);
  EXPECT_EQ(ReadModeInteger("C", 7), 16);
  EXPECT_EQ(ReadModeInteger("D", 7), 7);  // another section
  // With the third argument true, an unreadable value is replaced by the default in place; every
  // other line keeps its text and position.
  EXPECT_EQ(ReadModeInteger("A", 5, true), 5);
  EXPECT_EQ(dir_.ReadFile(ini()), "[mode]\r\nA=5\r\nB= 0x1F \r\nC=$10\r\n[OTHER]\r\nD=4\r\n");
}

TEST_F(SettingsTest, TextIsQuotedWithInnerQuotesDoubled) {
  WriteModeString("OSOpenSaveFile.TCSVRequest.Dim", "/home/anna/Kataloge \"neu\"");
  EXPECT_EQ(dir_.ReadFile(ini()),
            "[MODE]\r\nOSOpenSaveFile.TCSVRequest.Dim=\"/home/anna/Kataloge \"\"neu\"\"\"\r\n");
  EXPECT_EQ(ReadModeString("OSOpenSaveFile.TCSVRequest.Dim", ""), "/home/anna/Kataloge \"neu\"");

  WriteModeString("Blanks", "  x  ");
  EXPECT_EQ(ReadModeString("Blanks", ""), "  x  ");
  // The embedded "[MODE]" and "B=1" stay inside the quoted value rather than becoming a section
  // and key, so B reads as the default 0.
  WriteModeString("Zeilen", "a\r\n[MODE]\r\nB=1");  // a line break cannot end the value
  EXPECT_EQ(ReadModeInteger("B", 0), 0);
}

TEST_F(SettingsTest, UnquotingTable) {
  struct Case {
    const char* raw;
    const char* value;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\"quoted\"", "quoted"},
      {"\"a\"\"b\"", "a\"b"},
      {"\"\"", ""},
      {"\"open", "\"open"},  // no closing quote: taken as it stands
      {"\"x\" rest", "x"},
      {"mid\"dle", "mid\"dle"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnquoteSetting(c.raw), c.value) << c.raw;
}

TEST_F(SettingsTest, MissingKeyNameReadsTheDefaultAndWritesNothing) {
  WriteModeInteger("", 3);
  WriteModeString("", "x");
  EXPECT_FALSE(dir_.Exists(ini()));
  // Even with write-back asked for, an empty key name leaves no file behind.
  EXPECT_EQ(ReadModeInteger("", 9, true), 9);
  EXPECT_EQ(ReadModeString("", "d", true), "d");
  EXPECT_FALSE(dir_.Exists(ini()));
  EXPECT_EQ(ReadModeString("fehlt", "d"), "d");
}

TEST_F(SettingsTest, ADataRootWithoutSettingsStartsWithTheProgramFolders) {
  dir_.WriteFile(dir_.path() + "program/UserMode.INI", "[MODE]\r\nX=41\r\n");
  dir_.MakeFolder(dir_.path() + "neu");
  // A folder given without a trailing slash gets one, and because it has no settings of its own,
  // the program folder's UserMode.INI is copied into it.
  UseSettingsFolder(dir_.path() + "neu");
  EXPECT_EQ(SettingsFolder(), dir_.path() + "neu/");
  EXPECT_EQ(dir_.ReadFile(dir_.path() + "neu/UserMode.INI"), "[MODE]\r\nX=41\r\n");
  EXPECT_EQ(ReadModeInteger("X", 0), 41);

  // A root that has its own settings keeps them.
  WriteModeInteger("X", 42);
  // Selecting the same folder again does not copy the program folder's X=41 over the stored 42.
  UseSettingsFolder(dir_.path() + "neu/");
  EXPECT_EQ(ReadModeInteger("X", 0), 42);
}

TEST_F(SettingsTest, UnwritableSettingsAreLostSilently) {
  dir_.MakeFolder(dir_.path() + "ro");
  // Mode 0555 allows listing but not creating files, so the settings file cannot be written.
  ASSERT_EQ(::chmod((dir_.path() + "ro").c_str(), 0555), 0);
  UseSettingsFolder(dir_.path() + "ro");
  WriteModeInteger("X", 1);  // no exception
  // A process running as root ignores the folder's mode, so the write succeeds there.
  EXPECT_EQ(ReadModeInteger("X", 0), geteuid() == 0 ? 1 : 0);  // root writes anyway
}

}  // namespace
}  // namespace av
