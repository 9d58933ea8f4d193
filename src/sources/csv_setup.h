// A source's setup: which columns of the imported file hold the article
// number, the texts, the price and the unit, which column gives the category,
// where the search looks and what the grid emphasises. It lives in the file
// "setup.txt" in the source folder as "Key=Value" lines. Also the reading of
// a supplier file's column names, which the field assignment offers.
//
// Stateless free functions; callable from any thread (the import job reads the
// setup on its worker).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace av {

inline constexpr std::string_view kSetupFileName = "setup.txt";

struct TCSVSetup {
  std::string CategoryColName;
  // Zero-based column of the category; -1: no category column.
  std::int32_t CategoryCol = -1;
  // Take one word of the category value as the category.
  bool CategoryFromFirstWord = false;
  // Comma lists of columns: searched, drawn bold, non-zero numbers emphasised.
  std::string FindCols;
  std::string HighlightBold;
  std::string HighlightNotZero;
  // The columns handed on to the article transfer and the basket, in this
  // order: Description1, DescriptionLong, PartNumber, Price, PartUnit.
  std::string Description1;
  std::string DescriptionLong;
  std::string PartNumber;
  std::string Price;
  // Prices are multiplied by it when sent; 0 when missing or unreadable.
  double PriceFactor = 0;
  std::string PartUnit;
  // Full path of the file the source was imported from.
  std::string OrgFileName;
};

// Reads source_folder + "setup.txt" (source_folder with its trailing "/").
// Creates the folder when it is missing. Keys are found ignoring case; a
// missing file or key gives the defaults above. Throws the last error when the
// file stays unreadable through all retries.
TCSVSetup ReadSetup(const std::string& source_folder);

// Replaces source_folder + "setup.txt" with the setup's keys in their fixed
// order, each only when its value is not empty. Column lists and names are
// trimmed and their CR LF pairs become "," (a multi-line selection is a comma
// list); the price factor is written with the program's decimal separator.
// Keys the file held before and this record lacks are gone afterwards.
// Throws the last error when the file stays unwritable through all retries.
void WriteSetup(const std::string& source_folder, const TCSVSetup& setup);

// The column names of a supplier file as the import will name its fields:
// the first line within the file's first 5000 bytes, without a UTF-8 byte
// order mark, decoded from UTF-8 when it is valid UTF-8, cut by the import's
// separator; empty cells left out, and a name equal (ignoring case) to an
// earlier one gets "[n]" appended, n counting the repeats of that earlier
// name. Never throws: an unreadable file gives the names found so far.
std::vector<std::string> ReadColumnNames(const std::string& file);

}  // namespace av
