// The texts the main window shows around a view load: the search info bar,
// the status label while a view loads and once it has arrived, and the
// elapsed times in them. The texts carry the label's markup (<b>, <font>).
// Numbers use the program's number format (thousands separator "." by
// default).
//
// Pure functions and a plain stopwatch; callable from any thread (the window
// calls them on the main thread).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace av {

// Seconds rounded to four decimals, formatted "#0.00, Sek" ("1,25 Sek");
// empty below 0.01 seconds.
std::string ElapsedText(double seconds);

// Measures a view load. Reads as 0 seconds until restarted.
class ViewStopwatch {
 public:
  void Restart();
  // Seconds since Restart, rounded to four decimals.
  double Seconds() const;
  std::string Text() const { return ElapsedText(Seconds()); }

 private:
  std::chrono::steady_clock::time_point start_{};
  bool started_ = false;
};

// The info bar of a running search: "Sie suchen nach: <b>" and the query,
// cut to its first 50 characters followed by ".." when longer.
std::string SearchInfoText(std::string_view query);
// The status label while a search runs: the box text as typed (untrimmed).
std::string SearchingStatusText(std::string_view box_text);
// The status label while a category loads.
std::string LoadingStatusText(std::string_view node_caption);
// "Quelle: <b>" + the source's name.
std::string SourceLabelText(std::string_view source_name);

// The status label once a view has arrived: its record count, the source
// label, the elapsed time text (may be empty) and the number of nodes in
// the category tree.
std::string ViewLoadedStatusText(std::int64_t record_count, std::string_view source_label,
                                 std::string_view elapsed_text, std::int64_t category_count);
// Appends " | Sortieren: " and the sort's elapsed time text when that text
// is not empty.
std::string AppendSortTime(std::string status, std::string_view sort_elapsed_text);

}  // namespace av
