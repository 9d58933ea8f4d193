#include "sources/sheets/ods_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "sources/sheets/cell_text.h"
#include "sources/sheets/sheet_collector.h"
#include "sources/sheets/xml_stream.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

// A repeat count; missing or malformed counts as 1, and no count exceeds
// what a sheet can hold.
std::uint64_t RepeatCount(const char* text) {
  if (text == nullptr || *text == 0) return 1;
  std::uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return 1;
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(*p - '0'), 1u << 30);
  }
  return value == 0 ? 1 : value;
}

class ContentHandler : public XmlHandler {
 public:
  ContentHandler(SheetCollector& collector, XmlStream*& stream)
      : collector_(collector), stream_(stream) {}

  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "table") {
      ++table_depth_;
      return;
    }
    if (table_depth_ != 1) return;
    if (name == "table-row") {
      row_repeat_ = RepeatCount(XmlAttribute(attributes, "number-rows-repeated"));
      row_cells_.clear();
      pending_empty_ = 0;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      in_cell_ = true;
      cell_repeat_ = RepeatCount(XmlAttribute(attributes, "number-columns-repeated"));
      text_.clear();
      paragraphs_ = 0;
      value_.reset();
      if (name == "covered-table-cell") {
        value_ = std::string();
      } else {
        value_ = ValueOf(attributes);
      }
    } else if (in_cell_ && name == "annotation") {
      ++annotation_;
    } else if (in_cell_ && annotation_ == 0) {
      if (name == "p" || name == "h") {
        if (paragraphs_++ > 0) text_ += '\n';
        ++in_paragraph_;
      } else if (in_paragraph_ > 0 && name == "s") {
        text_.append(std::min<std::uint64_t>(RepeatCount(XmlAttribute(attributes, "c")), 1000),
                     ' ');
      } else if (in_paragraph_ > 0 && name == "tab") {
        text_ += '\t';
      } else if (in_paragraph_ > 0 && name == "line-break") {
        text_ += '\n';
      }
    }
  }

  void EndElement(std::string_view name) override {
    if (name == "table") {
      if (--table_depth_ == 0) stream_->Stop();  // only the first table is read
      return;
    }
    if (table_depth_ != 1) return;
    if (name == "table-cell" || name == "covered-table-cell") {
      in_cell_ = false;
      std::string text = value_ ? *value_ : Utf8ToAnsi(text_);
      if (text.empty()) {
        pending_empty_ += cell_repeat_;
      } else {
        AddCells(pending_empty_, std::string());
        pending_empty_ = 0;
        AddCells(cell_repeat_, text);
      }
    } else if (name == "annotation") {
      --annotation_;
    } else if (name == "p" || name == "h") {
      if (in_paragraph_ > 0) --in_paragraph_;
    } else if (name == "table-row") {
      // Empty rows (often a million of them closing a sheet) only move the
      // row number; filled ones are copied as often as they repeat.
      if (!row_cells_.empty()) {
        for (std::uint64_t i = 0; i < row_repeat_; ++i) {
          auto row = static_cast<std::uint32_t>(std::min<std::uint64_t>(row_ + i, 1u << 30));
          bool last = i + 1 == row_repeat_;
          for (std::size_t column = 0; column < row_cells_.size(); ++column)
            collector_.Set(row, static_cast<std::uint32_t>(column),
                           last ? std::move(row_cells_[column]) : row_cells_[column]);
        }
      }
      row_ += row_repeat_;
    }
  }

  void Text(std::string_view text) override {
    if (in_cell_ && in_paragraph_ > 0 && annotation_ == 0) text_.append(text);
  }

 private:
  // The cell's text from its typed value, or nullopt when the paragraphs
  // hold it (strings, and cells without a usable value attribute).
  std::optional<std::string> ValueOf(const char** attributes) const {
    const char* type = XmlAttribute(attributes, "value-type");
    if (type == nullptr) return std::nullopt;
    std::string_view kind(type);
    if (kind == "float" || kind == "percentage" || kind == "currency") {
      const char* value = XmlAttribute(attributes, "value");
      auto number = value ? ParseSheetNumber(value) : std::nullopt;
      if (number) return FormatSheetNumber(*number);
    } else if (kind == "date") {
      const char* value = XmlAttribute(attributes, "date-value");
      auto date = value ? FormatIsoDateTime(value) : std::nullopt;
      if (date) return date;
    } else if (kind == "time") {
      const char* value = XmlAttribute(attributes, "time-value");
      auto time = value ? FormatIsoDuration(value) : std::nullopt;
      if (time) return time;
    } else if (kind == "boolean") {
      const char* value = XmlAttribute(attributes, "boolean-value");
      if (value) return std::string(FormatSheetBool(std::string_view(value) == "true"));
    } else if (kind == "string") {
      const char* value = XmlAttribute(attributes, "string-value");
      if (value) return Utf8ToAnsi(value);
    }
    return std::nullopt;
  }

  void AddCells(std::uint64_t count, const std::string& text) {
    if (row_cells_.size() + count > SheetCollector::kMaxColumns)
      throw Exception(Utf8ToAnsi("Die Tabelle hat mehr Spalten, als eine Tabelle haben kann."));
    row_cells_.insert(row_cells_.end(), static_cast<std::size_t>(count), text);
  }

  SheetCollector& collector_;
  XmlStream*& stream_;
  int table_depth_ = 0;
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  std::vector<std::string> row_cells_;
  std::uint64_t pending_empty_ = 0;
  bool in_cell_ = false;
  std::uint64_t cell_repeat_ = 1;
  std::optional<std::string> value_;
  std::string text_;
  int paragraphs_ = 0;
  int in_paragraph_ = 0;
  int annotation_ = 0;
};

}  // namespace

bool OdsReader::SupportsFile(const std::string& path) const {
  std::size_t dot = path.rfind('.');
  return dot != std::string::npos && AnsiSameText(std::string_view(path).substr(dot), ".ods");
}

void OdsReader::Read(const std::string& path, SheetSink& sink,
                     const SheetReadOptions& options) const {
  auto file = platform::Env::Current().MapFile(path);
  std::string_view data = file->Data();
  if (IsEncryptedOlePackage(data)) throw Exception(EncryptedWorkbookMessage());
  ZipArchive zip(data, options.max_unpacked_bytes);
  // An encrypted document keeps a readable manifest that describes the
  // cipher of every other part.
  if (zip.Contains("META-INF/manifest.xml") &&
      zip.ReadAll("META-INF/manifest.xml").find("encryption-data") != std::string::npos)
    throw Exception(EncryptedWorkbookMessage());
  if (!zip.Contains("content.xml"))
    throw Exception(Utf8ToAnsi("Die Datei ist keine OpenOffice-Tabelle (es fehlt content.xml)."));

  SheetProgress progress(options.progress);
  SheetCollector collector(options.max_cells);
  XmlStream* stream = nullptr;
  ContentHandler handler(collector, stream);
  XmlStream xml(handler, "content.xml");
  stream = &xml;
  std::uint64_t total = zip.StatedSize("content.xml");
  std::uint64_t done = 0;
  zip.Stream("content.xml", [&](const char* piece, std::size_t size) {
    done += size;
    progress.Report(done, total, SheetProgressKind::kBytes);
    return xml.Feed(piece, size);
  });
  xml.Finish();
  collector.Deliver(sink, progress);
}

}  // namespace av
