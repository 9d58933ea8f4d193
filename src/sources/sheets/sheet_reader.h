// The spreadsheet readers' common shape: a reader opens a workbook, reads its
// first worksheet and hands the caller the column titles (row 1), then the
// rows from row 2 on, every cell already turned into text (cell_text.h).
// A workbook is untrusted input: every reader bounds the bytes it unpacks and
// the cells it keeps, and stops with an av::Exception (German message) on the
// first problem. Readers keep no state between calls; one reader object is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace av {

enum class SheetProgressKind { kBytes, kRows };

// done, total, kind, elapsed seconds since the read began.
using SheetProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total,
                                                 SheetProgressKind kind, double elapsed_seconds)>;

struct SheetReadOptions {
  // Uncompressed bytes a reader may unpack from the workbook in total; a zip
  // bomb ends here instead of in the machine's memory.
  std::uint64_t max_unpacked_bytes = 1024ull * 1024 * 1024;
  // Cells (empty ones between filled ones included) a sheet may hold.
  std::uint64_t max_cells = 10'000'000;
  // Called at most about once a second; may be empty.
  SheetProgressCallback progress;
};

// Receives what a reader found. `titles` holds one entry per column (the
// text of row 1 as it stands; empty for an untitled column); the sink may
// rename them in place, the reader does not look at them again. Every row
// passed to OnRow has exactly titles.size() cells.
class SheetSink {
 public:
  virtual ~SheetSink() = default;
  virtual void OnColumns(std::vector<std::string>& titles) = 0;
  virtual void OnRow(const std::vector<std::string>& cells) = 0;
};

class SheetReader {
 public:
  virtual ~SheetReader() = default;
  // Whether the file's extension belongs to this reader.
  virtual bool SupportsFile(const std::string& path) const = 0;
  // Reads the first worksheet into `sink`. Throws av::Exception.
  virtual void Read(const std::string& path, SheetSink& sink,
                    const SheetReadOptions& options) const = 0;
};

// The reader for a file's extension (xlsx family, xlsb, xls or ods), or
// nullptr.
std::unique_ptr<SheetReader> NewSheetReaderFor(const std::string& path);

}  // namespace av
