/*
 * Checks search-box histories. A `SearchHistoryGroup` holds a folder and a name from which each
 * numbered history file path is built, and each `SearchHistory` box of the group mirrors one
 * numbered file in its word store. Tests drive boxes through selecting, loading, adding (also in
 * bulk), saving, clearing and emptying. They check the store, the `Loaded` flag, the file bytes on
 * disk and how often a box's view reset handler runs. Adding to one box refreshes the other boxes
 * of its group from the file. `dir_` is declared before `group_`, so the group is built after the
 * scratch folder exists and destroyed before it.
 */
#include "search/search_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/env.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using Words = std::vector<std::string>;

constexpr const char* kName = "470CC269-107B-7F49-3AB7-48D641EC53DB";

class SearchHistoryTest : public ::testing::Test {
 protected:
  SearchHistoryTest() {
    group_.SetHistoryFolder(dir_.path() + "Src/Suggest/");
    group_.SetHistoryName(kName);
  }

  // The history file of number 1, relative to the scratch folder.
  static std::string File(int number = 1) {
    // For example, `File(12)` gives "Src/Suggest/SuggestFind/" + `kName` + ".SFH12.TXT".
    return "Src/Suggest/SuggestFind/" + std::string(kName) + ".SFH" + std::to_string(number) +
           ".TXT";
  }
  void WriteHistory(std::string_view bytes) const {
    // `WriteFile` needs the whole folder chain; levels that the group already created are skipped.
    if (!dir_.Exists("Src")) dir_.MakeFolder("Src");
    if (!dir_.Exists("Src/Suggest")) dir_.MakeFolder("Src/Suggest");
    if (!dir_.Exists("Src/Suggest/SuggestFind")) dir_.MakeFolder("Src/Suggest/SuggestFind");
    dir_.WriteFile(File(), bytes);
  }
  std::string ReadHistory() const { return dir_.ReadFile(File()); }

  // A box of the group on history 1 that counts the resets of its view.
  std::unique_ptr<SearchHistory> NewBox(int* resets = nullptr) {
    auto box = std::make_unique<SearchHistory>(group_);
    box->SelectHistory(1);
    // The handler is set after `SelectHistory(1)`, so that selection's reset is not counted and
    // the counter starts at 0.
    if (resets != nullptr) box->SetViewResetHandler([resets] { ++*resets; });
    return box;
  }

  test::ScratchDir dir_;
  SearchHistoryGroup group_;
};

// An Env whose program folder lies in the scratch folder.
class ProgramFolderEnv : public platform::EnvWrapper {
 public:
  explicit ProgramFolderEnv(std::string folder)
      : EnvWrapper(platform::Env::Native()), folder_(std::move(folder)) {}
  // Only the program folder is overridden; with an empty history folder the files go beside the
  // program.
  std::string ProgramFolder() override { return folder_; }

 private:
  std::string folder_;
};

TEST_F(SearchHistoryTest, FileNameAndItsFolder) {
  struct Case {
    std::string folder;  // relative to the scratch folder
    std::string name;
    int number;
    std::string expected;
  };
  const Case cases[] = {
      {"Src/Suggest/", kName, 1, File(1)},
      {"Src/Suggest", kName, 1, File(1)},  // the trailing "/" is added
      {"Src/Suggest/", kName, 12, File(12)},
      {"Src/Suggest/", "", 1, "Src/Suggest/SuggestFind/SFH1.TXT"},
      {"Other/", "Box", 2, "Other/SuggestFind/Box.SFH2.TXT"},
  };
  for (const Case& c : cases) {
    group_.SetHistoryFolder(dir_.path() + c.folder);
    group_.SetHistoryName(c.name);
    EXPECT_EQ(group_.HistoryFileName(c.number), dir_.path() + c.expected);
    // `HistoryFileName` creates the SuggestFind folder as well as building the path.
    EXPECT_TRUE(dir_.Exists(c.expected.substr(0, c.expected.rfind('/'))));
  }
  // Without a folder the files lie beside the program.
  dir_.MakeFolder("bin");
  ProgramFolderEnv env(dir_.path() + "bin/");
  platform::ScopedEnv use(env);
  group_.SetHistoryFolder("");
  group_.SetHistoryName("Box");
  EXPECT_EQ(group_.HistoryFileName(1), dir_.path() + "bin/SuggestFind/Box.SFH1.TXT");
  EXPECT_TRUE(dir_.Exists("bin/SuggestFind"));
}

TEST_F(SearchHistoryTest, WritesWordsInByteOrderEachEndedByCrLf) {
  auto box = NewBox();
  // The words " Zange " and "Zange" end up the same, because surrounding blanks are trimmed.
  // Blank-only words are dropped, duplicates are kept once, and byte order puts "Apfel" before
  // "Zange" before "apfel" before 0xC4.
  box->AddHistoryWords(1, false, {" Zange ", "apfel", "\xC4pfel", "Apfel", "apfel", "  ", "\t"});
  EXPECT_EQ(ReadHistory(), "Apfel\r\nZange\r\napfel\r\n\xC4pfel\r\n");
  EXPECT_EQ(HistoryFileText(box->Store()), ReadHistory());
}

TEST_F(SearchHistoryTest, ReadsLinesEndedByCrLfCrLfOrNul) {
  struct Case {
    std::string bytes;
    Words expected;
  };
  const Case cases[] = {
      {std::string("b\rA\nc\r\nd\0e\n\r\n\nf", 15), {"A", "b", "c", "d", "e", "f"}},
      {"x\n\ry\r\n", {"x", "y"}},  // LF CR is two breaks; the empty line is no word
      {"Kabel 3x1,5\r\nKabel 3x1,5\r\nkabel\r\n", {"Kabel 3x1,5", "kabel"}},
      {" mit Blank \r\n", {" mit Blank "}},  // lines are taken as they are
      {"", {}},
  };
  for (const Case& c : cases) {
    WriteHistory(c.bytes);
    auto box = NewBox();
    box->LoadHistory();
    EXPECT_EQ(box->Store().ToVector(), c.expected);
    EXPECT_TRUE(box->Loaded());
  }
}

// Distinct words of 98 characters: 125829 of them make lines of 12,582,900
// bytes.
Words HundredByteLines() {
  Words words;
  char number[8];
  for (int i = 0; i < 125829; ++i) {
    std::snprintf(number, sizeof number, "%06d", i);
    // Each word is 6 digits plus 92 'x', 98 characters; with CRLF that is 100 bytes, and 125829
    // lines make 12,582,900.
    words.push_back(std::string(number) + std::string(92, 'x'));
  }
  return words;
}

TEST_F(SearchHistoryTest, AFileOfTwelveMiBStays) {
  EXPECT_EQ(kMaxHistoryFileSize, 12u * 1024 * 1024);
  Words words = HundredByteLines();
  words.push_back("zzzzzzzzzz");  // a line of 12 bytes: 12,582,912 in all
  auto box = NewBox();
  box->AddHistoryWords(1, false, words);
  // A file of exactly `kMaxHistoryFileSize` bytes is kept.
  EXPECT_EQ(ReadHistory().size(), 12582912u);
  EXPECT_EQ(box->Store().Size(), 125830u);
}

TEST_F(SearchHistoryTest, AFileAboveTwelveMiBIsDeletedAndTheStoreStartsEmpty) {
  WriteHistory("alt\r\n");
  Words words = HundredByteLines();
  words.push_back("zzzzzzzzz");  // with "alt": 12,582,900 + 11 + 5 bytes
  auto box = NewBox();
  // The merged file would be 12,582,916 bytes, 4 over the limit, so the file is deleted, the store
  // emptied and `Loaded` cleared.
  box->AddHistoryWords(1, false, words);
  EXPECT_FALSE(dir_.Exists(File()));
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_FALSE(box->Loaded());
  // The next word starts a new file.
  box->AddHistoryWords(1, false, {"neu"});
  EXPECT_EQ(ReadHistory(), "neu\r\n");
}

TEST_F(SearchHistoryTest, SelectHistory) {
  int resets = 0;
  SearchHistory box(group_);
  box.SetViewResetHandler([&] { ++resets; });
  EXPECT_EQ(box.HistoryNumber(), SearchHistory::kNoHistory);
  // Selecting a number resets the view once.
  box.SelectHistory(1);
  EXPECT_EQ(box.HistoryNumber(), 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(box.FileName(), dir_.path() + File(1));
  WriteHistory("eins\r\n");
  box.LoadHistory();
  ASSERT_TRUE(box.Loaded());
  box.SelectHistory(1);  // the same number changes nothing
  EXPECT_EQ(resets, 1);
  EXPECT_TRUE(box.Loaded());
  // Another number resets the view again, clears `Loaded` and moves `FileName` to that file.
  box.SelectHistory(2);
  EXPECT_EQ(resets, 2);
  EXPECT_FALSE(box.Loaded());
  EXPECT_EQ(box.FileName(), dir_.path() + File(2));
}

TEST_F(SearchHistoryTest, LoadHistoryWithoutFileOrNameEmptiesTheBox) {
  int resets = 0;
  auto box = NewBox(&resets);
  box->AddHistoryWords(1, false, {"Kabel"});
  ASSERT_EQ(std::remove((dir_.path() + File()).c_str()), 0);
  // With the file gone, loading empties the store, clears `Loaded` and resets the view.
  box->LoadHistory();
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_FALSE(box->Loaded());
  EXPECT_EQ(resets, 1);

  WriteHistory("Kabel\r\n");
  group_.SetHistoryName("");  // empties every box by itself
  EXPECT_EQ(resets, 2);
  box->LoadHistory();  // the file is there, but there is no name
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_EQ(resets, 3);
}

TEST_F(SearchHistoryTest, LoadHistoryReadsOnlyWhenTheStoreSizeChanged) {
  WriteHistory("a\r\nb\r\n");
  auto box = NewBox();
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), (Words{"a", "b"}));
  // Same number of lines: the loaded store of that size is kept.
  WriteHistory("c\r\nd\r\n");
  // The file changed, but the store still has the 2 words it had when loaded, so it is not read
  // again.
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), (Words{"a", "b"}));
  // A store that grew in a bulk without saving is read again.
  box->BeginBulkAdd();
  box->AddHistoryWords(1, true, {"e"});
  EXPECT_EQ(box->Store().ToVector(), (Words{"a", "b", "e"}));
  // The store now holds 3 words instead of the 2 it was loaded with, so the file is read again and
  // "e", never saved, is lost.
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), (Words{"c", "d"}));
  box->EndBulkAdd();
  // A store marked not loaded is read again.
  WriteHistory("f\r\ng\r\n");
  // Switching away and back clears `Loaded`, which forces the next load to read the file.
  box->SelectHistory(2);
  box->SelectHistory(1);
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), (Words{"f", "g"}));
}

TEST_F(SearchHistoryTest, AnEmptyStoreIsAlwaysReadAgain) {
  WriteHistory("");
  auto box = NewBox();
  box->LoadHistory();
  EXPECT_TRUE(box->Loaded());
  WriteHistory("neu\r\n");
  // An empty store is read again even though it is marked loaded.
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), Words{"neu"});
}

TEST_F(SearchHistoryTest, SaveHistoryWritesOnlyAChangedOrEmptyStore) {
  WriteHistory("a\r\nb\r\n");
  auto box = NewBox();
  box->LoadHistory();
  WriteHistory("a\r\nb\r\nfremd\r\n");
  box->SaveHistory();  // unchanged since read: not written
  EXPECT_EQ(ReadHistory(), "a\r\nb\r\nfremd\r\n");
  box->BeginBulkAdd();
  box->AddHistoryWords(1, true, {"c"});
  // In a bulk the grown store is written whole, so the file's "fremd" line, never read, is
  // overwritten.
  box->SaveHistory();
  EXPECT_EQ(ReadHistory(), "a\r\nb\r\nc\r\n");
  box->EndBulkAdd();

  // Clearing truncates the file to empty rather than deleting it.
  box->ClearHistory();
  EXPECT_EQ(ReadHistory(), "");
  WriteHistory("x\r\n");
  box->SaveHistory();  // an empty store is written even when unchanged
  EXPECT_EQ(ReadHistory(), "");
}

TEST_F(SearchHistoryTest, WithoutHistoryNumberNothingIsWritten) {
  SearchHistory box(group_);
  // With `kNoHistory` the words reach the store, but no file is written.
  box.AddHistoryWords(SearchHistory::kNoHistory, false, {"Kabel"});
  EXPECT_EQ(box.Store().ToVector(), Words{"Kabel"});
  box.ClearHistory();
  EXPECT_FALSE(dir_.Exists("Src/Suggest/SuggestFind/" + std::string(kName) + ".SFH-1.TXT"));
}

TEST_F(SearchHistoryTest, WriteErrorsAreIgnoredAndTheStoreKept) {
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();
  // Creating a writable file that matches "SuggestFind" always fails, and sleeps are skipped so
  // any waiting between attempts costs no time.
  env.FailNewWritableFile(test::FaultEnv::kAlways, "SuggestFind");
  auto box = NewBox();
  EXPECT_NO_THROW(box->AddHistoryWords(1, false, {"Kabel"}));
  EXPECT_EQ(box->Store().ToVector(), Words{"Kabel"});
  EXPECT_FALSE(dir_.Exists(File()));
  // The next addition reads the file first, and there is none.
  env.Reset();
  box->AddHistoryWords(1, false, {"Dose"});
  // "Kabel" lived only in the store, so the read of the missing file drops it, and the file holds
  // just "Dose".
  EXPECT_EQ(ReadHistory(), "Dose\r\n");
}

TEST_F(SearchHistoryTest, ClearHistoryEmptiesStoreViewAndFile) {
  int resets = 0;
  auto box = NewBox(&resets);
  box->AddHistoryWords(1, false, {"Kabel", "Dose"});
  // Adding words does not reset the view.
  ASSERT_EQ(resets, 0);
  box->ClearHistory();
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(ReadHistory(), "");
  box->AddHistoryWords(1, false, {"Rohr"});
  EXPECT_EQ(ReadHistory(), "Rohr\r\n");
}

TEST_F(SearchHistoryTest, EmptyWithoutSavingLeavesTheFile) {
  int resets = 0;
  auto box = NewBox(&resets);
  box->AddHistoryWords(1, false, {"Kabel"});
  box->EmptyWithoutSaving();
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_FALSE(box->Loaded());
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(ReadHistory(), "Kabel\r\n");
  box->LoadHistory();
  EXPECT_EQ(box->Store().ToVector(), Words{"Kabel"});
}

TEST_F(SearchHistoryTest, AddHistoryWordsMergesWithTheFile) {
  WriteHistory("Alt\r\nkabel\r\n");
  int resets = 0;
  auto box = NewBox(&resets);
  // A number other than the selected one is ignored entirely, so the file is not even read into
  // the store.
  box->AddHistoryWords(2, false, {"Fremd"});  // another history: ignored
  EXPECT_TRUE(box->Store().Empty());
  EXPECT_EQ(ReadHistory(), "Alt\r\nkabel\r\n");
  box->AddHistoryWords(1, false, {"Kabel 3x1,5", " kabel", "Kabel"});
  // The file is read first, then the trimmed " kabel" matches the existing "kabel", and the sorted
  // merge is written back.
  EXPECT_EQ(box->Store().ToVector(), (Words{"Alt", "Kabel", "Kabel 3x1,5", "kabel"}));
  EXPECT_EQ(ReadHistory(), "Alt\r\nKabel\r\nKabel 3x1,5\r\nkabel\r\n");
  EXPECT_EQ(resets, 0);
}

TEST_F(SearchHistoryTest, AddingToABoxWithoutFileKeepsItsText) {
  // The first search of a source without history: the text being added stays
  // in the box.
  int resets = 0;
  auto box = NewBox(&resets);
  box->AddHistoryWords(1, false, {"Kabel"});
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(ReadHistory(), "Kabel\r\n");
}

TEST_F(SearchHistoryTest, AddingMakesTheOtherBoxesOfTheGroupReadTheFile) {
  auto writer = NewBox();
  auto reader = NewBox();
  SearchHistoryGroup other_group;
  other_group.SetHistoryFolder(dir_.path() + "Src/Suggest/");
  other_group.SetHistoryName(kName);
  SearchHistory stranger(other_group);
  stranger.SelectHistory(1);
  // Only the two boxes from `NewBox` belong to `group_`; `stranger` is in another group on the
  // same file.
  EXPECT_EQ(group_.BoxCount(), 2u);

  writer->AddHistoryWords(1, false, {"Kabel"});
  // The reader is refreshed from the file, but the box of the other group is not.
  EXPECT_EQ(reader->Store().ToVector(), Words{"Kabel"});
  EXPECT_TRUE(stranger.Store().Empty());
  reader.reset();
  // Destroying a box removes it from its group.
  EXPECT_EQ(group_.BoxCount(), 1u);
  writer->AddHistoryWords(1, false, {"Dose"});  // no box left to refresh
  EXPECT_EQ(ReadHistory(), "Dose\r\nKabel\r\n");
}

TEST_F(SearchHistoryTest, ABulkReadsOnceAndWritesOnceAtTheEnd) {
  WriteHistory("Alt\r\n");
  auto box = NewBox();
  auto other = NewBox();
  // Beginning a bulk reads the file once into the store.
  box->BeginBulkAdd();
  EXPECT_TRUE(box->InBulk());
  EXPECT_EQ(box->Store().ToVector(), Words{"Alt"});
  box->AddHistoryWords(1, true, {"Kabel"});
  box->BeginBulkAdd();  // already in the bulk: the grown store is not read again
  box->AddHistoryWords(1, true, {"Dose"});
  // During the bulk the file is untouched and the other box is not refreshed.
  EXPECT_EQ(ReadHistory(), "Alt\r\n");
  EXPECT_TRUE(other->Store().Empty());
  // Ending the bulk writes the merged store once and refreshes the other boxes.
  box->EndBulkAdd();
  EXPECT_FALSE(box->InBulk());
  EXPECT_EQ(ReadHistory(), "Alt\r\nDose\r\nKabel\r\n");
  EXPECT_EQ(other->Store().ToVector(), (Words{"Alt", "Dose", "Kabel"}));

  // Outside a bulk, or not asking to be part of it, words are saved at once.
  box->AddHistoryWords(1, true, {"Rohr"});
  EXPECT_EQ(ReadHistory(), "Alt\r\nDose\r\nKabel\r\nRohr\r\n");
  box->BeginBulkAdd();
  // Inside a bulk, `false` opts out and saves at once.
  box->AddHistoryWords(1, false, {"Zange"});
  EXPECT_EQ(ReadHistory(), "Alt\r\nDose\r\nKabel\r\nRohr\r\nZange\r\n");
  box->EndBulkAdd();

  // EndBulkAdd outside a bulk does nothing.
  ASSERT_EQ(std::remove((dir_.path() + File()).c_str()), 0);
  box->EndBulkAdd();
  EXPECT_FALSE(dir_.Exists(File()));
}

TEST_F(SearchHistoryTest, AnEmptyHistoryNameEmptiesEveryBox) {
  int resets_a = 0;
  int resets_b = 0;
  auto a = NewBox(&resets_a);
  auto b = NewBox(&resets_b);
  a->AddHistoryWords(1, false, {"Kabel"});
  ASSERT_EQ(b->Store().Size(), 1u);
  // An empty name empties every box of the group and resets each view once, but the file stays.
  group_.SetHistoryName("");
  EXPECT_TRUE(a->Store().Empty());
  EXPECT_TRUE(b->Store().Empty());
  EXPECT_EQ(resets_a, 1);
  EXPECT_EQ(resets_b, 1);
  EXPECT_EQ(ReadHistory(), "Kabel\r\n");
}

}  // namespace
}  // namespace av
