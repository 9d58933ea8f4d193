// Cuts the bytes of an xlsb part (MS-XLSB) into records as they arrive from
// the zip container. A record header is a type of one or two bytes and a
// size of one to four bytes, each byte giving 7 bits, low first, with the
// high bit announcing another byte. A record that spans pieces is gathered
// first; the buffer only ever holds bytes that were really unpacked, so a
// stated size never decides an allocation. Used by one reader on the
// reading thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace av {

class XlsbRecordSplitter {
 public:
  // Receives each record's type and data; answers false to stop.
  using Handler = std::function<bool(std::uint32_t type, std::string_view data)>;

  // `part` names the part for messages.
  XlsbRecordSplitter(std::string part, Handler handler)
      : part_(std::move(part)), handler_(std::move(handler)) {}

  // The next piece of the part; false once the handler asked to stop.
  // Throws av::Exception on a malformed header.
  bool Feed(const char* data, std::size_t size);
  // The end of the part; throws when a record was cut off.
  void Finish();

 private:
  std::string part_;
  Handler handler_;
  std::string buffer_;
  bool stopped_ = false;
};

}  // namespace av
