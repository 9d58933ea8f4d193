#include "sources/sheets/xls_workbook_scan.h"

#include <algorithm>
#include <map>
#include <optional>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/byte_reader.h"
#include "sources/sheets/cell_text.h"
#include "sources/sheets/excel_values.h"
#include "sources/sheets/xlsx_reader.h"

namespace av {

namespace {

constexpr char kPart[] = "Workbook";

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kBiff8 = 0x0600;

struct Record {
  std::uint16_t type = 0;
  std::string_view data;
};

// Steps through the records: a 2-byte type, a 2-byte length, the data.
class RecordWalker {
 public:
  RecordWalker(std::string_view stream, std::size_t start) : stream_(stream), position_(start) {}

  // False at the end of the stream. A record that claims more bytes than
  // are left is damage.
  bool Next(Record& record) {
    if (!PeekType(record.type)) return false;
    ByteReader header(stream_.substr(position_ + 2, 2), kPart);
    std::size_t size = header.U16();
    if (size > stream_.size() - position_ - 4) ByteReader("", kPart).Fail("Datensatz zu lang");
    record.data = stream_.substr(position_ + 4, size);
    position_ += 4 + size;
    return true;
  }

  bool PeekType(std::uint16_t& type) const {
    if (stream_.size() - position_ < 4) return false;
    type = ByteReader(stream_.substr(position_, 2), kPart).U16();
    return true;
  }

 private:
  std::string_view stream_;
  std::size_t position_;
};

// 8-bit text of a BIFF5 workbook in its code page.
std::string CodePageText(std::string_view bytes, std::uint16_t code_page) {
  if (code_page == 850 || code_page == 437) return OemToAnsi(bytes);
  return std::string(bytes);
}

// A BIFF8 string's characters: one byte each (the low half of UTF-16) or
// two; formatting runs and phonetic data after them are not needed.
void AppendChars(ByteReader& reader, bool wide, std::size_t count, std::u16string& text) {
  for (std::size_t i = 0; i < count; ++i)
    text += wide ? static_cast<char16_t>(reader.U16()) : static_cast<char16_t>(reader.U8());
}

// A BIFF8 string whose characters may go on in CONTINUE records, each of
// which starts again with the flags byte.
std::string ReadBiff8String(ByteReader& reader, std::size_t count, RecordWalker* walker) {
  std::uint8_t flags = reader.U8();
  if (flags & 0x08) reader.Skip(2);  // count of formatting runs
  if (flags & 0x04) reader.Skip(4);  // size of phonetic data
  std::u16string text;
  for (;;) {
    bool wide = flags & 1;
    std::size_t available = wide ? reader.remaining() / 2 : reader.remaining();
    AppendChars(reader, wide, std::min(available, count - text.size()), text);
    std::uint16_t next = 0;
    Record record;
    if (text.size() == count || walker == nullptr || !walker->PeekType(next) || next != kContinue ||
        !walker->Next(record) || record.data.empty())
      break;
    reader = ByteReader(record.data, kPart);
    flags = reader.U8();
  }
  return Utf16ToAnsi(text);
}

class Scanner {
 public:
  Scanner(std::string_view stream, std::uint64_t max_cells)
      : stream_(stream), max_cells_(max_cells) {}

  XlsWorkbookScan Run() {
    std::size_t sheet_offset = ReadGlobals();
    if (!scan_.encrypted && scan_.first_worksheet >= 0) ReadSheet(sheet_offset);
    scan_.dimension_cells = XlsDimensionCells(stream_);
    return std::move(scan_);
  }

 private:
  // The workbook globals up to their EOF; answers the first worksheet's
  // offset in the stream.
  std::size_t ReadGlobals() {
    RecordWalker walker(stream_, 0);
    Record record;
    if (!walker.Next(record) || record.type != kBof)
      throw Exception(Utf8ToAnsi("Die Datei ist keine Excel-Arbeitsmappe (xls)."));
    ByteReader bof(record.data, kPart);
    std::uint16_t version = bof.U16();
    if (bof.U16() != kGlobalsSubstream)
      throw Exception(Utf8ToAnsi("Die Datei ist keine Excel-Arbeitsmappe (xls)."));
    biff8_ = version >= kBiff8;
    std::size_t sheet_offset = 0;
    while (walker.Next(record) && record.type != kEof) {
      ByteReader reader(record.data, kPart);
      switch (record.type) {
        case kFilePass:
          // Everything after it is encrypted.
          scan_.encrypted = true;
          return 0;
        case kCodePage:
          code_page_ = reader.U16();
          break;
        case kDateMode:
          scan_.date1904 = reader.U16() != 0;
          break;
        case kFormat: {
          std::uint16_t id = reader.U16();
          std::string code = biff8_ ? ReadBiff8String(reader, reader.U16(), nullptr)
                                    : CodePageText(reader.Bytes(reader.U8()), code_page_);
          custom_formats_[id] = IsDateFormatCode(code);
          break;
        }
        case kXf:
          reader.Skip(2);
          xf_formats_.push_back(reader.U16());
          break;
        case kBoundSheet: {
          std::uint32_t offset = reader.U32();
          reader.Skip(1);  // visibility
          std::uint8_t kind = reader.U8();
          if (kind == 0 && scan_.first_worksheet < 0) {
            scan_.first_worksheet = static_cast<int>(scan_.sheet_count);
            sheet_offset = offset;
          }
          ++scan_.sheet_count;
          break;
        }
        case kSst: {
          // The library allocates the stated number of strings up front;
          // each takes at least three bytes of the stream.
          reader.Skip(4);
          if (reader.U32() > stream_.size() / 3) reader.Fail("zu viele Texte angegeben");
          break;
        }
        default:
          break;
      }
    }
    return sheet_offset;
  }

  void ReadSheet(std::size_t offset) {
    if (offset >= stream_.size()) ByteReader("", kPart).Fail("Tabellenblatt fehlt");
    RecordWalker walker(stream_, offset);
    Record record;
    if (!walker.Next(record) || record.type != kBof)
      ByteReader("", kPart).Fail("Tabellenblatt fehlt");
    // Embedded charts bring their own BOF ... EOF.
    int depth = 1;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> pending_string;
    while (depth > 0 && walker.Next(record)) {
      if (record.type == kBof) ++depth;
      if (record.type == kEof) --depth;
      if (depth != 1) continue;
      ByteReader reader(record.data, kPart);
      if (record.type == kString) {
        if (pending_string) {
          std::size_t count = reader.U16();
          std::string text = biff8_ ? ReadBiff8String(reader, count, &walker)
                                    : CodePageText(reader.Bytes(count), code_page_);
          Add(pending_string->first, pending_string->second, std::move(text));
        }
        pending_string.reset();
        continue;
      }
      if (record.type != kFormula && record.type != kBoolErr && record.type != kNumber &&
          record.type != kRk && record.type != kMulRk)
        continue;
      pending_string.reset();
      std::uint32_t row = reader.U16();
      std::uint32_t column = reader.U16();
      if (record.type == kMulRk) {
        // (style, RK) pairs for consecutive columns, then the last column.
        for (std::size_t count = reader.remaining() / 6; count > 0; --count, ++column) {
          std::uint16_t xf = reader.U16();
          double value = DecodeRkNumber(reader.U32());
          if (IsDate(xf)) Add(row, column, FormatSheetSerialDate(value, scan_.date1904));
        }
        continue;
      }
      std::uint16_t xf = reader.U16();
      if (record.type == kNumber || record.type == kRk) {
        double value = record.type == kNumber ? reader.F64() : DecodeRkNumber(reader.U32());
        if (IsDate(xf)) Add(row, column, FormatSheetSerialDate(value, scan_.date1904));
      } else if (record.type == kBoolErr) {
        std::uint8_t value = reader.U8();
        Add(row, column, reader.U8() ? ExcelErrorText(value) : FormatSheetBool(value != 0));
      } else {
        // A formula's cached result: a double, or when the top two bytes are
        // 0xFFFF a tagged value (0 text in the next STRING record, 1 boolean,
        // 2 error, 3 empty text).
        std::string_view bytes = reader.Bytes(8);
        if (bytes[6] == '\xFF' && bytes[7] == '\xFF') {
          auto value = static_cast<std::uint8_t>(bytes[2]);
          if (bytes[0] == 0) pending_string.emplace(row, column);
          if (bytes[0] == 1) Add(row, column, FormatSheetBool(value != 0));
          if (bytes[0] == 2) Add(row, column, ExcelErrorText(value));
        } else {
          double value = ByteReader(bytes, kPart).F64();
          Add(row, column,
              IsDate(xf) ? FormatSheetSerialDate(value, scan_.date1904) : FormatSheetNumber(value));
        }
      }
    }
  }

  bool IsDate(std::uint16_t xf) const {
    if (xf >= xf_formats_.size()) return false;
    std::uint16_t format = xf_formats_[xf];
    auto found = custom_formats_.find(format);
    return found != custom_formats_.end() ? found->second : IsBuiltInDateFormat(format);
  }

  void Add(std::uint32_t row, std::uint32_t column, std::string text) {
    if (scan_.cells.size() >= max_cells_)
      throw Exception(Utf8ToAnsi("Die Tabelle hat zu viele Zellen (mehr als ") +
                      std::to_string(max_cells_) + ").");
    scan_.cells.push_back(XlsScanCell{row, column, std::move(text)});
  }

  std::string_view stream_;
  std::uint64_t max_cells_;
  XlsWorkbookScan scan_;
  bool biff8_ = true;
  std::uint16_t code_page_ = 1252;
  std::vector<std::uint16_t> xf_formats_;
  std::map<std::uint16_t, bool> custom_formats_;
};

}  // namespace

XlsWorkbookScan ScanXlsWorkbook(std::string_view stream, std::uint64_t max_cells) {
  return Scanner(stream, max_cells).Run();
}

std::uint64_t XlsDimensionCells(std::string_view stream) {
  std::uint64_t total = 0;
  std::size_t position = 0;
  while (stream.size() - position >= 4) {
    ByteReader header(stream.substr(position, 4), kPart);
    std::uint16_t type = header.U16();
    std::size_t size = header.U16();
    if (size > stream.size() - position - 4) break;
    ByteReader reader(stream.substr(position + 4, size), kPart);
    position += 4 + size;
    if (type != kDimensions || size < 10) continue;
    // BIFF8 has 32-bit row numbers (14 bytes), BIFF5 16-bit ones (10 bytes).
    std::uint64_t rows, columns;
    if (size >= 14) {
      reader.Skip(4);
      rows = reader.U32();
      reader.Skip(2);
    } else {
      reader.Skip(2);
      rows = reader.U16();
      reader.Skip(2);
    }
    columns = reader.U16();
    total = std::min<std::uint64_t>(total + rows * columns, 1ull << 62);
  }
  return total;
}

}  // namespace av
