#include "sources/convert/spreadsheet_converter.h"

#include <unordered_set>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "common/paths.h"
#include "common/progress.h"
#include "platform/env.h"
#include "sources/sheets/ods_reader.h"
#include "sources/sheets/sheet_reader.h"
#include "sources/sheets/xls_reader.h"

namespace av {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void AppendQuoted(std::string& out, std::string_view value) {
  out += '"';
  for (;;) {
    const std::size_t quote = value.find('"');
    if (quote == std::string_view::npos) break;
    out.append(value.data(), quote + 1);
    out += '"';
    value.remove_prefix(quote + 1);
  }
  out.append(value);
  out += '"';
}

// Collects the CSV text: the renamed titles as the header line, then one
// line per row. Everything stays in memory until the end, so a failing read
// leaves no half-written file behind.
class CsvSink : public SheetSink {
 public:
  void OnColumns(std::vector<std::string>& titles) override {
    ApplyColumnNameRule(titles);
    AppendLine(titles);
  }
  void OnRow(const std::vector<std::string>& cells) override { AppendLine(cells); }
  const std::string& text() const { return text_; }

 private:
  void AppendLine(const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text_ += ';';
      AppendQuoted(text_, values[i]);
    }
    text_ += "\r\n";
  }

  std::string text_;
};

// The Excel reader for a file: by its extension, and for the odd
// extensions the type rule also counts as Excel (".XL"), by its first bytes.
std::unique_ptr<SheetReader> NewExcelReader(const std::string& path) {
  // ".ODS" is never part of the Excel list, so a reader found by the
  // extension is an Excel reader.
  if (std::unique_ptr<SheetReader> reader = NewSheetReaderFor(path)) return reader;
  // The xls reader tells the binary workbook from the zip-based ones.
  return std::make_unique<XlsReader>();
}

}  // namespace

std::uint8_t SpreadsheetType(const std::string& path) {
  const std::string ext = AnsiUpperCase(ExtractFileExt(path));
  if (ext.size() < 2) return kNoSpreadsheet;
  std::uint8_t type = kNoSpreadsheet;
  if (std::string_view(".XLS,.XLSX,.XLSM,.XLSB,.XLTX,.XLTM").find(ext) != std::string_view::npos)
    type = kExcelSpreadsheet;
  if (std::string_view(".ODS").find(ext) != std::string_view::npos) type = kOpenOfficeSpreadsheet;
  return type;
}

void ApplyColumnNameRule(std::vector<std::string>& titles) {
  std::unordered_set<std::string> taken;  // upper case
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::string name;
    for (char c : Trim(titles[i]))
      if (IsNameChar(c)) name += c;
    if (name.empty()) name = "Spalte[" + std::to_string(i + 1) + "]";
    // "Spalte[n]" cannot meet an earlier name in practice, but a field
    // name must never repeat, so it goes through the same check.
    std::string unique = name;
    for (int k = 1; taken.count(AsciiUpper(unique)) != 0; ++k)
      unique = name + "[" + std::to_string(k) + "]";
    taken.insert(AsciiUpper(unique));
    titles[i] = std::move(unique);
  }
}

TExcelToCSV::TExcelToCSV(std::uint8_t import_type) : import_type_(import_type) {
  if (import_type != kExcelSpreadsheet && import_type != kOpenOfficeSpreadsheet)
    throw Exception("Bad ImportType");
}

TExcelToCSV::~TExcelToCSV() = default;

void TExcelToCSV::Convert(const std::string& input, const std::string& output) {
  std::unique_ptr<SheetReader> reader;
  if (import_type_ == kOpenOfficeSpreadsheet)
    reader = std::make_unique<OdsReader>();
  else
    reader = NewExcelReader(input);
  SheetReadOptions options;
  options.progress = [](std::uint64_t done, std::uint64_t total, SheetProgressKind kind,
                        double elapsed) {
    ReportProgress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total),
                   kind == SheetProgressKind::kBytes ? ProgressKind::kBytes : ProgressKind::kRows,
                   elapsed);
  };
  CsvSink sink;
  reader->Read(input, sink, options);
  SaveTextRetrying(sink.text(), output);
}

std::string ConvertSpreadsheet(const std::string& file, std::uint8_t spreadsheet_type) {
  const std::string output = TempFolder() + "ConvertExcel.csv";
  platform::Env& env = platform::Env::Current();
  if (env.Kind(output) == platform::EntryKind::kFile) env.DeleteFile(output);
  TExcelToCSV converter(spreadsheet_type);
  converter.Convert(file, output);
  return output;
}

}  // namespace av
