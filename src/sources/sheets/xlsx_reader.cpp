/*
 * Reads the first worksheet of an xlsx, xlsm, xltx or xltm package. Read follows the package
 * relations to the workbook part, where WorkbookHandler takes the 1904 flag and the first sheet's
 * relation id. The styles and shared strings are then parsed into vectors, and finally
 * SheetHandler streams the sheet into a SheetCollector. Each handler is fed by an XmlStream. They
 * keep flags and a phonetic depth between callbacks because element text can arrive in several
 * pieces. IsBuiltInDateFormat and IsDateFormatCode are defined here and are used by the xlsb
 * reader too.
 */
#include "sources/sheets/xlsx_reader.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "platform/env.h"
#include "sources/sheets/cell_text.h"
#include "sources/sheets/package_relations.h"
#include "sources/sheets/sheet_collector.h"
#include "sources/sheets/xml_stream.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

std::string Extension(const std::string& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("/\\");
  // Same rule as the xlsb reader: the dot must follow the last separator. The result is
  // lower-cased.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return AnsiLowerCase(path.substr(dot + 1));
}

// Non-negative decimal number, or -1.
long long ParseIndex(const char* text) {
  // Null or empty input gives -1. So does any non-digit, including a sign or a decimal point: "12"
  // gives 12, "-3" and "1.0" give -1.
  if (text == nullptr || *text == 0) return -1;
  long long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    // Values above 2^40 give -1, which keeps value * 10 from ever overflowing.
    if (value > (1ll << 40)) return -1;
  }
  return value;
}

void ParsePart(ZipArchive& zip, const std::string& name, XmlHandler& handler) {
  XmlStream xml(handler, name);
  zip.Stream(name, [&xml](const char* data, std::size_t size) { return xml.Feed(data, size); });
  // Finish runs after the last piece has been fed.
  xml.Finish();
}

class WorkbookHandler : public XmlHandler {
 public:
  std::string first_sheet_id;
  bool date1904 = false;
  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "workbookPr") {
      const char* value = XmlAttribute(attributes, "date1904");
      // "1" or "true" sets the flag; any other value, or a later workbookPr without it, clears it.
      date1904 = value && (std::string_view(value) == "1" || std::string_view(value) == "true");
    } else if (name == "sheet" && first_sheet_id.empty()) {
      const char* id = XmlAttribute(attributes, "id");
      if (id) first_sheet_id = id;
    }
  }
  void EndElement(std::string_view) override {}
  void Text(std::string_view) override {}
};

class StylesHandler : public XmlHandler {
 public:
  std::vector<bool> xf_is_date;
  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "numFmt") {
      long long id = ParseIndex(XmlAttribute(attributes, "numFmtId"));
      const char* code = XmlAttribute(attributes, "formatCode");
      // A numFmt without a valid id or a code is ignored.
      if (id >= 0 && code) custom_[id] = IsDateFormatCode(code);
    } else if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      long long id = ParseIndex(XmlAttribute(attributes, "numFmtId"));
      // Resolved as each xf arrives, so only numFmt elements seen before it are consulted. A
      // missing id is -1 and is not a date.
      auto found = custom_.find(id);
      xf_is_date.push_back(found != custom_.end() ? found->second
                                                  : IsBuiltInDateFormat(static_cast<int>(id)));
    }
  }
  void EndElement(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void Text(std::string_view) override {}

 private:
  std::map<long long, bool> custom_;
  bool in_cell_xfs_ = false;
};

// Rich text runs and phonetic hints: the text is every <t> of an item except
// those inside <rPh>.
class SharedStringsHandler : public XmlHandler {
 public:
  std::vector<std::string> strings;
  void StartElement(std::string_view name, const char**) override {
    if (name == "si") {
      // Each si starts a fresh string.
      current_.clear();
      in_item_ = true;
    } else if (name == "rPh") {
      // A depth count, so text under nested or consecutive rPh elements stays out.
      ++phonetic_;
    } else if (name == "t" && in_item_ && phonetic_ == 0) {
      in_text_ = true;
    }
  }
  void EndElement(std::string_view name) override {
    if (name == "si") {
      // Every si adds one entry, even an empty one, which keeps positions aligned with the indexes
      // in s cells.
      strings.push_back(Utf8ToAnsi(current_));
      in_item_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "t") {
      in_text_ = false;
    }
  }
  void Text(std::string_view text) override {
    if (in_text_) current_.append(text);
  }

 private:
  std::string current_;
  bool in_item_ = false;
  bool in_text_ = false;
  int phonetic_ = 0;
};

// "B12" to column 1 and row 11; false when the reference is malformed.
bool ParseCellReference(const char* text, long long& row, long long& column) {
  column = 0;
  const char* p = text;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
    // Letters count in base 26 without a zero digit, lower-cased by | 0x20: "AB" gives 1*26+2 =
    // 28, then column 27 after the decrement.
    column = column * 26 + ((*p | 0x20) - 'a' + 1);
    // Rejects references with an absurdly long run of letters.
    if (column > (1 << 20)) return false;
    ++p;
  }
  if (p == text) return false;
  long long number = ParseIndex(p);
  // Needs at least one letter and a row of 1 or more made only of digits: "A0" and "B12x" fail.
  if (number <= 0) return false;
  row = number - 1;
  column -= 1;
  return true;
}

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(SheetCollector& collector, const std::vector<std::string>& strings,
               const std::vector<bool>& xf_is_date, bool date1904)
      : collector_(collector), strings_(strings), xf_is_date_(xf_is_date), date1904_(date1904) {}

  void StartElement(std::string_view name, const char** attributes) override {
    if (name == "row") {
      long long number = ParseIndex(XmlAttribute(attributes, "r"));
      // A row without a valid r follows the previous one; row_ starts at -1, so the first such row
      // is 0.
      row_ = number > 0 ? number - 1 : row_ + 1;
      // A cell without r in this row will get column 0.
      column_ = -1;
    } else if (name == "c") {
      // Defaults for a cell without r: the current row and the column after the last cell.
      long long row = row_, column = column_ + 1;
      const char* reference = XmlAttribute(attributes, "r");
      if (reference && !ParseCellReference(reference, row, column))
        throw Exception(Utf8ToAnsi("Die Arbeitsmappe ist beschädigt: ungültiger Zellbezug \"") +
                        Utf8ToAnsi(reference) + "\".");
      // A cell before any row element would otherwise land in row -1.
      if (row < 0) row = 0;
      cell_row_ = row;
      column_ = column;
      const char* type = XmlAttribute(attributes, "t");
      // A cell without t is a number.
      type_ = type ? type : "n";
      long long style = ParseIndex(XmlAttribute(attributes, "s"));
      // A style outside the cell-XF list is not a date.
      is_date_ = style >= 0 && static_cast<std::size_t>(style) < xf_is_date_.size() &&
                 xf_is_date_[static_cast<std::size_t>(style)];
      // Both text buffers are cleared per cell, since Text only appends.
      value_.clear();
      inline_.clear();
      in_cell_ = true;
    } else if (in_cell_ && name == "v") {
      in_value_ = true;
    } else if (in_cell_ && name == "rPh") {
      ++phonetic_;
    } else if (in_cell_ && name == "t" && phonetic_ == 0) {
      in_inline_ = true;
    }
  }

  void EndElement(std::string_view name) override {
    if (name == "v") {
      in_value_ = false;
    } else if (name == "t") {
      in_inline_ = false;
    } else if (name == "rPh") {
      --phonetic_;
    } else if (name == "c" && in_cell_) {
      in_cell_ = false;
      // Values are capped at 2^30 before the narrowing casts.
      collector_.Set(static_cast<std::uint32_t>(std::min<long long>(cell_row_, 1ll << 30)),
                     static_cast<std::uint32_t>(std::min<long long>(column_, 1ll << 30)),
                     CellText());
      // A following row element without r then continues from this cell's row.
      row_ = cell_row_;
    }
  }

  void Text(std::string_view text) override {
    if (in_value_) value_.append(text);
    if (in_inline_) inline_.append(text);
  }

 private:
  std::string CellText() const {
    // An inline string takes its t text even when a v element is present.
    if (type_ == "inlineStr") return Utf8ToAnsi(inline_);
    if (value_.empty()) return "";  // a styled but empty cell
    if (type_ == "s") {
      long long index = ParseIndex(value_.c_str());
      if (index < 0 || static_cast<std::size_t>(index) >= strings_.size())
        throw Exception(Utf8ToAnsi(
            "Die Arbeitsmappe ist beschädigt: eine Zelle verweist auf einen fehlenden Text."));
      return strings_[static_cast<std::size_t>(index)];
    }
    // Any value other than "0" is true.
    if (type_ == "b") return FormatSheetBool(value_ != "0");
    if (type_ == "d") {
      auto date = FormatIsoDateTime(value_);
      // An ISO date that FormatIsoDateTime cannot handle is kept as written.
      return date ? *date : Utf8ToAnsi(value_);
    }
    if (type_ == "n") {
      auto number = ParseSheetNumber(value_);
      // A number that does not parse is kept as its text.
      if (!number) return Utf8ToAnsi(value_);
      return is_date_ ? FormatSheetSerialDate(*number, date1904_) : FormatSheetNumber(*number);
    }
    // "str" (a formula's text result), "e" (an error such as #DIV/0!) and
    // anything unknown: the cached text as it stands.
    return Utf8ToAnsi(value_);
  }

  SheetCollector& collector_;
  const std::vector<std::string>& strings_;
  const std::vector<bool>& xf_is_date_;
  bool date1904_;
  // -1 so that a first row without r becomes row 0.
  long long row_ = -1;
  long long column_ = -1;
  long long cell_row_ = 0;
  std::string type_;
  bool is_date_ = false;
  std::string value_;
  std::string inline_;
  bool in_cell_ = false;
  bool in_value_ = false;
  bool in_inline_ = false;
  int phonetic_ = 0;
};

}  // namespace

bool IsBuiltInDateFormat(int id) {
  // Two ranges of built-in format ids count as dates: 14 to 22 and 45 to 47.
  return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

bool IsDateFormatCode(std::string_view code) {
  // Looks for a date or time letter outside quoted literals, bracketed sections and escaped
  // characters. "dd/mm/yyyy" is a date at its first d, "0.00" is not. Neither is "[Red]0", whose d
  // lies inside brackets, or "General", which has none of the letters.
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      std::size_t end = code.find('"', i + 1);
      // An unterminated quote or bracket means the code is not a date.
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '[') {
      std::size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos) return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is literal or a fill/space placeholder
    } else {
      char lower = static_cast<char>(c | 0x20);
      if (lower == 'd' || lower == 'm' || lower == 'y' || lower == 'h' || lower == 's') return true;
    }
  }
  return false;
}

bool XlsxReader::SupportsFile(const std::string& path) const {
  std::string extension = Extension(path);
  return extension == "xlsx" || extension == "xlsm" || extension == "xltx" || extension == "xltm";
}

void XlsxReader::Read(const std::string& path, SheetSink& sink,
                      const SheetReadOptions& options) const {
  auto file = platform::Env::Current().MapFile(path);
  std::string_view data = file->Data();
  // The encryption test comes first so that, for a file both tests accept, the encryption message
  // wins.
  if (IsEncryptedOlePackage(data)) throw Exception(EncryptedWorkbookMessage());
  if (IsOleCompoundFile(data))
    throw Exception(Utf8ToAnsi(
        "Die Datei ist eine Arbeitsmappe im alten Excel-Format (xls), nicht im xlsx-Format."));
  ZipArchive zip(data, options.max_unpacked_bytes);

  // Used when the root relations name no office document.
  std::string workbook = "xl/workbook.xml";
  const auto root = ReadPackageRelations(zip, "_rels/.rels");
  if (const PackageRelation* office = FindRelationType(root, "/officeDocument"))
    workbook = ResolvePackageTarget("", office->target);
  if (!zip.Contains(workbook))
    throw Exception(Utf8ToAnsi("Die Datei ist keine Excel-Arbeitsmappe (es fehlt ") + workbook +
                    ").");
  WorkbookHandler book;
  ParsePart(zip, workbook, book);

  const std::string folder = PackageFolderOf(workbook);
  // Defaults used only without a workbook relations part. With one, an unlisted shared-strings or
  // styles part becomes "".
  std::string sheet = folder + "worksheets/sheet1.xml";
  std::string shared_strings = folder + "sharedStrings.xml";
  std::string styles = folder + "styles.xml";
  if (zip.Contains(PackageRelationsOf(workbook))) {
    const auto relations = ReadPackageRelations(zip, PackageRelationsOf(workbook));
    // The first sheet's target is taken without checking its relation type. An empty or unknown id
    // keeps the sheet1.xml default.
    auto found = relations.find(book.first_sheet_id);
    if (found != relations.end()) sheet = ResolvePackageTarget(folder, found->second.target);
    const PackageRelation* strings = FindRelationType(relations, "/sharedStrings");
    shared_strings = strings ? ResolvePackageTarget(folder, strings->target) : "";
    const PackageRelation* style = FindRelationType(relations, "/styles");
    styles = style ? ResolvePackageTarget(folder, style->target) : "";
  }
  if (!zip.Contains(sheet))
    throw Exception(Utf8ToAnsi("Die Arbeitsmappe enthält kein Tabellenblatt."));

  StylesHandler style_table;
  // Without styles, xf_is_date stays empty and every number is formatted plainly.
  if (!styles.empty() && zip.Contains(styles)) ParsePart(zip, styles, style_table);
  SharedStringsHandler strings;
  if (!shared_strings.empty() && zip.Contains(shared_strings))
    ParsePart(zip, shared_strings, strings);

  SheetProgress progress(options.progress);
  SheetCollector collector(options.max_cells);
  SheetHandler handler(collector, strings.strings, style_table.xf_is_date, book.date1904);
  {
    XmlStream xml(handler, sheet);
    // The stated size serves only as the progress total.
    std::uint64_t total = zip.StatedSize(sheet);
    std::uint64_t done = 0;
    zip.Stream(sheet, [&](const char* piece, std::size_t size) {
      done += size;
      progress.Report(done, total, SheetProgressKind::kBytes);
      return xml.Feed(piece, size);
    });
    // Finish comes after the last piece, so a document that ends early is reported here.
    xml.Finish();
  }
  // Cells go to the sink only after the whole sheet has been read.
  collector.Deliver(sink, progress);
}

}  // namespace av
