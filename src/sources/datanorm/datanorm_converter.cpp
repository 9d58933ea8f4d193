#include "sources/datanorm/datanorm_converter.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <thread>

#include "common/error.h"
#include "common/file_routines.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "common/progress.h"
#include "engine/file_write_stream.h"
#include "platform/env.h"
#include "sources/datanorm/datanorm_catalog.h"
#include "sources/datanorm/datanorm_rows.h"

namespace av {
namespace {

using namespace datanorm;

constexpr std::string_view kHeaderV4 =
    "Artikelnummer;Text;Preis;Preis_Ohne_Preiseinheit;Einheit;Langtext;Code;Preiseinheit;"
    "Verpackungseinheit;WGR;Warengruppe;Einkaufspreis";
constexpr std::string_view kHeaderPrices = "Artikelnummer;Preis;Code";

// Catalogs from this size on merge and sort side by side.
constexpr std::size_t kSideBySideFrom = 10000;

std::string_view DropBom(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// Runs first on a thread of its own and second on this one, when a second
// core is there (on failure to start a thread, one after the other).
void SideBySide(const std::function<void()>& first, const std::function<void()>& second) {
  if (std::thread::hardware_concurrency() < 2) {
    first();
    second();
    return;
  }
  std::exception_ptr error;
  std::thread thread;
  try {
    thread = std::thread([&] {
      try {
        first();
      } catch (...) {
        error = std::current_exception();
      }
    });
  } catch (const std::exception&) {
    first();
  }
  try {
    second();
  } catch (...) {
    if (thread.joinable()) thread.join();
    throw;
  }
  if (thread.joinable()) thread.join();
  if (error) std::rethrow_exception(error);
}

// Price mode: up to three prices per P record, each a row of its own.
void WritePriceRows(const FileText& text, std::size_t from, ProgressReporter& progress,
                    std::string& out, const std::function<void(std::string&)>& flush) {
  out += kHeaderPrices;
  out += "\r\n";
  Fields f;
  std::string scratch;
  std::string_view line;
  std::size_t count = 0;
  const char* const begin = text.bytes().data();
  const char* const end = begin + text.bytes().size();
  for (const char* p = begin + from; p < end;) {
    const char* const start = p;
    p = NextLine(p, end, line);
    if ((++count & 0xFFF) == 0) progress.Report(start - begin);
    if (line.empty() || line[0] != 'P') continue;
    f.Split(text.Decode(line, scratch));
    for (std::size_t g = 2; g <= 20; g += 9) {
      if (f[g].empty()) break;
      AppendCsvValue(out, f[g]);
      out += ';';
      AppendCsvValue(out, FormattedPrice(f[g + 2]));
      out += ';';
      const std::int64_t flag = IntOf(f[g + 1], 0);
      AppendCsvValue(out, flag == 1 ? "Brutto" : flag == 2 ? "Netto" : "");
      out += "\r\n";
    }
    if (flush && out.size() >= kOutputBlock) flush(out);
  }
}

}  // namespace

void TDataNormConverter::Run(std::string_view datanorm_text, std::string_view wrg,
                             std::string_view rab, std::string& out,
                             const std::function<void(std::string&)>& flush) {
  const FileText text(DropBom(datanorm_text), (options & kOemToAnsi) != 0);
  const std::string_view bytes = text.bytes();
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  ProgressReporter progress(static_cast<std::int64_t>(bytes.size()), ProgressKind::kBytes);

  // Line 0 is the header; the first A, B, T or P record after it decides
  // between article and price mode.
  std::string_view line;
  const char* const line1 = begin < end ? NextLine(begin, end, line) : end;
  version5_ = line.substr(0, 6) == "V;050;";
  bool price_mode = false;
  for (const char* p = line1; p < end;) {
    p = NextLine(p, end, line);
    if (line.empty()) continue;
    const char c = line[0];
    if (c == 'A' || c == 'B' || c == 'T' || c == 'P') {
      price_mode = c == 'P';
      break;
    }
  }

  if (price_mode) {
    WritePriceRows(text, static_cast<std::size_t>(line1 - begin), progress, out, flush);
    progress.Finish();
    return;
  }

  const bool oem = (options & kOemToAnsi) != 0;
  ArticleCatalog catalog(text, version5_, merge == kMergeTexts, (options & kCleanShortTexts) != 0);
  catalog.Read(static_cast<std::uint64_t>(line1 - begin), progress);
  // The merge and the sort touch different parts of the catalog.
  const auto merge_texts = [&] { catalog.MergeTexts(); };
  const auto sort = [&] { catalog.SortByShortText(); };
  if (catalog.size() >= kSideBySideFrom) {
    SideBySide(merge_texts, sort);
  } else {
    merge_texts();
    sort();
  }

  const GroupTable rab_table(rab, oem);
  const GroupTable wrg_table(wrg, oem);
  RowOptions row_options;
  row_options.format_long_text = (options & kFormatLongText) != 0;
  row_options.clean_short_texts = (options & kCleanShortTexts) != 0;
  row_options.clean_long_text = (options & kCleanLongText) != 0;
  row_options.price_per_unit = (options & kPricePerUnit) != 0;
  const RowSources sources{text, catalog, version5_, row_options, rab_table, wrg_table};
  out += kHeaderV4;
  if (version5_) out += ";Bilder";
  out += "\r\n";
  WriteRows(sources, out, flush);
  progress.Finish();
}

std::string TDataNormConverter::ConvertText(std::string_view datanorm_text, std::string_view wrg,
                                            std::string_view rab) {
  std::string out;
  out.reserve(datanorm_text.size());
  Run(datanorm_text, wrg, rab, out, {});
  return out;
}

void TDataNormConverter::Convert() {
  platform::Env& env = platform::Env::Current();
  auto read = [&](const std::string& path) {
    std::string bytes;
    if (FileExists(path)) bytes = env.ReadFile(path);
    return bytes;
  };
  // Side files beside the input: same name, extension .WRG / .RAB (either case).
  auto side = [&](const char* upper, const char* lower) {
    const std::string ext = ExtractFileExt(input_file);
    const std::string base = input_file.substr(0, input_file.size() - ext.size());
    if (FileExists(base + upper)) return read(base + upper);
    return read(base + lower);
  };
  // The input is mapped rather than read: its pages come straight from the
  // file cache, and the articles refer to their lines in it.
  std::unique_ptr<platform::MappedFile> input;
  if (FileExists(input_file)) input = env.MapFile(input_file);
  const std::string wrg = side(".WRG", ".wrg");
  const std::string rab = side(".RAB", ".rab");

  ForceFolder(ExtractFilePath(output_file));
  FileWriteStream stream(output_file);
  std::string block;
  block.reserve(2 * kOutputBlock);
  const auto flush = [&](std::string& full) {
    stream.Write(full.data(), full.size());
    full.clear();
  };
  Run(input ? input->Data() : std::string_view(), wrg, rab, block, flush);
  flush(block);
  stream.Commit();
}

std::string ConvertDataNorm(const std::string& input_file) {
  TDataNormConverter converter;
  converter.input_file = input_file;
  converter.output_file = TempFolder() + "ConvertDataNorm.csv";
  converter.options = TDataNormConverter::kAllOptions;
  converter.merge = TDataNormConverter::kMergeTexts;
  try {
    platform::Env& env = platform::Env::Current();
    if (env.FileExists(converter.output_file)) env.DeleteFile(converter.output_file);
    converter.Convert();
  } catch (const std::exception&) {
    // The caller falls back to offering the file itself as CSV.
    return {};
  }
  return converter.output_file;
}

}  // namespace av
