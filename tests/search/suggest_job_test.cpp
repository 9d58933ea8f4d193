/*
 * Tests SuggestWordCollector and the suggest index job. The collector breaks field values into
 * distinct pieces of three or more characters, matching CommaTextSplit. SuggestJobTest builds a
 * request with one source, a search-history box and a job runner fed through a QueueDispatcher.
 * RunJob starts the job as the window does and serves the dispatcher until the completion handler
 * has run. The cases check that the words reach the store and its history file before the handler,
 * only on the main thread, and how failing or empty sources end the job.
 */
#include "search/suggest_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "platform/env.h"
#include "search/search_history.h"
#include "sources/csv_request.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// Windows-1252 text from the UTF-8 of this source file.
std::string A(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

using Words = std::vector<std::string>;

// The collector's output order is not fixed, so results are sorted before comparing.
std::vector<std::string> Sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

TEST(SuggestWordCollectorTest, KeepsDistinctPiecesOfThreeOrMoreCharacters) {
  struct Case {
    std::vector<std::string> values;
    Words expected;  // in byte order
  };
  // "ab" and "a,bb" yield pieces under three characters and drop out. ";" does not split, and an
  // empty quoted pair gives nothing. Case variants stay distinct, while exact repeats are kept
  // once.
  const Case cases[] = {
      // Comma-text splitting: commas and blanks cut, quotes hold a piece.
      {{"Kabel 3x1,5 mm, Kabel NYM"}, {"3x1", "Kabel", "NYM"}},
      {{A("Dübel \"Ö-Öse groß\" kabel")}, {A("Dübel"), "kabel", A("Ö-Öse groß")}},
      {{"ab,cd;efg  hij"}, {"cd;efg", "hij"}},
      {{"Rohr", "rohr", "Rohr", "ROHR"}, {"ROHR", "Rohr", "rohr"}},
      {{"", "  ", "a,bb", "\"\""}, {}},
  };
  for (const Case& c : cases) {
    SuggestWordCollector collector;
    for (const std::string& value : c.values) collector.Add(value);
    EXPECT_EQ(collector.Size(), c.expected.size());
    EXPECT_EQ(Sorted(collector.TakeWords()), c.expected);
    EXPECT_EQ(collector.Size(), 0u);
  }
}

TEST(SuggestWordCollectorTest, AgreesWithCommaTextSplitting) {
  // Blanks, control bytes, commas, quotes and NUL, between letters.
  const std::string alphabet("ab A\xE4,,\"\t\x01\0", 12);
  // A fixed seed makes every round reproducible.
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  // A blank or comma can only survive inside a quoted piece. Demanding more than 50 of these words
  // makes sure the random input really exercises quoting.
  int quoted = 0;  // words only a quoted piece can give
  for (int round = 0; round < 200; ++round) {
    SuggestWordCollector collector;
    std::set<std::string> expected;
    for (int value = 0; value < 20; ++value) {
      std::string text(length(random), ' ');
      for (char& c : text) c = alphabet[letter(random)];
      collector.Add(text);
      for (const std::string& piece : CommaTextSplit(text)) {
        if (piece.size() >= 3) expected.insert(piece);
      }
    }
    const Words words = Sorted(collector.TakeWords());
    ASSERT_EQ(words, Words(expected.begin(), expected.end())) << "round " << round;
    for (const std::string& word : words) {
      if (word.find_first_of(" ,") != std::string::npos) ++quoted;
    }
  }
  EXPECT_GT(quoted, 50);
}

TEST(SuggestWordCollectorTest, GrowsPastItsFirstTable) {
  SuggestWordCollector collector;
  // Each value holds its word twice, so only one copy counts. w0 to w9 are two characters and are
  // dropped, leaving 5000 - 10 = 4990.
  for (int i = 0; i < 5000; ++i) collector.Add("w" + std::to_string(i) + " w" + std::to_string(i));
  EXPECT_EQ(collector.Size(), 4990u);  // w0 to w9 are too short
  const Words words = collector.TakeWords();
  EXPECT_EQ(words.size(), 4990u);
  EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 4990u);
}

// An Env that notes which threads read and wrote the history files.
class HistoryThreadsEnv : public platform::EnvWrapper {
 public:
  // Every call is forwarded to the native Env; only paths containing "SuggestFind" record the
  // calling thread.
  HistoryThreadsEnv() : EnvWrapper(platform::Env::Native()) {}

  std::string ReadFile(const std::string& path) override {
    Note(path);
    return EnvWrapper::ReadFile(path);
  }
  std::unique_ptr<platform::WritableFile> NewWritableFile(const std::string& path) override {
    Note(path);
    // The write count covers every file opened for writing, not only history files.
    ++writes_;
    return EnvWrapper::NewWritableFile(path);
  }

  std::vector<std::thread::id> Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  int Writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }

 private:
  void Note(const std::string& path) {
    if (path.find("SuggestFind") == std::string::npos) return;
    std::lock_guard lock(mutex_);
    threads_.push_back(std::this_thread::get_id());
  }

  std::mutex mutex_;
  std::vector<std::thread::id> threads_;
  int writes_ = 0;
};

constexpr const char* kName = "470CC269-107B-7F49-3AB7-48D641EC53DB";

class SuggestJobTest : public ::testing::Test {
 protected:
  // Member order matters here. request_ needs dir_'s path and jobs_ needs dispatcher_, both
  // declared before them. The request is given the runner, gets one source and selects it, and its
  // folder becomes folder_. History files go under Suggest/ with kName as their name.
  SuggestJobTest() : request_(dir_.path() + "Root/"), jobs_(dispatcher_) {
    request_.SetJobs(&jobs_);
    request_.AddSource("Quelle");
    request_.SetCurrentSource("Quelle");
    folder_ = request_.SourceFolder();
    ForceFolder(folder_ + "main/");
    group_.SetHistoryFolder(folder_ + "Suggest/");
    group_.SetHistoryName(kName);
    box_.SelectHistory(1);
  }
  ~SuggestJobTest() override {
    // Shutdown is given a step that serves one queued main-thread task, so completions still
    // waiting on the dispatcher can be processed while the runner stops.
    jobs_.Shutdown([this] { dispatcher_.ProcessOne(); });
  }

  // csv.struct, main.file and setup.txt of a source with the fields Nr,
  // Text, Gruppe and Info.
  void WriteSource(const std::string& find_cols) {
    // grid_ provides the structure written to csv.struct, and the same four fields are used for
    // main.file.
    test::OpenTextDataset(grid_, {"Nr", "Text", "Gruppe", "Info"});
    MemoryStream structure;
    grid_.SaveStructure(structure);
    dir_.WriteFile(folder_ + "csv.struct", structure.Bytes());
    TVirtualDataSet records;
    test::OpenTextDataset(records, {"Nr", "Text", "Gruppe", "Info"});
    // The fourth row repeats "A-100" so duplicates across records can be checked. The third row's
    // Text holds only short or unsplit pieces, and Gruppe and Info carry words that must not
    // appear.
    test::AppendRows(records,
                     {
                         {"A-100", "Kabel 3x1,5 mm, Kabel NYM", A("Elektrozubehör"), "Zusatzwort"},
                         {"B7", A("Dübel \"Ö-Öse groß\" kabel"), "Befestigung", ""},
                         {"", "ab,cd;efg  hij", "", ""},
                         {"A-100", "", "", ""},
                     });
    TBinaryStreamFormat format;
    records.SaveToFile(folder_ + "main/main.file", format);
    // setup.txt is written by hand as a single FindCols line ending in CR LF.
    dir_.WriteFile(folder_ + "setup.txt", "FindCols=" + find_cols + "\r\n");
  }

  std::string HistoryFile() const {
    return folder_ + "Suggest/SuggestFind/" + std::string(kName) + ".SFH1.TXT";
  }

  // Starts the job as the window does after an import and serves the main
  // thread until its completion ran.
  void RunJob(bool clear_first = true) {
    // The box is cleared first, which the thread test counts as one of the file writes.
    if (clear_first) box_.ClearHistory();
    bool done = false;
    // The handler records everything at the moment it runs (thread, name, tag, success, error,
    // store contents, result count), so tests can tell what was already done before it.
    StartSuggestIndexJob(request_, grid_, box_, [&](TCustomDataObj& job, const std::string& name) {
      done = true;
      done_thread_ = std::this_thread::get_id();
      job_name_ = name;
      auto& suggest = dynamic_cast<TFastDSSuggestAPI&>(job);
      success_ = suggest.Success;
      error_text_ = suggest.ErrorText;
      job_tag_ = suggest.JobTag;
      store_at_done_ = box_.Store().ToVector();
      // -1 means the job had no result set; the initial -2 means the handler never ran.
      result_records_ = suggest.ResultSet ? suggest.ResultSet->RecordCount() : -1;
    });
    // The handler runs from this loop, so it runs on the test's own thread.
    dispatcher_.ProcessUntil([&] { return done; });
  }

  test::ScratchDir dir_;
  QueueDispatcher dispatcher_;
  TCSVRequest request_;
  TAPIAccess jobs_;
  std::string folder_;
  SearchHistoryGroup group_;
  SearchHistory box_{group_};
  TVirtualDataSet grid_;

  std::thread::id done_thread_;
  std::string job_name_;
  std::string job_tag_;
  bool success_ = false;
  std::string error_text_;
  Words store_at_done_;
  int result_records_ = -2;
};

// The distinct pieces of three or more characters of Nr and Text.
Words SourceWords() {
  // The words are listed in byte order: digits, then upper case, then lower case, then
  // Windows-1252 letters above 0x7F. "A-100" comes from Nr and appears once; nothing from Gruppe
  // or Info is included.
  return {"3x1", "A-100", A("Dübel"), "Kabel", "NYM", "cd;efg", "hij", "kabel", A("Ö-Öse groß")};
}

TEST_F(SuggestJobTest, FillsTheStoreWithTheWordsOfTheSearchColumns) {
  // The column names may be given quoted.
  WriteSource("\"Nr\",\"Text\"");
  HistoryThreadsEnv env;
  platform::ScopedEnv use(env);
  RunJob();
  EXPECT_TRUE(success_);
  EXPECT_EQ(error_text_, "");
  EXPECT_EQ(job_name_, "TFastDSSuggestAPI");
  EXPECT_EQ(job_tag_, "TFastDSSuggestAPI");
  // The job has a result set but leaves it without records; the words go to the store instead.
  EXPECT_EQ(result_records_, 0);
  EXPECT_EQ(box_.Store().ToVector(), SourceWords());
  // The words were merged before the caller's handler ran.
  EXPECT_EQ(store_at_done_, SourceWords());
  std::string expected_file;
  for (const std::string& word : SourceWords()) expected_file += word + "\r\n";
  // The history file holds each word followed by CR LF, in the store's order.
  EXPECT_EQ(dir_.ReadFile(HistoryFile()), expected_file);
  EXPECT_EQ(jobs_.PendingJobs(), 0);
}

TEST_F(SuggestJobTest, TheStoreAndItsFileAreTouchedOnTheMainThreadOnly) {
  WriteSource("\"Nr\",\"Text\"");
  HistoryThreadsEnv env;
  platform::ScopedEnv use(env);
  RunJob();
  ASSERT_TRUE(success_);
  EXPECT_EQ(done_thread_, std::this_thread::get_id());
  const std::vector<std::thread::id> threads = env.Threads();
  EXPECT_GE(env.Writes(), 2);  // the cleared file, then the merged one
  for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SuggestJobTest, WithoutClearingItMergesIntoTheHistory) {
  WriteSource("Text");
  // The existing entry "Zzz gesucht" is kept and merged by byte order, landing between "NYM" and
  // "cd;efg".
  box_.AddHistoryWords(1, false, {"Zzz gesucht"});
  RunJob(false);
  Words expected = {"3x1",    A("Dübel"), "Kabel", "NYM",          "Zzz gesucht",
                    "cd;efg", "hij",      "kabel", A("Ö-Öse groß")};
  EXPECT_EQ(box_.Store().ToVector(), expected);
}

TEST_F(SuggestJobTest, WithoutSearchColumnsItStopsQuietly) {
  // Without searched columns the job reports failure but gives no error text. The store and the
  // history file stay empty after the clear.
  WriteSource("");
  RunJob();
  EXPECT_FALSE(success_);
  EXPECT_EQ(error_text_, "");
  EXPECT_TRUE(box_.Store().Empty());
  EXPECT_EQ(dir_.ReadFile(HistoryFile()), "");
}

TEST_F(SuggestJobTest, ADamagedRecordFileEndsTheJobWithoutWords) {
  WriteSource("Text");
  const std::string bytes = dir_.ReadFile(folder_ + "main/main.file");
  // Cutting off the last 20 bytes leaves main.file unreadable, which must surface as an error
  // text.
  dir_.WriteFile(folder_ + "main/main.file", bytes.substr(0, bytes.size() - 20));
  RunJob();
  EXPECT_FALSE(success_);
  EXPECT_NE(error_text_, "");
  EXPECT_TRUE(box_.Store().Empty());
  EXPECT_EQ(dir_.ReadFile(HistoryFile()), "");
}

TEST_F(SuggestJobTest, ASourceWithoutRecordFileGivesNoWords) {
  WriteSource("Text");
  // The assertion confirms the file existed before deleting it. A missing record file then counts
  // as success with no words.
  ASSERT_TRUE(platform::Env::Current().FileExists(folder_ + "main/main.file"));
  platform::Env::Current().DeleteFile(folder_ + "main/main.file");
  RunJob();
  EXPECT_TRUE(success_);
  EXPECT_TRUE(box_.Store().Empty());
}

TEST_F(SuggestJobTest, ExecuteWithoutResultSetTakesTheSourceStructure) {
  WriteSource("Text");
  // Run directly, with no result set and no box, the job builds its own result set with the
  // source's four fields and leaves the words in Words.
  TFastDSSuggestAPI job;
  job.SourceFolder = folder_;
  job.Execute();
  EXPECT_TRUE(job.Success);
  EXPECT_EQ(Sorted(job.Words),
            (Words{"3x1", A("Dübel"), "Kabel", "NYM", "cd;efg", "hij", "kabel", A("Ö-Öse groß")}));
  ASSERT_TRUE(job.ResultSet);
  EXPECT_EQ(job.ResultSet->FieldCount(), 4);
  job.MergeWords();  // without a box: nothing to do
}

TEST_F(SuggestJobTest, StartingNeedsAJobRunner) {
  WriteSource("Text");
  request_.SetJobs(nullptr);
  // Starting the job when the request has no job runner throws rather than running the job on the
  // spot.
  EXPECT_THROW(StartSuggestIndexJob(request_, grid_, box_, {}), Exception);
}

}  // namespace
}  // namespace av
