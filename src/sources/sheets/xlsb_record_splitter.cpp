/*
 * Cuts a part into records piece by piece. Feed parses every complete record in the bytes it has.
 * When nothing is pending it reads straight from the caller's piece; otherwise it appends the
 * piece to buffer_ and reads from there. The unfinished tail stays in buffer_ for the next call.
 * When the handler answers false, stopped_ is set and the buffer cleared, so later Feeds return
 * false and Finish stays quiet. Otherwise, bytes left over at Finish mean a record was cut off.
 */
#include "sources/sheets/xlsb_record_splitter.h"

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/byte_reader.h"

namespace av {

namespace {

// Reads a header at the start of `bytes`; false when more bytes are needed.
// Throws on a type longer than two bytes or a size longer than four.
bool ReadHeader(std::string_view bytes, std::uint32_t& type, std::uint32_t& size,
                std::size_t& length, const std::string& part) {
  std::size_t at = 0;
  // Seven bits per byte, low first: bytes 0x81 0x01 give 1 | 1<<7 = 129. Running out of bytes
  // mid-number returns false so the caller waits for more.
  auto read_number = [&](int max_bytes, std::uint32_t& value) {
    value = 0;
    for (int i = 0;; ++i) {
      if (at >= bytes.size()) return false;
      auto byte = static_cast<unsigned char>(bytes[at++]);
      value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) return true;
      // Throws after max_bytes bytes that all carry the high bit; the empty reader only supplies
      // the part's name to the message.
      if (i + 1 == max_bytes) ByteReader("", part).Fail("ungültiger Datensatzkopf");
    }
  };
  if (!read_number(2, type) || !read_number(4, size)) return false;
  // Header length, so the record data starts at this offset.
  length = at;
  return true;
}

}  // namespace

bool XlsbRecordSplitter::Feed(const char* data, std::size_t size) {
  if (stopped_) return false;
  std::string_view input(data, size);
  // With leftover bytes the new piece joins them in buffer_; otherwise the caller's bytes are
  // parsed directly without copying.
  bool buffered = !buffer_.empty();
  if (buffered) {
    buffer_.append(input);
    input = buffer_;
  }
  std::size_t position = 0;
  for (;;) {
    std::string_view rest = input.substr(position);
    std::uint32_t type = 0, record_size = 0;
    std::size_t header = 0;
    if (!ReadHeader(rest, type, record_size, header, part_)) break;
    // An incomplete record waits; header never exceeds rest.size(), so the subtraction cannot
    // wrap.
    if (record_size > rest.size() - header) break;
    position += header + record_size;
    // The data view points into `input` and is valid only during the handler call.
    if (!handler_(type, rest.substr(header, record_size))) {
      stopped_ = true;
      buffer_.clear();
      return false;
    }
  }
  if (buffered) {
    // Drops the consumed prefix; a 100-byte buffer with records through byte 90 keeps 10 bytes.
    buffer_.erase(0, position);
  } else {
    // Copies only the unconsumed tail of the caller's piece.
    buffer_.assign(input.substr(position));
  }
  return true;
}

void XlsbRecordSplitter::Finish() {
  if (!stopped_ && !buffer_.empty())
    ByteReader("", part_).Fail("Datensatz über das Dateiende hinaus");
}

}  // namespace av
