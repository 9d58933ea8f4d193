#include "sources/sheets/xls_reader.h"

#include <freexl.h>

#include <memory>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "sources/sheets/byte_reader.h"
#include "sources/sheets/cell_text.h"
#include "sources/sheets/compound_file.h"
#include "sources/sheets/sheet_collector.h"
#include "sources/sheets/xls_workbook_scan.h"
#include "sources/sheets/xlsb_reader.h"
#include "sources/sheets/xlsx_reader.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

std::string NotAnXlsWorkbook() {
  return Utf8ToAnsi("Die Datei ist keine Excel-Arbeitsmappe (xls).");
}

std::string TooManyCells(std::uint64_t max_cells) {
  return Utf8ToAnsi("Die Tabelle hat zu viele Zellen (mehr als ") + std::to_string(max_cells) +
         ").";
}

// The library opens the file itself with fopen, which takes the system's
// own encoding of the name; ours is Windows-1252.
std::string SystemPath(const std::string& path) {
#ifdef _WIN32
  return path;
#else
  return AnsiToUtf8(path);
#endif
}

[[noreturn]] void ThrowLibraryError(int code) {
  std::string detail;
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
      throw Exception(Utf8ToAnsi("Für die Arbeitsmappe reicht der Speicher nicht."));
    case FREEXL_UNSUPPORTED_CHARSET:
      detail = "unbekannter Zeichensatz";
      break;
    case FREEXL_INVALID_CHARACTER:
      detail = "ungültiges Zeichen im Text";
      break;
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
      detail = "Texttabelle defekt";
      break;
    default:
      detail = "Fehler " + std::to_string(code);
      break;
  }
  throw Exception(DamagedWorkbookMessage("xls: " + Utf8ToAnsi(detail)));
}

struct FreexlCloser {
  void operator()(const void* handle) const { freexl_close(handle); }
};
using FreexlHandle = std::unique_ptr<const void, FreexlCloser>;

std::string LibraryCellText(const FreeXL_CellValue& value) {
  switch (value.type) {
    case FREEXL_CELL_INT:
      return FormatSheetNumber(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
      return FormatSheetNumber(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
      return value.value.text_value ? Utf8ToAnsi(value.value.text_value) : std::string();
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
      // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"; the last is our
      // form already. Our own pass normally replaces these cells.
      if (value.value.text_value == nullptr) return "";
      auto date = FormatIsoDateTime(value.value.text_value);
      return date ? *date : Utf8ToAnsi(value.value.text_value);
    }
    default:
      return "";
  }
}

// Reads the worksheet the scan chose through the library into `collector`.
void ReadCells(const std::string& path, const XlsWorkbookScan& scan, SheetCollector& collector,
               SheetProgress& progress) {
  const void* raw = nullptr;
  int status = freexl_open(SystemPath(path).c_str(), &raw);
  FreexlHandle handle(raw);
  if (status != FREEXL_OK) ThrowLibraryError(status);
  if (raw == nullptr) ThrowLibraryError(FREEXL_NULL_HANDLE);
  unsigned int info = 0;
  if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
      info == FREEXL_BIFF_OBFUSCATED)
    throw Exception(EncryptedWorkbookMessage());
  // Both count every sheet entry; if they disagree, the sheet index would
  // not name the same sheet in both.
  if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info != scan.sheet_count)
    throw Exception(
        DamagedWorkbookMessage(Utf8ToAnsi("xls: Liste der Tabellenblätter widersprüchlich")));
  status = freexl_select_active_worksheet(raw, static_cast<unsigned short>(scan.first_worksheet));
  if (status != FREEXL_OK) ThrowLibraryError(status);
  unsigned int rows = 0;
  unsigned short columns = 0;
  status = freexl_worksheet_dimensions(raw, &rows, &columns);
  if (status != FREEXL_OK) ThrowLibraryError(status);
  for (unsigned int row = 0; row < rows; ++row) {
    for (unsigned short column = 0; column < columns; ++column) {
      FreeXL_CellValue value;
      status = freexl_get_cell_value(raw, row, column, &value);
      if (status != FREEXL_OK) ThrowLibraryError(status);
      collector.Set(row, column, LibraryCellText(value));
    }
    progress.Report(row + 1, rows, SheetProgressKind::kRows);
  }
}

}  // namespace

bool XlsReader::SupportsFile(const std::string& path) const {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return AnsiSameText(std::string_view(path).substr(dot + 1), "xls");
}

void XlsReader::Read(const std::string& path, SheetSink& sink,
                     const SheetReadOptions& options) const {
  auto file = platform::Env::Current().MapFile(path);
  std::string_view data = file->Data();
  if (data.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
    // Saved as xlsx or xlsb and named .xls: read it for what it is.
    bool binary = ZipArchive(data, options.max_unpacked_bytes).Contains("xl/workbook.bin");
    if (binary) return XlsbReader().ReadBytes(data, sink, options);
    return XlsxReader().Read(path, sink, options);
  }
  if (IsEncryptedOlePackage(data)) throw Exception(EncryptedWorkbookMessage());
  if (!IsOleCompoundFile(data)) throw Exception(NotAnXlsWorkbook());

  CompoundFile container(data);
  auto stream = container.FindRootStream("Workbook");
  if (!stream) stream = container.FindRootStream("Book");
  if (!stream) throw Exception(NotAnXlsWorkbook());
  XlsWorkbookScan scan = ScanXlsWorkbook(container.ReadStream(*stream), options.max_cells);
  if (scan.encrypted) throw Exception(EncryptedWorkbookMessage());
  // The library reads whichever workbook stream it finds first and
  // allocates every sheet's cells at once: bound them all.
  std::uint64_t library_cells = scan.dimension_cells;
  for (const char* name : {"Workbook", "Book"})
    for (std::size_t other : container.FindStreams(name))
      if (other != *stream) library_cells += XlsDimensionCells(container.ReadStream(other));
  if (library_cells > options.max_cells) throw Exception(TooManyCells(options.max_cells));
  if (scan.first_worksheet < 0)
    throw Exception(Utf8ToAnsi("Die Arbeitsmappe enthält kein Tabellenblatt."));

  SheetProgress progress(options.progress);
  SheetCollector collector(options.max_cells);
  ReadCells(path, scan, collector, progress);
  // Our own pass knows these cells better than the library.
  for (auto& cell : scan.cells) collector.Set(cell.row, cell.column, std::move(cell.text));
  collector.Deliver(sink, progress);
}

}  // namespace av
