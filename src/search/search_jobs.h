// The view jobs of the main window: TFastDSFindAPI searches the words of a
// query in a source's whole record store ("main/main.file"), TDSSimpleAPI
// loads one category file. Both fill the ResultSet their submitter created
// (StartViewJob, view_jobs.h) and never free it: the OnDone handler takes it.
//
// The query language: words separated by blanks or commas, a double-quoted
// part is one word; every word must occur in a search column (ignoring
// case); at most 1000 records. An any-word marker ("alles:", "alle:",
// "all:", lower case only) searches each word by itself instead and lists
// the hits of one word after the other, up to 1000 per word.
//
// Execute runs on a worker thread of the job runner and touches only the
// job's own objects; the free functions are pure and callable from any
// thread.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/custom_data_obj.h"

namespace av {

// A search's view and job name is this prefix and a UniqueNumber.
inline constexpr std::string_view kFindViewPrefix = "@Find_";
inline constexpr int kSearchMaxResults = 1000;
// In this order.
inline constexpr std::array<std::string_view, 3> kAnyWordMarkers = {"alles:", "alle:", "all:"};

// Exactly one of the markers (case matters: "ALLES:" is a word).
bool IsAnyWordMarker(std::string_view word);

// The words of a query as the search job lists them: cut by comma-text
// splitting, sorted by AnsiCompareText, and of words equal ignoring case
// only the first one kept.
std::vector<std::string> SortedQueryWords(std::string_view query);

class TFastDSFindAPI : public TDSCustomAPI {
 public:
  // Searches SourceFolder + "main/main.file" with the search columns of the
  // source's setup ("FindCols"; none: the result stays empty). Success is
  // true when it ran to its end.
  void Execute() override;

  // The query as the user typed it (trimmed), Windows-1252.
  std::string Query;
  // Set by Execute when the query holds an any-word marker.
  bool AnyWordMode = false;
};

class TDSSimpleAPI : public TDSCustomAPI {
 public:
  // Loads EncodeCategoryFileName(CategoryFolder, SourceFolder): a category
  // load carries the category node's query, the category file's path, in
  // SourceFolder. A missing file gives an empty result.
  void Execute() override;
};

}  // namespace av
