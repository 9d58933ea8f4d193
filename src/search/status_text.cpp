/*
 * Builds the status and info-bar texts of a view load from plain values. ElapsedText and
 * ViewStopwatch round to four decimals before formatting; the other functions join fixed markup
 * with the caller's text.
 */
#include "search/status_text.h"

#include <cmath>

#include "common/number_format.h"

namespace av {
namespace {

constexpr std::size_t kInfoQueryLength = 50;
constexpr std::string_view kBar = "<font color=\"clblue\"> | </font>";

}  // namespace

std::string ElapsedText(double seconds) {
  const double rounded = std::round(seconds * 10000.0) / 10000.0;
  // Rounding happens before the test: 0.00999 s becomes 0.01 and is shown, while 0.009 s gives
  // empty text.
  if (rounded < 0.01) return "";
  return FormatFloat("#0.00, Sek", rounded);
}

void ViewStopwatch::Restart() {
  start_ = std::chrono::steady_clock::now();
  started_ = true;
}

double ViewStopwatch::Seconds() const {
  // An unstarted stopwatch gives 0, which ElapsedText turns into empty text.
  if (!started_) return 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return std::round(seconds * 10000.0) / 10000.0;
}

std::string SearchInfoText(std::string_view query) {
  std::string text = "Sie suchen nach: <b>";
  // The <b> opened here is left open; the searching and loading texts begin with </b>.
  if (query.size() > kInfoQueryLength) {
    text.append(query.substr(0, kInfoQueryLength));
    text += "..";
  } else {
    text.append(query);
  }
  return text;
}

std::string SearchingStatusText(std::string_view box_text) {
  return "</b>Suchen nach <b>" + std::string(box_text) + "..";
}

std::string LoadingStatusText(std::string_view node_caption) {
  return "</b>Laden <b>" + std::string(node_caption) + "..";
}

std::string SourceLabelText(std::string_view source_name) {
  return "Quelle: <b>" + std::string(source_name);
}

std::string ViewLoadedStatusText(std::int64_t record_count, std::string_view source_label,
                                 std::string_view elapsed_text, std::int64_t category_count) {
  std::string text = "<b>";
  // The format "0," groups thousands, so 12345 records show as "12.345" with the default
  // separator.
  text += FormatFloat("0,", static_cast<double>(record_count));
  text += "</b> Objekte gefunden ";
  text += kBar;
  text += ' ';
  text += source_label;
  text += " </b>";
  text += kBar;
  text += ' ';
  text += elapsed_text;
  text += kBar;
  text += FormatFloat("<b>#0, </b>Kategorien", static_cast<double>(category_count));
  return text;
}

std::string AppendSortTime(std::string status, std::string_view sort_elapsed_text) {
  // An empty sort time leaves the status unchanged, so no dangling separator appears.
  if (!sort_elapsed_text.empty()) {
    status += " | Sortieren: ";
    status += sort_elapsed_text;
  }
  return status;
}

}  // namespace av
