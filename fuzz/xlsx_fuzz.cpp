// Feeds arbitrary bytes to the xlsx reader as an Office Open XML workbook (zip, relations, XML
// parts). The reader opens a path, so the input goes through a scratch file.
#include <cstddef>
#include <cstdint>

#include "common/error.h"
#include "sheet_fuzz.h"
#include "sources/sheets/xlsx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = av::fuzz::WriteInput(data, size, ".xlsx");
  av::fuzz::CountingSink sink;
  try {
    av::XlsxReader().Read(path, sink, av::fuzz::FuzzOptions());
  } catch (const av::Exception&) {
  }
  return 0;
}
