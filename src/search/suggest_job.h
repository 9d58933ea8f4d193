// TFastDSSuggestAPI: the suggestion index job. After an import it gathers
// every distinct word of three or more characters from the source's search
// columns (the setup's "FindCols") in "main/main.file", so that the search
// box can propose them.
//
// Threads: StartSuggestIndexJob and MergeWords run on the main thread,
// Execute on a worker. The worker only collects words; the search box's
// store is the main thread's, so the words reach it in the job's completion,
// where StartSuggestIndexJob's handler merges them before the caller's
// handler runs. Nothing of the box is touched while the worker runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/string_list_ex.h"
#include "jobs/custom_data_obj.h"

namespace av {

class SearchHistory;
class TCSVRequest;
class TVirtualDataSet;

// Collects the distinct words of text values: each value is cut by
// comma-text splitting, and every piece of three characters or more is kept
// once (case-sensitive). One thread at a time.
//
// A long text gives dozens of pieces and a catalog millions of texts, so the
// pieces of a value without quotes are taken in place (runs of bytes above
// blank other than ","; this is what comma-text splitting gives for them)
// and looked up in an open-addressing table whose words live in an arena;
// only a value with a quoted piece goes through TStringListEx.
class SuggestWordCollector {
 public:
  static constexpr std::size_t kMinWordLength = 3;

  SuggestWordCollector();
  ~SuggestWordCollector();
  SuggestWordCollector(const SuggestWordCollector&) = delete;
  SuggestWordCollector& operator=(const SuggestWordCollector&) = delete;

  void Add(std::string_view text);
  std::size_t Size() const { return count_; }
  // The words collected, in no particular order; the collector is empty
  // afterwards.
  std::vector<std::string> TakeWords();

 private:
  struct Slot {
    std::uint64_t hash = 0;
    const char* data = nullptr;  // nullptr: a free slot
    std::size_t size = 0;
  };

  // A word of kMinWordLength or more bytes, with its hash.
  void AddPiece(std::string_view piece, std::uint64_t hash);
  void Grow();
  const char* Keep(std::string_view piece);
  void Reset();

  std::vector<Slot> slots_;  // a power of two, at most half full
  std::size_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the words' bytes
  char* next_ = nullptr;
  std::size_t left_ = 0;
  TStringListEx pieces_;  // for values with quotes
};

class TFastDSSuggestAPI : public TDSCustomAPI {
 public:
  // The job name it is submitted with.
  static constexpr const char* kJobName = "TFastDSSuggestAPI";

  explicit TFastDSSuggestAPI(SearchHistory* box = nullptr);
  ~TFastDSSuggestAPI() override;

  // Reads the setup in SourceFolder; with search columns, scans
  // SourceFolder + "main/main.file" into ResultSet (which gets the
  // structure of SourceFolder + "csv.struct" when the submitter left it
  // out; no record is added) and leaves the distinct words in Words with
  // Success set. Without search columns it stops: no words, Success false,
  // no error. A damaged record file throws, and the job machinery makes
  // that the outcome; the words are then dropped.
  void Execute() override;

  // On the main thread, after a successful Execute: hands Words to the box
  // as one bulk (BeginBulkAdd, AddHistoryWords with the box's history
  // number, EndBulkAdd), which reads the history file, merges, writes it
  // and makes the other boxes read it again. Does nothing without a box or
  // without Success. Failures are swallowed: the index is a convenience.
  void MergeWords();

  // The search box to fill; it must outlive the job (the window does not
  // close while jobs are pending).
  SearchHistory* Box = nullptr;
  // The distinct words found, handed over in the completion.
  std::vector<std::string> Words;
};

// Creates a TFastDSSuggestAPI for the request's current source (its folder,
// a result dataset with template_dataset's structure, the box) and submits
// it with RunJob on the request's job runner under the job name
// "TFastDSSuggestAPI". Its completion first merges the words into the box
// (MergeWords), then calls handler (when given) with the job. The caller
// runs ClearHistory of the box before, so that the store then holds exactly
// the data's words. Throws Exception when the request has no job runner.
void StartSuggestIndexJob(TCSVRequest& request, const TVirtualDataSet& template_dataset,
                          SearchHistory& box, TCustomDataObj::DoneHandler handler);

}  // namespace av
