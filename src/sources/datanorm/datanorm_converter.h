// TDataNormConverter: a DATANORM 4 or 5 file (with its .WRG goods-group and
// .RAB discount-group side files) into one semicolon-separated CSV file with
// a fixed header, one row per article (article mode) or one row per price
// (price mode, a file of P records). Output is Windows-1252 with CR LF.
//
// Supplier files are untrusted: broken records convert as far as they go,
// nothing in the bytes can crash the converter. Input is read as CP850
// unless its bytes are valid UTF-8 holding non-ASCII characters.
//
// One converter per conversion, one thread at a time (the main thread runs
// conversions; reports progress in bytes through ReportProgress).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  bool version5_ = false;
};

// The system's DATANORM conversion: TempFolder() + "ConvertDataNorm.csv"
// written with all options; the empty text when the conversion failed.
std::string ConvertDataNorm(const std::string& input_file);

// Helpers of the conversion, exposed for tests.
namespace datanorm {

// The price field with two implied decimals: "12345" -> "123,45", "5" ->
// ",05"; empty for an empty field or one longer than 20 characters.
std::string FormattedPrice(std::string_view field);

// Price unit quantity for a version-4 code ("1" for codes outside 1-9).
std::string PriceUnitV4(std::string_view field);
// Price unit quantity for a version-5 field: 1-4 are codes for 1 to 1000,
// a literal power of ten stands for itself, anything else means 1.
std::string PriceUnitV5(std::string_view field);

// Finishing of a long text that carries the line markers (CR LF, CR, LF).
std::string TidyLongText(std::string_view text);
// Blanks collapsed, "<b>", "</b>" and "<br>" removed.
std::string CleanText(std::string_view text);

}  // namespace datanorm

}  // namespace av
