// Workbook conversion of generated files: a 100,000-row, 12-column catalog
// written as xlsx (shared strings, a date column, numbers) and as ods, each
// converted by ConvertSpreadsheet in a child process (so that its peak
// memory is its own), several runs, median time. When gnumeric's ssconvert
// or LibreOffice is installed, the same files are converted to CSV by it too,
// for comparison.
//
//   sheet_bench [--rows N] [--runs N] [--dir FOLDER] [--keep]
//
// Target: under 5 s and under 500 MB per file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog_generator.h"
#include "common/code_page.h"
#include "platform/env.h"
#include "sources/convert/spreadsheet_converter.h"

namespace {

using Clock = std::chrono::steady_clock;
using Row = std::array<std::string, av::bench::kCatalogFieldCount>;

// Converts the ANSI text to UTF-8, then escapes &, <, > and the double quote for use in element
// text or attribute values. Other bytes below 0x20 are dropped except newline and tab, so a
// carriage return disappears, while UTF-8 bytes at 0x80 and above pass through. Example: "A&B"
// becomes "A&amp;B".
std::string XmlEscaped(const std::string& ansi) {
  std::string text = av::AnsiToUtf8(ansi);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
    }
  }
  return out;
}

void WriteZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
  int error = 0;
  // ZIP_TRUNCATE makes a rerun on the same path replace the old archive instead of adding to it.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    // With freep 0 libzip does not take ownership of the buffer, so each entry's bytes must stay
    // alive until zip_close. The caller's vector outlives the whole call, which keeps that true.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  // The archive is actually written here, so write failures show up only as this exception and not
  // at zip_file_add.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

// Column 6 (price) and 7 (price unit) are written as numbers, column 11 is
// replaced by a date; everything else is text.
bool IsNumberColumn(int column) {
  // Columns are zero-based: indices 6 and 7 are the seventh and eighth fields of a generated row.
  return column == 6 || column == 7;
}
constexpr int kDateColumn = 11;

std::string ColumnLetters(int column) {
  // Produces a single letter, so it covers columns 0 to 25 only: 0 gives "A", 11 gives "L".
  return std::string(1, static_cast<char>('A' + column));
}

// Turns a decimal comma into a dot so the cell value parses as a number: "12,50" becomes "12.50",
// and an empty field becomes "0".
std::string PriceValue(const std::string& ansi) {
  std::string value = ansi;
  std::replace(value.begin(), value.end(), ',', '.');
  return value.empty() ? "0" : value;
}

// Builds the worksheet XML and the shared-strings table in memory, then zips both with fixed
// package, workbook, relationship and style parts. Peak memory therefore grows with the row count.
void GenerateXlsx(const std::string& path, long rows) {
  av::bench::CatalogGenerator generator;
  Row row;
  std::vector<std::string> strings;
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  // Every call appends a new entry and returns its index, with no deduplication. Ten repeats of
  // the same text give ten shared-string entries, and the cell's <v> holds that index.
  auto shared = [&](const std::string& text) {
    strings.push_back(XmlEscaped(text));
    return std::to_string(strings.size() - 1);
  };
  // Row 1 holds the field names as shared strings, so data row r (counted from 0) is written as
  // spreadsheet row r + 2.
  sheet += "<row r=\"1\">";
  for (int c = 0; c < av::bench::kCatalogFieldCount; ++c) {
    sheet += "<c r=\"" + ColumnLetters(c) + "1\" t=\"s\"><v>" +
             shared(av::bench::CatalogFields()[c].name) + "</v></c>";
  }
  sheet += "</row>";
  for (long r = 0; r < rows; ++r) {
    generator.Next(row);
    const std::string n = std::to_string(r + 2);
    sheet += "<row r=\"" + n + "\">";
    for (int c = 0; c < av::bench::kCatalogFieldCount; ++c) {
      const std::string ref = ColumnLetters(c) + n;
      if (c == kDateColumn) {
        // Style s="1" is the second xf of cellXfs in styles.xml, the one with numFmtId 14 and
        // applyNumberFormat. The value cycles through 1000 consecutive integers starting at 45000,
        // one per row modulo 1000.
        sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(45000 + r % 1000) + "</v></c>";
      } else if (IsNumberColumn(c)) {
        sheet += "<c r=\"" + ref + "\"><v>" + PriceValue(row[c]) + "</v></c>";
      } else if (!row[c].empty()) {
        // Empty text fields get no <c> element at all, so the converter must treat missing cells
        // in a row as empty.
        sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + shared(row[c]) + "</v></c>";
      }
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  std::string sst = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
  // Entries are written in push order, which is the index order that the sheet's cells refer to.
  for (const auto& s : strings) sst += "<si><t xml:space=\"preserve\">" + s + "</t></si>";
  sst += "</sst>";
  WriteZip(
      path,
      {{"[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)"},
       {"_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
       {"xl/workbook.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Artikel" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
       {"xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
       {"xl/styles.xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
       {"xl/worksheets/sheet1.xml", sheet},
       {"xl/sharedStrings.xml", sst}});
}

// Writes the same rows as GenerateXlsx, but every cell is inline in content.xml: text as a string
// cell, prices as float cells and column 11 as a date cell. Both files are generated with a fresh
// CatalogGenerator, so they hold the same field data except column 11.
void GenerateOds(const std::string& path, long rows) {
  av::bench::CatalogGenerator generator;
  Row row;
  std::string content =
      R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet><table:table table:name="Artikel">)";
  auto text_cell = [&](const std::string& ansi) {
    // An empty text field still writes an empty cell, unlike the xlsx writer, so column positions
    // here come from counting cells.
    if (ansi.empty()) return std::string("<table:table-cell/>");
    return "<table:table-cell office:value-type=\"string\"><text:p>" + XmlEscaped(ansi) +
           "</text:p></table:table-cell>";
  };
  content += "<table:table-row>";
  for (int c = 0; c < av::bench::kCatalogFieldCount; ++c)
    content += text_cell(av::bench::CatalogFields()[c].name);
  content += "</table:table-row>";
  for (long r = 0; r < rows; ++r) {
    generator.Next(row);
    content += "<table:table-row>";
    for (int c = 0; c < av::bench::kCatalogFieldCount; ++c) {
      if (c == kDateColumn) {
        char date[64];
        // Month is 1 + r % 12 and day is 1 + r % 28, so r = 13 gives month 02 and day 14. Capping
        // the day at 28 keeps every day valid in every month.
        std::snprintf(date, sizeof date, "2024-%02ld-%02ld", 1 + r % 12, 1 + r % 28);
        content +=
            std::string("<table:table-cell office:value-type=\"date\" office:date-value=\"") +
            date + "\"><text:p>" + date + "</text:p></table:table-cell>";
      } else if (IsNumberColumn(c)) {
        const std::string value = PriceValue(row[c]);
        // office:value carries the dot form that is parsed, while the displayed paragraph keeps
        // the generated text with its comma.
        content += "<table:table-cell office:value-type=\"float\" office:value=\"" + value +
                   "\"><text:p>" + row[c] + "</text:p></table:table-cell>";
      } else {
        content += text_cell(row[c]);
      }
    }
    content += "</table:table-row>";
  }
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  // Entries are added in list order, so "mimetype" is the first entry of the archive.
  WriteZip(
      path,
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"META-INF/manifest.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
       {"content.xml", content}});
}

struct Run {
  double seconds = 0;
  double peak_mb = 0;
  bool ok = false;
};

// Runs `work` in a child process: wall time and the child's peak memory.
template <typename Work>
Run InChild(Work work) {
  // Flushes before fork; otherwise text still buffered in stdout would be copied into the child
  // and printed twice.
  std::fflush(stdout);
  const auto start = Clock::now();
  const pid_t child = fork();
  // The child exits with work's return value. In practice Exec only returns when the replacement
  // program could not be started, giving 127.
  if (child == 0) _exit(work());
  int status = 0;
  rusage usage{};
  // wait4 both reaps the child and fills its resource usage.
  wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // ru_maxrss is taken as kilobytes, so dividing by 1024 gives megabytes.
  run.peak_mb = usage.ru_maxrss / 1024.0;
  // Only a normal exit with status 0 counts as success. A crash, a signal or exit code 127 from a
  // failed exec marks the run as failed.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run Median(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  // Sorts by time only and returns the middle element; its peak memory comes from that same run.
  // With an even count the upper middle is taken: four runs give index 2, the third fastest.
  return runs[runs.size() / 2];
}

bool OnPath(const char* program) {
  // Asks the shell's `command -v`, so a program counts as available when /bin/sh can find it on
  // its PATH.
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

int Exec(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  // Only stdout is silenced; the converter's or tool's stderr messages still reach the terminal.
  if (!std::freopen("/dev/null", "w", stdout)) return 127;
  execvp(argv[0], argv.data());
  return 127;
}

// "(FAILED)" marks a run whose child did not exit with status 0; its time and memory are still
// shown.
void Report(const char* what, const Run& run) {
  std::printf("  %-24s %7.3f s  peak %6.0f MB%s\n", what, run.seconds, run.peak_mb,
              run.ok ? "" : "  (FAILED)");
}

}  // namespace

// The conversion alone, in a fresh process: sheet_bench --convert TYPE IN OUT.
int ConvertOnly(int type, const std::string& input, const std::string& output) {
  // Any exception from the converter becomes exit code 1 with its message on stderr, which the
  // parent's InChild reports as a failed run.
  try {
    av::TExcelToCSV converter(static_cast<std::uint8_t>(type));
    converter.Convert(input, output);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "conversion failed: %s\n", error.what());
    return 1;
  }
}

int main(int argc, char** argv) {
  // Child mode is checked before option parsing, because the parser would reject "--convert" with
  // the usage message.
  if (argc == 5 && !std::strcmp(argv[1], "--convert"))
    return ConvertOnly(std::atoi(argv[2]), argv[3], argv[4]);
  long rows = 100000;
  int runs = 3;
  std::string dir = "/tmp";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) {
      rows = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: sheet_bench [--rows N] [--runs N] [--dir FOLDER] [--keep]\n");
      return 2;
    }
  }
  av::platform::Env& env = av::platform::Env::Current();
  // The unique suffix gives each run its own folder under dir, so parallel runs or a left-over
  // --keep folder are not overwritten.
  const std::string base = dir + "/sheet_bench." + env.UniqueSuffix();
  env.CreateFolder(base);
  const std::string xlsx = base + "/katalog.xlsx";
  const std::string ods = base + "/katalog.ods";
  // Both workbooks are generated once, before any timing, and are reused for every run and every
  // tool.
  GenerateXlsx(xlsx, rows);
  GenerateOds(ods, rows);
  const bool ssconvert = OnPath("ssconvert");
  const bool soffice = OnPath("soffice");

  bool all_ok = true;
  std::printf("rows %ld, 12 columns, median of %d runs\n", rows, runs);
  for (const auto& entry :
       {std::pair{xlsx, av::kExcelSpreadsheet}, std::pair{ods, av::kOpenOfficeSpreadsheet}}) {
    // Plain names: lambdas cannot capture structured bindings everywhere yet.
    const std::string& file = entry.first;
    const auto type = entry.second;
    // Reads the whole file just to get its size; the name printed is the part after the last
    // slash.
    std::printf("%s (%.1f MB)\n", file.substr(file.rfind('/') + 1).c_str(),
                static_cast<double>(env.ReadFile(file).size()) / 1e6);
    std::vector<Run> ours, theirs, office;
    for (int r = 0; r < runs; ++r) {
      // Exec'd afresh, so that the peak memory is the conversion's own and
      // not the generator's.
      ours.push_back(InChild([&] {
        // Re-executes this same binary in --convert mode, passing the spreadsheet type constant as
        // a decimal string that ConvertOnly reads back with atoi.
        return Exec(
            {"/proc/self/exe", "--convert", std::to_string(type), file, base + "/ours.csv"});
      }));
      if (ssconvert)
        theirs.push_back(InChild([&] {
          return Exec({"ssconvert", file, base + "/ssconvert.csv"});
        }));
      if (soffice)
        office.push_back(InChild([&] {
          // soffice names its CSV after the input file and writes it into base, next to the
          // workbooks.
          return Exec({"soffice", "--headless", "--convert-to", "csv", "--outdir", base, file});
        }));
    }
    const Run mine = Median(ours);
    // Only our converter's result decides the exit code; failures of ssconvert or soffice are
    // printed but do not change it.
    all_ok = all_ok && mine.ok;
    Report("TExcelToCSV", mine);
    if (ssconvert) {
      const Run other = Median(theirs);
      Report("ssconvert", other);
      // A ratio above 1 means the other tool took longer than ours, e.g. 6.0 s against 2.0 s
      // prints 3.0 x.
      std::printf("  ssconvert / ours         %7.1f x\n", other.seconds / mine.seconds);
    }
    if (soffice) {
      const Run other = Median(office);
      Report("soffice --convert-to csv", other);
      std::printf("  soffice / ours           %7.1f x\n", other.seconds / mine.seconds);
    }
  }
  // Deletes the folder through the shell, workbooks and CSV outputs included; --keep leaves
  // everything in place for inspection.
  if (!keep) std::system(("rm -rf '" + base + "'").c_str());
  return all_ok ? 0 : 1;
}
