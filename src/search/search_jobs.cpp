/*
 * Runs the main window's two view jobs on a worker thread. Each Execute resolves the job's
 * ResultSet, keeps its views disabled for the whole fill through a scoped guard, loads records,
 * moves to the first record and sets Success. The find job reads the source's setup and scans the
 * record store with a fast filter scanner capped at kSearchMaxResults. In any-word mode it instead
 * runs one scan per word into a scratch dataset and appends each scan's records to the result.
 */
#include "search/search_jobs.h"

#include <algorithm>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_naming.h"
#include "engine/fast_filter_format.h"
#include "engine/mapped_file_stream.h"
#include "engine/scan_lists.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_setup.h"

namespace av {
namespace {

constexpr std::string_view kMainFile = "main/main.file";

// Throws instead of handing back null, so a job submitted without a result set fails before any
// file is opened.
TVirtualDataSet& ResultOf(TDSCustomAPI& job) {
  if (!job.ResultSet) throw Exception("Die Ansicht hat keine Ergebnismenge");
  return *job.ResultSet;
}

// Keeps the result's views quiet while it is filled, whatever happens.
class ViewsDisabled {
 public:
  // The destructor enables the views again even when loading throws.
  explicit ViewsDisabled(TVirtualDataSet& dataset) : dataset_(dataset) { dataset_.DisableViews(); }
  ~ViewsDisabled() { dataset_.EnableViews(); }
  ViewsDisabled(const ViewsDisabled&) = delete;
  ViewsDisabled& operator=(const ViewsDisabled&) = delete;

 private:
  TVirtualDataSet& dataset_;
};

}  // namespace

bool IsAnyWordMarker(std::string_view word) {
  return std::find(kAnyWordMarkers.begin(), kAnyWordMarkers.end(), word) != kAnyWordMarkers.end();
}

// Words stay sorted as they arrive. The ignoring-case check at the insertion point drops a later
// "Foo" after "foo", so the first spelling wins.
std::vector<std::string> SortedQueryWords(std::string_view query) {
  std::vector<std::string> words;
  for (std::string& word : CommaTextSplit(query)) {
    // A sorted list that ignores duplicates keeps the word added first.
    const auto at = std::lower_bound(
        words.begin(), words.end(), word,
        [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    if (at != words.end() && AnsiCompareText(*at, word) == 0) continue;
    words.insert(at, std::move(word));
  }
  return words;
}

void TFastDSFindAPI::Execute() {
  TVirtualDataSet& result = ResultOf(*this);
  TFastFilterBinaryStreamFormat scanner;
  TMappedFileStream stream(SourceFolder + std::string(kMainFile));
  ViewsDisabled quiet(result);
  const std::string query = ReduceSpaceRuns(Query);
  const TCSVSetup setup = ReadSetup(SourceFolder);
  // Without search columns the result is neither cleared nor loaded, yet Success is still set.
  if (!setup.FindCols.empty()) {
    scanner.SetMaxResults(kSearchMaxResults);
    scanner.SetQuery(query);
    scanner.SetSearchColumns(setup.FindCols);
    result.ClearRecords();
    const std::vector<std::string> words = SortedQueryWords(query);
    AnyWordMode = std::any_of(words.begin(), words.end(),
                              [](const std::string& word) { return IsAnyWordMarker(word); });
    if (AnyWordMode) {
      // Without quotes: a quoted phrase falls apart into its words here.
      std::string rebuilt;
      for (const std::string& word : words) {
        if (IsAnyWordMarker(word)) continue;
        if (!rebuilt.empty()) rebuilt += ' ';
        rebuilt += word;
      }
      TVirtualDataSet scratch;
      scratch.SetStructureFrom(result);
      scratch.Open();
      for (const std::string& word : SortedQueryWords(rebuilt)) {
        scanner.SetQuery(word);
        // Cleared for each word, so each append carries only that word's hits. A record matching
        // two words is appended twice.
        scratch.ClearRecords();
        scratch.LoadFromStream(stream, scanner);
        if (!scratch.IsEmpty()) result.AppendAllFrom(scratch);
      }
    } else {
      result.LoadFromStream(stream, scanner);
    }
    result.First();
  }
  Success = true;
}

void TDSSimpleAPI::Execute() {
  TVirtualDataSet& result = ResultOf(*this);
  TBinaryStreamFormat reader;
  ViewsDisabled quiet(result);
  // Cleared first, so records of an earlier view never mix with the category's.
  result.ClearRecords();
  result.LoadFromFile(EncodeCategoryFileName(CategoryFolder, SourceFolder), reader);
  result.First();
  Success = true;
}

}  // namespace av
