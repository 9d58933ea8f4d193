// Feeds arbitrary bytes to the xls reader as an Excel 97/95 workbook (compound file, BIFF records,
// libfreexl). The reader opens a path, so the input goes through a scratch file.
#include <cstddef>
#include <cstdint>

#include "common/error.h"
#include "sheet_fuzz.h"
#include "sources/sheets/xls_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = av::fuzz::WriteInput(data, size, ".xls");
  av::fuzz::CountingSink sink;
  try {
    av::XlsReader().Read(path, sink, av::fuzz::FuzzOptions());
  } catch (const av::Exception&) {
  }
  return 0;
}
