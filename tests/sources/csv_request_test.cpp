/*
 * Checks TCSVRequest's handling of sources: the list file DeliveryList.txt under the data root,
 * the per-source folders and the remembered last source. Changes go to the list file as it stands
 * on disk, so another process's edits are kept and the object's earlier copy is not written back.
 * Bad names are refused before any file or folder is touched, and removal deletes a linked source
 * folder without touching the link's target.
 */
#include "sources/csv_request.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/error.h"
#include "common/settings.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

class RequestTest : public ::testing::Test {
 protected:
  std::string root() const { return dir_.path() + "root/"; }
  std::string list_file() const { return root() + "DeliveryList.txt"; }
  ScratchDir dir_;
};

TEST_F(RequestTest, DataRootLiesBelowTheDocumentsFolder) {
  // The default constructor places the root below Documents in the home folder and creates it; the
  // settings folder is the same path.
  TCSVRequest request;
  const std::string expected = dir_.home() + "Documents/OV-ClientRoot/default/TCSVRequest.Root/";
  EXPECT_EQ(request.Root(), expected);
  EXPECT_TRUE(dir_.Exists(expected));
  EXPECT_EQ(SettingsFolder(), expected);
}

TEST_F(RequestTest, SourcesAreAppendedToTheListFile) {
  TCSVRequest request(root());
  EXPECT_EQ(request.Root(), root());
  // Each call appends a CRLF line, duplicates included; LoadSourceList returns 0 and the names in
  // file order.
  request.AddSource("Katalog");
  request.AddSource("Preise 2024Q1");
  request.AddSource("Katalog");
  EXPECT_EQ(dir_.ReadFile(list_file()), "Katalog\r\nPreise 2024Q1\r\nKatalog\r\n");
  StringList names;
  EXPECT_EQ(request.LoadSourceList(&names), 0);
  EXPECT_EQ(names, (StringList{"Katalog", "Preise 2024Q1", "Katalog"}));
}

TEST_F(RequestTest, TheFileNotTheCopyInMemoryIsTheReference) {
  TCSVRequest request(root());
  request.AddSource("A");
  // The file changed behind the object; the next AddSource appends to what the file now holds, so
  // A is gone.
  dir_.WriteFile(list_file(), "X\r\nY\r\n");  // another process changed it
  request.AddSource("B");
  EXPECT_EQ(dir_.ReadFile(list_file()), "X\r\nY\r\nB\r\n");
}

TEST_F(RequestTest, RemovingANameListedTwiceRemovesTheFirstEntryAndTheOneFolder) {
  dir_.MakeFolder(root());
  dir_.WriteFile(list_file(), "Katalog\r\nPreise\r\nkatalog\r\n");
  dir_.MakeFolder(root() + "Katalog");
  dir_.MakeFolder(root() + "Katalog/files");
  dir_.WriteFile(root() + "Katalog/files/a.file", "x");
  dir_.MakeFolder(root() + "Preise");

  TCSVRequest request(root());
  // Only the first case-insensitive match, Katalog, leaves the list; the folder of that name goes
  // with its contents.
  EXPECT_TRUE(request.RemoveSource("KATALOG"));  // list and folders compare ignoring case
  EXPECT_EQ(dir_.ReadFile(list_file()), "Preise\r\nkatalog\r\n");
  EXPECT_FALSE(dir_.Exists(root() + "Katalog"));
  EXPECT_TRUE(dir_.Exists(root() + "Preise"));
  EXPECT_EQ(request.SourceList(), (StringList{"Preise", "katalog"}));
}

TEST_F(RequestTest, NamesThatLeaveTheDataRootAreRefusedAndNothingIsDeleted) {
  dir_.MakeFolder(root());
  dir_.WriteFile(dir_.path() + "wichtig.txt", "bleibt");
  dir_.WriteFile(list_file(), "..\r\n");
  TCSVRequest request(root());
  // Dots, empty names, slashes, backslashes and a tab are refused by both calls before anything
  // changes.
  for (const char* name : {"..", ".", "", "../root", "a/b", "a\\b", "x\ty"}) {
    EXPECT_THROW(request.RemoveSource(name), Exception) << name;
    EXPECT_THROW(request.AddSource(name), Exception) << name;
  }
  EXPECT_TRUE(dir_.Exists(dir_.path() + "wichtig.txt"));
  EXPECT_EQ(dir_.ReadFile(list_file()), "..\r\n");

  // A listed name is selected as it stands, but turning it into a folder path throws.
  request.SelectLastSource();  // a listed ".." never becomes a folder path
  EXPECT_EQ(request.CurrentSource(), "..");
  EXPECT_THROW(request.SourceFolder(), Exception);
}

TEST_F(RequestTest, RemovingASourceWhoseFolderIsALinkKeepsTheLinkTarget) {
  dir_.MakeFolder(root());
  dir_.MakeFolder(dir_.path() + "elsewhere");
  dir_.WriteFile(dir_.path() + "elsewhere/keep", "k");
  // L is a link to a folder outside the root; removal takes away the link and keeps the target's
  // file.
  ASSERT_EQ(::symlink((dir_.path() + "elsewhere").c_str(), (root() + "L").c_str()), 0);
  TCSVRequest request(root());
  request.AddSource("L");
  EXPECT_TRUE(request.RemoveSource("L"));
  EXPECT_FALSE(dir_.Exists(root() + "L"));
  EXPECT_EQ(dir_.ReadFile(dir_.path() + "elsewhere/keep"), "k");
}

TEST_F(RequestTest, LastSourceIndexPastTheEndSelectsNothing) {
  TCSVRequest request(root());
  request.AddSource("A");
  request.AddSource("B");
  request.SelectLastSource();
  EXPECT_EQ(request.CurrentSource(), "A");  // default index 0

  // The name matches B ignoring case, and its index 1 is stored under kLastSourceKey.
  request.SetLastSource("b");
  EXPECT_EQ(ReadModeInteger(kLastSourceKey, -1), 1);
  request.SelectLastSource();
  EXPECT_EQ(request.CurrentSource(), "B");
  EXPECT_EQ(request.SourceFolder(), root() + "B/");
  EXPECT_EQ(request.CategoryFolder(), root() + "B/files/");

  request.SetLastSource("Unbekannt");  // not listed: unchanged
  EXPECT_EQ(ReadModeInteger(kLastSourceKey, -1), 1);

  // With B gone one entry is left, so the saved index 1 is past the end and nothing is selected;
  // -1 selects nothing as well.
  request.RemoveSource("B");
  request.SelectLastSource();
  EXPECT_EQ(request.CurrentSource(), "");
  request.SetLastSourceIndex(-1);
  request.SelectLastSource();
  EXPECT_EQ(request.CurrentSource(), "");
}

TEST_F(RequestTest, EmptyListSelectsNothing) {
  TCSVRequest request(root());
  request.SelectLastSource();
  EXPECT_EQ(request.CurrentSource(), "");
  // Selecting from an empty list does not create the list file.
  EXPECT_FALSE(dir_.Exists(list_file()));
}

TEST_F(RequestTest, ReadOnlyListStaysReadOnly) {
  dir_.MakeFolder(root());
  dir_.WriteFile(list_file(), "A\r\n");
  // AddSource still appends to a read-only list file, and its mode bits stay 0444 afterwards.
  ASSERT_EQ(::chmod(list_file().c_str(), 0444), 0);
  TCSVRequest request(root());
  request.AddSource("B");
  EXPECT_EQ(dir_.ReadFile(list_file()), "A\r\nB\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(list_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST_F(RequestTest, UniqueNameNeedsBothAFolderAndAListEntry) {
  TCSVRequest request(root());
  // A name counts as taken only with both a list entry and a folder; then katalog gets [1], and
  // Katalog gets [2] because katalog[1] is taken too, comparing ignoring case.
  EXPECT_EQ(request.UniqueSourceName("Katalog"), "Katalog");
  request.AddSource("Katalog");
  EXPECT_EQ(request.UniqueSourceName("Katalog"), "Katalog") << "listed but never imported";
  request.AddSource("Katalog");
  dir_.MakeFolder(root() + "Katalog");
  EXPECT_EQ(request.UniqueSourceName("katalog"), "katalog[1]");
  request.AddSource("katalog[1]");
  dir_.MakeFolder(root() + "katalog[1]");
  EXPECT_EQ(request.UniqueSourceName("Katalog"), "Katalog[2]");
  EXPECT_EQ(request.UniqueSourceName(""), "");
}

}  // namespace
}  // namespace av
