// Feeds arbitrary bytes to the ods reader as an OpenDocument spreadsheet (zip, content.xml).
// The reader opens a path, so the input goes through a scratch file.
#include <cstddef>
#include <cstdint>

#include "common/error.h"
#include "sheet_fuzz.h"
#include "sources/sheets/ods_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path = av::fuzz::WriteInput(data, size, ".ods");
  av::fuzz::CountingSink sink;
  try {
    av::OdsReader().Read(path, sink, av::fuzz::FuzzOptions());
  } catch (const av::Exception&) {
  }
  return 0;
}
