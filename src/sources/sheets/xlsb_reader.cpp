/*
 * Reads the first worksheet of an xlsb package into a SheetCollector. ReadBytes follows the
 * package relations to the workbook part, and ReadWorkbook takes the 1904 flag and the sheet
 * relation ids from it. The styles and shared-strings parts are each streamed once into plain
 * vectors before the sheet itself is streamed. SheetDecoder keeps references to those vectors, so
 * they must be filled first and must outlive it. It tracks the current row from the last row
 * header and hands each cell's text to the collector. Every part goes through ReadRecords, which
 * feeds a record splitter from the zip stream.
 */
#include "sources/sheets/xlsb_reader.h"

#include <map>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "sources/sheets/byte_reader.h"
#include "sources/sheets/cell_text.h"
#include "sources/sheets/excel_values.h"
#include "sources/sheets/package_relations.h"
#include "sources/sheets/sheet_collector.h"
#include "sources/sheets/xlsb_record_splitter.h"
#include "sources/sheets/xlsx_reader.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

// Record types of MS-XLSB that matter here.
enum XlsbRecord : std::uint32_t {
  kRowHdr = 0,
  // Cell record types run without gaps from 1 to 11 (blank up to formula error), which lets
  // OnRecord pick them out with one comparison plus the rich-string case.
  kCellBlank = 1,
  kCellRk = 2,
  kCellError = 3,
  kCellBool = 4,
  kCellReal = 5,
  kCellSt = 6,
  kCellIsst = 7,
  kFmlaString = 8,
  kFmlaNum = 9,
  kFmlaBool = 10,
  kFmlaError = 11,
  kSstItem = 19,
  kFmt = 44,
  kXf = 47,
  kCellRString = 62,
  kEndSheetData = 146,
  kWbProp = 153,
  kBundleSh = 156,
  kBeginCellXfs = 617,
  kEndCellXfs = 618,
};

// XLWideString: a 32-bit character count, then UTF-16LE characters. The
// count is checked against the bytes left before anything is allocated. In
// the nullable form the count 0xFFFFFFFF stands for no string.
std::string ReadWideString(ByteReader& reader, bool nullable = false) {
  std::uint32_t count = reader.U32();
  // A null string comes back as "", so the caller cannot tell it from an empty string.
  if (nullable && count == 0xFFFFFFFF) return "";
  // Dividing the remaining bytes instead of doubling the count keeps a huge 32-bit count from
  // wrapping. With 10 bytes left, 5 characters pass and 6 fail.
  if (count > reader.remaining() / 2) reader.Fail("Text länger als sein Datensatz");
  std::u16string text(count, u'\0');
  for (auto& unit : text) unit = static_cast<char16_t>(reader.U16());
  return Utf16ToAnsi(text);
}

// Streams a part's records into `handler` (which answers false to stop).
void ReadRecords(ZipArchive& zip, const std::string& part,
                 const XlsbRecordSplitter::Handler& handler,
                 const std::function<void(std::uint64_t)>& on_bytes = {}) {
  XlsbRecordSplitter splitter(part, handler);
  // A running total of unpacked bytes, so on_bytes always receives the cumulative count rather
  // than the size of the piece.
  std::uint64_t done = 0;
  zip.Stream(part, [&](const char* data, std::size_t size) {
    done += size;
    if (on_bytes) on_bytes(done);
    // The splitter's false answer, given once the handler stops, is handed back to the zip stream.
    return splitter.Feed(data, size);
  });
  // Throws only when the part ends inside a record and the handler never asked to stop.
  splitter.Finish();
}

struct Workbook {
  bool date1904 = false;
  std::vector<std::string> sheet_ids;  // relation ids in workbook order
};

Workbook ReadWorkbook(ZipArchive& zip, const std::string& part) {
  Workbook book;
  ReadRecords(zip, part, [&](std::uint32_t type, std::string_view data) {
    ByteReader reader(data, part);
    if (type == kWbProp) {
      // The low bit of the first field selects the 1904 date system.
      book.date1904 = reader.U32() & 1;
    } else if (type == kBundleSh) {
      reader.Skip(8);  // visibility, tab id
      // An id that is null becomes "", which then matches no relation when the sheet is looked up.
      book.sheet_ids.push_back(ReadWideString(reader, true));
    }
    return true;
  });
  return book;
}

// Which cell styles show numbers as dates: BrtXF inside the cell-XF list
// (the style-XF list has the same record), by its number format id, which
// is either a custom BrtFmt or built in.
std::vector<bool> ReadDateStyles(ZipArchive& zip, const std::string& part) {
  // Format ids of custom formats, mapped to whether their code is a date format; a later BrtFmt
  // with the same id overwrites an earlier one.
  std::map<std::uint32_t, bool> custom;
  std::vector<std::uint16_t> formats;
  bool in_cell_xfs = false;
  ReadRecords(zip, part, [&](std::uint32_t type, std::string_view data) {
    ByteReader reader(data, part);
    if (type == kFmt) {
      std::uint16_t id = reader.U16();
      custom[id] = IsDateFormatCode(ReadWideString(reader));
    } else if (type == kBeginCellXfs) {
      in_cell_xfs = true;
    } else if (type == kEndCellXfs) {
      in_cell_xfs = false;
    } else if (type == kXf && in_cell_xfs) {
      reader.Skip(2);  // parent style
      // Position in `formats` equals the XF index that cells refer to.
      formats.push_back(reader.U16());
    }
    return true;
  });
  std::vector<bool> is_date;
  is_date.reserve(formats.size());
  // Resolving only after every record has been read means a BrtFmt may come before or after the
  // XFs that use it.
  for (std::uint16_t id : formats) {
    auto found = custom.find(id);
    is_date.push_back(found != custom.end() ? found->second : IsBuiltInDateFormat(id));
  }
  return is_date;
}

std::vector<std::string> ReadSharedStrings(ZipArchive& zip, const std::string& part) {
  std::vector<std::string> strings;
  ReadRecords(zip, part, [&](std::uint32_t type, std::string_view data) {
    if (type == kSstItem) {
      ByteReader reader(data, part);
      // Only the plain text is taken; the rich runs and phonetic data after it are never read.
      reader.Skip(1);  // rich text and phonetic flags; their data follows the text
      // One entry per item, so a shared-string index from a cell is a direct position in this
      // vector.
      strings.push_back(ReadWideString(reader));
    }
    return true;
  });
  return strings;
}

class SheetDecoder {
 public:
  SheetDecoder(std::string part, SheetCollector& collector, const std::vector<std::string>& strings,
               const std::vector<bool>& date_styles, bool date1904)
      : part_(std::move(part)),
        collector_(collector),
        strings_(strings),
        date_styles_(date_styles),
        date1904_(date1904) {}

  bool OnRecord(std::uint32_t type, std::string_view data) {
    // Returning false stops the splitter, so no record after the sheet data is decoded.
    if (type == kEndSheetData) return false;
    ByteReader reader(data, part_);
    if (type == kRowHdr) {
      // Cells take their row from the last row header; before the first header they fall in row 0.
      row_ = reader.U32();
      return true;
    }
    // Skips everything that is not a cell record, including records with types 12 to 61 and above
    // 62.
    if (type > kFmlaError && type != kCellRString) return true;
    // Every cell record starts with its column and a 24-bit style index.
    std::uint32_t column = reader.U32();
    // The upper 8 bits of this field are flags, not part of the style index.
    std::uint32_t style = reader.U32() & 0xFFFFFF;
    collector_.Set(row_, column, CellText(type, style, reader));
    return true;
  }

 private:
  std::string CellText(std::uint32_t type, std::uint32_t style, ByteReader& reader) const {
    switch (type) {
      case kCellRk:
        // An RK value is a packed 32-bit number that DecodeRkNumber expands to a double before the
        // date check.
        return Number(DecodeRkNumber(reader.U32()), style);
      case kCellReal:
      case kFmlaNum:
        return Number(reader.F64(), style);
      case kCellError:
      case kFmlaError:
        return ExcelErrorText(reader.U8());
      case kCellBool:
      case kFmlaBool:
        // Any nonzero byte counts as true.
        return FormatSheetBool(reader.U8() != 0);
      case kCellSt:
      case kFmlaString:
        return ReadWideString(reader);
      case kCellRString:
        // The flags byte in front of a rich string's text.
        reader.Skip(1);
        return ReadWideString(reader);
      case kCellIsst: {
        std::uint32_t index = reader.U32();
        // An index past the shared strings (or any index when the part was absent) is treated as
        // damage.
        if (index >= strings_.size())
          throw Exception(Utf8ToAnsi(
              "Die Arbeitsmappe ist beschädigt: eine Zelle verweist auf einen fehlenden Text."));
        return strings_[index];
      }
      default:  // blank
        // Blank cells still reach the collector, with empty text.
        return "";
    }
  }

  std::string Number(double value, std::uint32_t style) const {
    // A style past the list, or any style when no styles part was read, gives a plain number.
    bool is_date = style < date_styles_.size() && date_styles_[style];
    return is_date ? FormatSheetSerialDate(value, date1904_) : FormatSheetNumber(value);
  }

  std::string part_;
  SheetCollector& collector_;
  // Both references point at vectors owned by ReadBytes, which keeps them alive for the whole
  // sheet pass.
  const std::vector<std::string>& strings_;
  const std::vector<bool>& date_styles_;
  bool date1904_;
  std::uint32_t row_ = 0;
};

}  // namespace

bool XlsbReader::SupportsFile(const std::string& path) const {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("/\\");
  // The dot must come after the last path separator, so "a.b/c" has no extension: dot 1, slash 3.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  return AnsiSameText(std::string_view(path).substr(dot + 1), "xlsb");
}

void XlsbReader::Read(const std::string& path, SheetSink& sink,
                      const SheetReadOptions& options) const {
  auto file = platform::Env::Current().MapFile(path);
  // The mapped file must stay alive while ReadBytes runs, since `data` views its bytes.
  ReadBytes(file->Data(), sink, options);
}

void XlsbReader::ReadBytes(std::string_view data, SheetSink& sink,
                           const SheetReadOptions& options) const {
  // The encryption test comes first so that, for a file both tests accept, the encryption message
  // wins.
  if (IsEncryptedOlePackage(data)) throw Exception(EncryptedWorkbookMessage());
  if (IsOleCompoundFile(data))
    throw Exception(Utf8ToAnsi(
        "Die Datei ist eine Arbeitsmappe im alten Excel-Format (xls), nicht im xlsb-Format."));
  ZipArchive zip(data, options.max_unpacked_bytes);

  // Used when the root relations name no office document.
  std::string workbook = "xl/workbook.bin";
  auto root = ReadPackageRelations(zip, "_rels/.rels");
  if (const PackageRelation* office = FindRelationType(root, "/officeDocument"))
    workbook = ResolvePackageTarget("", office->target);
  if (!zip.Contains(workbook))
    throw Exception(Utf8ToAnsi("Die Datei ist keine Excel-Arbeitsmappe (es fehlt ") + workbook +
                    ").");
  Workbook book = ReadWorkbook(zip, workbook);

  std::string folder = PackageFolderOf(workbook);
  // These defaults hold only when the workbook has no relations part. With one, an unlisted
  // shared-strings or styles part becomes "" rather than falling back.
  std::string sheet = folder + "worksheets/sheet1.bin";
  std::string shared_strings = folder + "sharedStrings.bin";
  std::string styles = folder + "styles.bin";
  if (zip.Contains(PackageRelationsOf(workbook))) {
    auto relations = ReadPackageRelations(zip, PackageRelationsOf(workbook));
    // The first sheet in workbook order that is a worksheet (not a chart).
    for (const auto& id : book.sheet_ids) {
      auto found = relations.find(id);
      if (found != relations.end() && found->second.type.ends_with("/worksheet")) {
        sheet = ResolvePackageTarget(folder, found->second.target);
        break;
      }
    }
    const PackageRelation* strings = FindRelationType(relations, "/sharedStrings");
    shared_strings = strings ? ResolvePackageTarget(folder, strings->target) : "";
    const PackageRelation* style = FindRelationType(relations, "/styles");
    styles = style ? ResolvePackageTarget(folder, style->target) : "";
  }
  if (!zip.Contains(sheet))
    throw Exception(Utf8ToAnsi("Die Arbeitsmappe enthält kein Tabellenblatt."));

  std::vector<bool> date_styles;
  // Without styles, date_styles stays empty and every number is formatted plainly.
  if (!styles.empty() && zip.Contains(styles)) date_styles = ReadDateStyles(zip, styles);
  std::vector<std::string> strings;
  if (!shared_strings.empty() && zip.Contains(shared_strings))
    strings = ReadSharedStrings(zip, shared_strings);

  SheetProgress progress(options.progress);
  SheetCollector collector(options.max_cells);
  SheetDecoder decoder(sheet, collector, strings, date_styles, book.date1904);
  // The stated size serves only as the progress total; the bytes actually counted come from the
  // stream.
  std::uint64_t total = zip.StatedSize(sheet);
  ReadRecords(
      zip, sheet,
      [&decoder](std::uint32_t type, std::string_view record) {
        return decoder.OnRecord(type, record);
      },
      [&](std::uint64_t done) { progress.Report(done, total, SheetProgressKind::kBytes); });
  // Delivery waits until the sheet has been streamed completely.
  collector.Deliver(sink, progress);
}

}  // namespace av
