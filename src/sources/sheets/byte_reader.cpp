/*
 * Decodes little-endian values with bounds checks. Every read goes through Take, which refuses
 * counts beyond the remaining bytes and advances the position. Fail turns any problem into the
 * damaged-workbook exception, prefixed with the part name.
 */
#include "sources/sheets/byte_reader.h"

#include <cstring>

#include "common/code_page.h"
#include "common/error.h"

namespace av {

std::string DamagedWorkbookMessage(const std::string& detail) {
  return Utf8ToAnsi("Die Arbeitsmappe ist beschädigt und kann nicht gelesen werden (") + detail +
         ").";
}

void ByteReader::Fail(std::string_view what) const {
  throw Exception(DamagedWorkbookMessage(std::string(part_) + ": " + Utf8ToAnsi(what)));
}

std::string_view ByteReader::Take(std::uint64_t count) {
  // The count stays 64-bit and is compared with remaining() before any addition, so a huge length
  // read from the file cannot wrap position_.
  if (count > remaining()) Fail("Daten enden zu früh");
  std::string_view bytes = data_.substr(position_, static_cast<std::size_t>(count));
  position_ += static_cast<std::size_t>(count);
  return bytes;
}

std::uint16_t ByteReader::U16() {
  std::string_view b = Take(2);
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                    static_cast<unsigned char>(b[1]) << 8);
}

std::uint32_t ByteReader::U32() {
  std::string_view b = Take(4);
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(b[i]);
  return value;
}

double ByteReader::F64() {
  std::string_view b = Take(8);
  std::uint64_t bits = 0;
  // Bytes 00 00 00 00 00 00 F0 3F give the bit pattern of 1.0.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[i]);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace av
