#include "sources/sheets/excel_values.h"

#include <cstring>

namespace av {

std::string ExcelErrorText(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    case 0x2B:
      return "#GETTING_DATA";
    default:
      return "#N/A";
  }
}

double DecodeRkNumber(std::uint32_t rk) {
  double value;
  if (rk & 2) {
    // Arithmetic shift of the signed 30-bit integer, written portably.
    auto bits = static_cast<std::int32_t>(rk & 0xFFFFFFFCu);
    value = static_cast<double>(bits / 4);
  } else {
    std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

}  // namespace av
