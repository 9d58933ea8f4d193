// A bounds-checked little-endian cursor over bytes read from a workbook. The
// binary readers (xls, xlsb) take every length they use from untrusted bytes;
// reading past the end throws av::Exception naming the part instead of
// touching memory that is not there. Any thread; one object per reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace av {

// "Die Arbeitsmappe ist beschädigt und kann nicht gelesen werden (<detail>)."
// `detail` is Windows-1252 text (usually a part name and what is wrong).
std::string DamagedWorkbookMessage(const std::string& detail);

class ByteReader {
 public:
  // `part` names the piece of the workbook for messages.
  ByteReader(std::string_view data, std::string_view part) : data_(data), part_(part) {}

  std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)[0]); }
  std::uint16_t U16();
  std::uint32_t U32();
  double F64();
  // `count` bytes as a view into the data.
  std::string_view Bytes(std::uint64_t count) { return Take(count); }
  void Skip(std::uint64_t count) { Take(count); }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }

  // Throws the damaged-workbook message naming the part; `what` is UTF-8.
  [[noreturn]] void Fail(std::string_view what) const;

 private:
  std::string_view Take(std::uint64_t count);

  std::string_view data_;
  std::string_view part_;
  std::size_t position_ = 0;
};

}  // namespace av
