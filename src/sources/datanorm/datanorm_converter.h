// TDataNormConverter: a DATANORM 4 or 5 file (with its .WRG goods-group and
// .RAB discount-group side files) into one semicolon-separated CSV file with
// a fixed header, one row per article (article mode) or one row per price
// (price mode, a file of P records). Output is Windows-1252 with CR LF.
//
// Supplier files are untrusted: broken records convert as far as they go,
// nothing in the bytes can crash the converter. Input is read as CP850
// unless its bytes are valid UTF-8 holding non-ASCII characters.
//
// Big files are the rule (hundreds of MB): Convert reads the file through a
// memory map, keeps the articles as offsets of their lines in it and writes
// the CSV in blocks, so memory beyond the mapped file is a few dozen bytes
// per article. Big catalogs are sorted and formatted with a few helper
// threads of the conversion's own, joined before it returns.
//
// One converter per conversion, one thread at a time (the main thread runs
// conversions; reports progress in bytes through ReportProgress).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The helpers of the conversion (datanorm::FormattedPrice, TidyLongText ...).
#include "sources/datanorm/datanorm_text.h"

namespace av {

class TDataNormConverter {
 public:
  // Option bits.
  static constexpr std::uint8_t kOemToAnsi = 1;
  static constexpr std::uint8_t kFormatLongText = 2;
  static constexpr std::uint8_t kCleanShortTexts = 4;
  static constexpr std::uint8_t kCleanLongText = 8;
  static constexpr std::uint8_t kPricePerUnit = 16;
  static constexpr std::uint8_t kAllOptions = 31;

  // The long-text and image merge runs only with this merge setting.
  static constexpr int kMergeTexts = 2;

  std::string input_file;
  std::string output_file;
  std::uint8_t options = kAllOptions;
  int merge = kMergeTexts;

  // Reads input_file (and its side files) and replaces output_file. Throws
  // av::Exception / av::IoError when reading or writing fails.
  void Convert();

  // The CSV text for a DATANORM text already in memory; side files are the
  // texts of the .WRG and .RAB files (empty: none). For tests and the fuzzer.
  std::string ConvertText(std::string_view datanorm, std::string_view wrg = {},
                          std::string_view rab = {});

  // Set while reading: line 0 begins with "V;050;".
  bool version5() const { return version5_; }

 private:
  // Converts into out; with a flush callback, out is handed to it (and
  // emptied) whenever it holds a block worth writing.
  void Run(std::string_view datanorm, std::string_view wrg, std::string_view rab, std::string& out,
           const std::function<void(std::string&)>& flush);

  bool version5_ = false;
};

// The system's DATANORM conversion: TempFolder() + "ConvertDataNorm.csv"
// written with all options; the empty text when the conversion failed.
std::string ConvertDataNorm(const std::string& input_file);

}  // namespace av
