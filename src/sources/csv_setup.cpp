/*
 * Reads and writes a source's setup as Key=Value lines in "setup.txt", and reads the column names
 * from a supplier file's header. ReadSetup and WriteSetup share the key constants below, so
 * renaming one constant changes both the file written and the file read. WriteSetup joins
 * multi-line column selections with commas before storing them, and ReadSetup gives them back as
 * stored. ReadColumnNames maps the file, looks only at the first line within its first bytes, and
 * cuts it with the import's separator detection and quoting.
 */
#include "sources/csv_setup.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "common/code_page.h"
#include "common/file_routines.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/csv_detect.h"
#include "engine/string_list_ex.h"
#include "engine/text_lines.h"
#include "platform/env.h"

namespace av {

namespace {

// The keys of "setup.txt"; note the spelling "HighLigth", which existing
// setup files carry.
constexpr std::string_view kFindCols = "FindCols";
// Renaming these keys would leave existing setup files without their highlight columns, since
// ReadSetup would no longer find the old spelling.
constexpr std::string_view kHighlightBold = "HighLigth-Bold";
constexpr std::string_view kHighlightNotZero = "HighLigth-not_equal-to-0";
constexpr std::string_view kDescription1 = "Description1";
constexpr std::string_view kDescriptionLong = "DescriptionLong";
constexpr std::string_view kPartNumber = "PartNumber";
constexpr std::string_view kPriceFactor = "PriceFactor";
constexpr std::string_view kCategoryColName = "CategoryColName";
constexpr std::string_view kCategoryCol = "CategoryCol";
constexpr std::string_view kCategoryFromFirstWord = "CategoryFromFirstWord";
constexpr std::string_view kPrice = "Price";
constexpr std::string_view kPartUnit = "PartUnit";
constexpr std::string_view kOrgFileName = "OrgFileName";

// Only this many bytes of a supplier file are looked at for its header.
constexpr std::size_t kHeaderBytes = 5000;

std::string SetupFile(const std::string& source_folder) {
  return IncludeTrailingSlash(source_folder) + std::string(kSetupFileName);
}

// Column lists come from a multi-line selection; stored, they are one line.
std::string ColumnValue(std::string_view value) {
  // Only CR LF pairs become commas; a lone CR or LF stays in the value. For example, "A\r\nB"
  // gives "A,B", with the ++i skipping the LF of the pair.
  const std::string trimmed = Trim(value);
  std::string result;
  result.reserve(trimmed.size());
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (trimmed[i] == '\r' && i + 1 < trimmed.size() && trimmed[i + 1] == '\n') {
      result.push_back(',');
      ++i;
    } else {
      result.push_back(trimmed[i]);
    }
  }
  return result;
}

// Factors were written with either separator over time; "." always means
// the decimal point.
double ReadPriceFactor(std::string value) {
  // Each '.' becomes the current decimal separator before parsing, so a factor written with '.'
  // reads on any number format.
  std::replace(value.begin(), value.end(), '.', CurrentNumberFormat().decimal_separator);
  double factor = 0;
  // A missing key gives an empty value, which fails to parse and yields 0, the same as any
  // unreadable text.
  return TryTextToFloat(value, factor) ? factor : 0;
}

}  // namespace

TCSVSetup ReadSetup(const std::string& source_folder) {
  ForceFolder(source_folder);
  StringList lines;
  LoadListRetrying(lines, SetupFile(source_folder));
  TStringListEx list;
  // The lines go into a TStringListEx so that Values can look keys up by name. A key that is not
  // there gives an empty string, which leaves the string fields at their defaults.
  list.Assign(lines);

  TCSVSetup setup;
  setup.FindCols = list.Values(kFindCols);
  setup.HighlightBold = list.Values(kHighlightBold);
  setup.HighlightNotZero = list.Values(kHighlightNotZero);
  setup.Description1 = list.Values(kDescription1);
  setup.DescriptionLong = list.Values(kDescriptionLong);
  setup.PartNumber = list.Values(kPartNumber);
  setup.PriceFactor = ReadPriceFactor(list.Values(kPriceFactor));
  setup.CategoryColName = list.Values(kCategoryColName);
  // An empty or non-numeric CategoryCol falls back to -1, meaning no category column.
  setup.CategoryCol = IniFile::ReadIntegerValue(list.Values(kCategoryCol), -1);
  // Only the exact text "1" turns the flag on; any other value leaves it off.
  setup.CategoryFromFirstWord = list.Values(kCategoryFromFirstWord) == "1";
  setup.Price = list.Values(kPrice);
  setup.PartUnit = list.Values(kPartUnit);
  setup.OrgFileName = list.Values(kOrgFileName);
  return setup;
}

void WriteSetup(const std::string& source_folder, const TCSVSetup& setup) {
  StringList lines;
  auto add = [&lines](std::string_view key, const std::string& value) {
    if (!value.empty()) lines.push_back(std::string(key) + "=" + value);
  };
  add(kFindCols, ColumnValue(setup.FindCols));
  add(kHighlightBold, ColumnValue(setup.HighlightBold));
  add(kHighlightNotZero, ColumnValue(setup.HighlightNotZero));
  add(kDescription1, ColumnValue(setup.Description1));
  add(kDescriptionLong, ColumnValue(setup.DescriptionLong));
  add(kPartNumber, ColumnValue(setup.PartNumber));
  // The price factor, category column and flag always have text, so their keys are written even at
  // their defaults, for example CategoryCol=-1 and CategoryFromFirstWord=0.
  add(kPriceFactor, FloatToText(setup.PriceFactor));
  add(kCategoryColName, ColumnValue(setup.CategoryColName));
  add(kCategoryCol, IntToText(setup.CategoryCol));
  add(kCategoryFromFirstWord, setup.CategoryFromFirstWord ? "1" : "0");
  add(kPrice, ColumnValue(setup.Price));
  add(kPartUnit, ColumnValue(setup.PartUnit));
  // OrgFileName is a path, not a column list, so it is stored without trimming or comma joining.
  add(kOrgFileName, setup.OrgFileName);
  SaveListRetrying(lines, SetupFile(source_folder));
}

std::vector<std::string> ReadColumnNames(const std::string& file) {
  std::vector<std::string> names;
  try {
    // A supplier file may be hundreds of megabytes; the mapping reads only
    // the pages the header lies in.
    const std::unique_ptr<platform::MappedFile> mapped = platform::Env::Current().MapFile(file);
    std::string_view head = mapped->Data();
    // The byte order mark is stripped before the split so that it does not become part of the
    // first column name.
    head = StripUtf8Bom(head.substr(0, std::min(head.size(), kHeaderBytes)));
    std::vector<std::string_view> lines;
    SplitTextLines(head, lines);
    // An empty file, or one with no line in the first bytes, gives no names.
    if (lines.empty()) return names;

    const std::string header = DecodeUtf8OrKeep(lines.front());
    TStringListEx cells;
    // The separator is detected on the header line itself, the same way the import detects it, so
    // the names match the import's fields.
    cells.SetDelimiter(DetectImportSeparator(header));
    cells.SetQuoteChar('"');
    cells.SetDelimitedTextForImport(header);

    // One repeat counter per name taken, in the order the names were taken.
    std::vector<int> repeats;
    for (const std::string& cell : cells) {
      std::string name = DecodeUtf8OrKeep(cell);
      if (name.empty()) continue;
      // Names are compared with the names already taken, suffixes included, and the first match
      // wins. For example, the header "Nr;Text;nr;Nr" gives "Nr", "Text", "nr[1]" and "Nr[2]",
      // because both repeats count on the first "Nr".
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (AnsiSameText(names[i], name)) {
          name += "[" + IntToText(++repeats[i]) + "]";
          break;
        }
      }
      names.push_back(std::move(name));
      repeats.push_back(0);
    }
  } catch (const std::exception&) {
    // The field assignment offers what could be read; nothing to report.
  }
  return names;
}

}  // namespace av
