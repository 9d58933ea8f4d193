// Feeds arbitrary bytes to the xlsb reader as a binary Excel workbook (zip,
// relations, MS-XLSB records), straight from memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/error.h"
#include "sheet_fuzz.h"
#include "sources/sheets/xlsb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  av::fuzz::CountingSink sink;
  try {
    av::XlsbReader().ReadBytes(std::string_view(reinterpret_cast<const char*>(data), size), sink,
                               av::fuzz::FuzzOptions());
  } catch (const av::Exception&) {
  }
  return 0;
}
