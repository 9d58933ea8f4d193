/*
 * Tests the search jobs against a small source folder built on disk. SourceFixture writes a setup
 * that names the searched columns, the full record file and one category file, then Search runs a
 * TFastDSFindAPI query into a fresh result set and Found reads back its Nr column. The cases check
 * that by default every query word must occur, that a lower-case marker word switches to any-word
 * mode, and that results are capped at 1000 records. They also cover the helpers SortedQueryWords
 * and IsAnyWordMarker, and loading a category file through TDSSimpleAPI.
 */
#include "search/search_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_setup.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::OpenTextDataset;
using Rows = std::vector<std::vector<std::string>>;
using Nrs = std::vector<std::string>;

// Every row handed to SourceFixture must follow this order; the category split reads Gruppe at
// index 2.
const std::vector<std::string> kFields = {"Nr", "Text", "Gruppe"};

// A source folder with "setup.txt", "main/main.file" and the category file
// "files/Elektro.file" (the records whose Gruppe is Elektro).
class SourceFixture {
 public:
  // find_cols becomes the setup's FindCols, the columns the search looks in. An empty value leaves
  // nothing searchable, as WithoutFindColsTheResultStaysEmpty shows. The folders are made before
  // anything is written into them.
  SourceFixture(const Rows& rows, const std::string& find_cols) {
    folder_ = dir_.path() + "Quelle/";
    dir_.MakeFolder("Quelle");
    dir_.MakeFolder("Quelle/main");
    dir_.MakeFolder("Quelle/files");
    TCSVSetup setup;
    setup.FindCols = find_cols;
    WriteSetup(folder_, setup);
    TBinaryStreamFormat format;
    TVirtualDataSet all;
    OpenTextDataset(all, kFields);
    AppendRows(all, rows);
    all.SaveToFile(folder_ + "main/main.file", format);
    TVirtualDataSet elektro;
    OpenTextDataset(elektro, kFields);
    for (const auto& row : rows) {
      // Only rows whose third entry is exactly "Elektro" go to the category file, so with kCatalog
      // it holds records 1, 3 and 4.
      if (row[2] == "Elektro") AppendRows(elektro, {row});
    }
    elektro.SaveToFile(folder_ + "files/Elektro.file", format);
  }

  const std::string& Folder() const { return folder_; }

  // The result set is opened with kFields before Execute so the job has fields to fill. The whole
  // job is returned so tests can also read AnyWordMode and Success.
  std::unique_ptr<TFastDSFindAPI> Search(const std::string& query) const {
    auto job = std::make_unique<TFastDSFindAPI>();
    job->Query = query;
    job->SourceFolder = folder_;
    job->CategoryFolder = folder_ + "files/";
    job->ResultSet = std::make_unique<TVirtualDataSet>();
    OpenTextDataset(*job->ResultSet, kFields);
    job->Execute();
    return job;
  }

  Nrs Found(const std::string& query) const {
    auto job = Search(query);
    return Column(*job->ResultSet, 0);
  }

 private:
  test::ScratchDir dir_;
  std::string folder_;
};

// Record 6 starts with "alles:", so the upper-case marker test can hit it as a plain word. Records
// 5, 7 and 8 share colour words so any-word mode can list one record under several words.
const Rows kCatalog = {
    {"1", "Kabel NYM 3x1,5", "Elektro"},
    {"2", "Schlauch rot", "Sanitaer"},
    {"3", "Kabel 3x1 Schlauch 5 m", "Elektro"},
    {"4", "Kabelbinder 5 Stk", "Elektro"},
    {"5", "rot blau gelb", "Farben"},
    {"6", "alles: Kabel", "Sonstiges"},
    {"7", "blau", "Farben"},
    {"8", "gelb", "Farben"},
};

TEST(SearchJobsTest, AllWordsMustOccur) {
  const SourceFixture source(kCatalog, "Nr,Text");
  // Case is ignored, and record 4 is found through "Kabelbinder", so a word also matches inside a
  // longer word.
  EXPECT_EQ(source.Found("kabel"), (Nrs{"1", "3", "4", "6"}));
  // Record 4 drops out for lack of 3x1, while record 3 holds kabel, 3x1 and 5 in separate places.
  EXPECT_EQ(source.Found("kabel 3x1,5"), (Nrs{"1", "3"}));  // kabel, 3x1 and 5
  // The quotes keep "3x1,5" as one word, which only record 1 contains in one piece.
  EXPECT_EQ(source.Found("\"3x1,5\" kabel"), (Nrs{"1"}));
  // Leading, trailing and repeated blanks add no empty words; only record 3 holds both kabel and
  // schlauch.
  EXPECT_EQ(source.Found("  kabel    schlauch  "), (Nrs{"3"}));
  EXPECT_EQ(source.Found("Elektro"), Nrs{});  // Gruppe is not searched
  EXPECT_FALSE(source.Search("kabel")->AnyWordMode);
  EXPECT_TRUE(source.Search("kabel")->Success);
}

TEST(SearchJobsTest, AnyWordModeListsTheHitsOfOneWordAfterTheOther) {
  const SourceFixture source(kCatalog, "Nr,Text");
  const auto job = source.Search("alles: kabel schlauch");
  EXPECT_TRUE(job->AnyWordMode);
  // kabel's hits, then schlauch's; 3 holds both and comes twice.
  EXPECT_EQ(Column(*job->ResultSet, 0), (Nrs{"1", "3", "4", "6", "2", "3"}));
  // The marker also works at the end of the query and as "alle:". The words are sorted, so kabel's
  // hits come first whatever order they are typed in.
  EXPECT_EQ(source.Found("schlauch kabel alle:"), (Nrs{"1", "3", "4", "6", "2", "3"}));
  // "all:" is the third marker, and the upper-case word still matches lower- and mixed-case text.
  EXPECT_EQ(source.Found("all: SCHLAUCH"), (Nrs{"2", "3"}));
}

TEST(SearchJobsTest, MarkersCountInLowerCaseOnly) {
  const SourceFixture source(kCatalog, "Nr,Text");
  const auto job = source.Search("ALLES: kabel");
  EXPECT_FALSE(job->AnyWordMode);
  EXPECT_EQ(Column(*job->ResultSet, 0), (Nrs{"6"}));  // ALLES: is a word like kabel
}

TEST(SearchJobsTest, AMarkerAloneFindsNothing) {
  const SourceFixture source(kCatalog, "Nr,Text");
  // A marker alone, two markers, or a marker followed by only a comma all leave no word to search
  // for.
  for (const char* query : {"alles:", "alle: all:", "alles: ,"}) {
    const auto job = source.Search(query);
    EXPECT_TRUE(job->AnyWordMode) << query;
    EXPECT_EQ(Column(*job->ResultSet, 0), Nrs{}) << query;
  }
}

// In any-word mode the quoted "rot blau" is split into rot and blau. Traced through the catalog:
// blau hits 5 and 7, gelb hits 5 and 8, rot hits 2 and 5.
TEST(SearchJobsTest, AnyWordModeSplitsQuotedPhrasesAndSortsTheWords) {
  const SourceFixture source(kCatalog, "Nr,Text");
  // blau, then gelb, then rot.
  EXPECT_EQ(source.Found("alles: \"rot blau\" gelb"), (Nrs{"5", "7", "5", "8", "2", "5"}));
}

TEST(SearchJobsTest, AQueryOfSeparatorsFindsNothing) {
  const SourceFixture source(kCatalog, "Nr,Text");
  // Commas alone and an empty quoted pair give no word, so nothing is found.
  EXPECT_EQ(source.Found(",,,"), Nrs{});
  EXPECT_EQ(source.Found("\"\""), Nrs{});
}

TEST(SearchJobsTest, WithoutFindColsTheResultStaysEmpty) {
  const SourceFixture source(kCatalog, "");
  const auto job = source.Search("kabel");
  EXPECT_EQ(job->ResultSet->RecordCount(), 0);
  // An empty FindCols is not a failure: Success stays true with no records.
  EXPECT_TRUE(job->Success);
}

// The folder holds only setup.txt and no main/main.file; the job still succeeds with an empty
// result.
TEST(SearchJobsTest, ASourceWithoutRecordFileFindsNothing) {
  test::ScratchDir dir;
  dir.MakeFolder("leer");
  TCSVSetup setup;
  setup.FindCols = "Text";
  WriteSetup(dir.path() + "leer/", setup);
  TFastDSFindAPI job;
  job.Query = "kabel";
  job.SourceFolder = dir.path() + "leer/";
  job.ResultSet = std::make_unique<TVirtualDataSet>();
  OpenTextDataset(*job.ResultSet, kFields);
  job.Execute();
  EXPECT_EQ(job.ResultSet->RecordCount(), 0);
  EXPECT_TRUE(job.Success);
}

// With 1500 Kabel rows and 1200 Rohr rows: the all-words search stops at 1000. Any-word mode caps
// each word at 1000, so it gives 2000 entries, kabel's k0 to k999 first because the words are
// sorted, then r0 onward.
TEST(SearchJobsTest, AtMost1000RecordsOrPerWordInAnyWordMode) {
  Rows rows;
  for (int i = 0; i < 1500; ++i) rows.push_back({"k" + std::to_string(i), "Kabel", "x"});
  for (int i = 0; i < 1200; ++i) rows.push_back({"r" + std::to_string(i), "Rohr", "x"});
  const SourceFixture source(rows, "Text");
  EXPECT_EQ(source.Found("kabel").size(), 1000u);
  const Nrs any = source.Found("alles: rohr kabel");
  ASSERT_EQ(any.size(), 2000u);
  EXPECT_EQ(any[0], "k0");
  EXPECT_EQ(any[999], "k999");
  EXPECT_EQ(any[1000], "r0");
}

// Ordering ignores case, and the first of equal words is kept ("A" before "a"). The comparison is
// textual, so "10" sorts before "9". A repeated marker is kept once as a word.
TEST(SearchJobsTest, SortedQueryWordsIgnoreCaseAndKeepTheFirstOfEqualWords) {
  struct Case {
    const char* query;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"b A a c", {"A", "b", "c"}},  {"kabel KABEL Kabel", {"kabel"}},
      {"alles: ALLES:", {"alles:"}}, {"\"rot blau\" gelb", {"gelb", "rot blau"}},
      {"10 9 a", {"10", "9", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SortedQueryWords(c.query), c.words) << c.query;
  // The expected result puts "Öl" before "Oma", so the ordering is not plain byte comparison of
  // the Windows-1252 text.
  EXPECT_EQ(SortedQueryWords(Utf8ToAnsi("Oma Öl")),
            (std::vector<std::string>{Utf8ToAnsi("Öl"), "Oma"}));
}

// Only the three exact lower-case spellings with a trailing colon count.
TEST(SearchJobsTest, TheMarkersAreExactlyThree) {
  EXPECT_TRUE(IsAnyWordMarker("alles:"));
  EXPECT_TRUE(IsAnyWordMarker("alle:"));
  EXPECT_TRUE(IsAnyWordMarker("all:"));
  EXPECT_FALSE(IsAnyWordMarker("ALLES:"));
  EXPECT_FALSE(IsAnyWordMarker("alles"));
  EXPECT_FALSE(IsAnyWordMarker("al:"));
}

TEST(SearchJobsTest, ACategoryLoadReadsTheNodesFile) {
  const SourceFixture source(kCatalog, "Nr,Text");
  TDSSimpleAPI job;
  // For a category load, SourceFolder carries the path of the category file itself rather than a
  // folder.
  job.SourceFolder = source.Folder() + "files/Elektro.file";  // the node's query
  job.CategoryFolder = source.Folder() + "files/";
  job.ResultSet = std::make_unique<TVirtualDataSet>();
  OpenTextDataset(*job.ResultSet, kFields);
  // The "alt" row is missing from the expected result, so the load replaces whatever the result
  // set held.
  AppendRows(*job.ResultSet, {{"alt", "", ""}});
  job.Execute();
  EXPECT_EQ(Column(*job.ResultSet, 0), (Nrs{"1", "3", "4"}));
  EXPECT_TRUE(job.Success);
}

}  // namespace
}  // namespace av
