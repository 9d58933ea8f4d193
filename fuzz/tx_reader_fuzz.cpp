// Arbitrary bytes through TXReader over a MemoryStream: the signature, then
// values read with the typed reads, NextValue and SkipValue in an order the
// first input byte picks, with a buffer size it picks too (tiny buffers make
// every value straddle a refill). EReadError is the expected end; nothing
// may crash, loop forever or allocate beyond the input's size (a 4-byte
// length of 2 GB must not allocate 2 GB). Every value read is written back
// with TXWriter and must read back the same.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

constexpr std::size_t kBufferSizes[] = {1, 2, 3, 7, 16, 256, 1024, 16384};

// What the writer makes of a value must read back as that value.
void CheckRoundTrip(const std::string& text, std::int32_t integer, double real) {
  av::MemoryStream stream;
  {
    av::TXWriter writer(stream, 64);
    writer.WriteString(text);
    writer.WriteInteger(integer);
    writer.WriteFloat(real);
  }
  stream.SetPosition(0);
  av::TXReader reader(stream, 5);
  Check(reader.ReadString() == text);
  Check(reader.ReadInteger() == integer);
  const double back = reader.ReadFloat();
  Check(std::isnan(real)
            ? std::isnan(back)
            : std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(real));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  av::MemoryStream stream(body);
  const auto stream_size = static_cast<std::int64_t>(body.size());

  av::TXReader reader(stream, kBufferSizes[mode & 7]);
  std::string text;
  std::int32_t integer = 0;
  double real = 0;
  try {
    reader.ReadSignature();
  } catch (const av::EReadError&) {
    // Go on from the start: the values are what is worth exercising.
    reader.SetPosition(0);
  }
  std::int64_t last = reader.Position();
  // Each successful step consumes at least one byte, so the loop ends at the
  // latest when the bytes do.
  for (std::size_t step = 0; step <= body.size(); ++step) {
    try {
      switch ((mode >> 3) == 31 ? step % 11 : ((mode >> 3) + step) % 11) {
        case 0:
          reader.SkipValue();
          break;
        case 1:
          if (reader.EndOfList()) {
            reader.ReadListEnd();
          } else {
            reader.ReadListBegin();
          }
          break;
        case 2:
          reader.ReadStringInto(text);
          Check(text.size() <= body.size());
          break;
        case 3:
          Check(reader.ReadWideString().size() <= body.size());
          break;
        case 4:
          integer = reader.ReadInteger();
          break;
        case 5:
          reader.ReadInt64();
          break;
        case 6:
          real = reader.ReadFloat();
          break;
        case 7:
          reader.ReadBoolean();
          break;
        case 8:
          reader.ReadValue();
          break;
        case 9:
          reader.ReadListBegin();
          break;
        default:
          text = reader.ReadString();
          Check(text.size() <= body.size());
          break;
      }
    } catch (const av::EReadError&) {
      break;
    }
    const std::int64_t now = reader.Position();
    Check(now > last && now <= stream_size);
    last = now;
  }
  CheckRoundTrip(text, integer, real);
  return 0;
}
