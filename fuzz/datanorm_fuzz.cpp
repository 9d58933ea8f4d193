// Feeds arbitrary bytes to the DATANORM converter as the main file; the first
// byte chooses whether a part of the input also serves as .WRG / .RAB text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/datanorm/datanorm_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view side;
  if (!bytes.empty() && (bytes[0] & 1)) {
    side = bytes.substr(bytes.size() / 2);
    bytes = bytes.substr(0, bytes.size() / 2);
  }
  av::TDataNormConverter converter;
  converter.options = bytes.empty() ? av::TDataNormConverter::kAllOptions
                                    : static_cast<std::uint8_t>(bytes[0] & 31);
  converter.ConvertText(bytes, side, side);
  return 0;
}
