// Arbitrary bytes as a message from the host pipe. The first byte picks the
// piece size in which a memory connection delivers the rest, which is read
// with ReadMessage (lengths up to 64 MiB, a short stream a failure); the
// data area, or the raw bytes when the frame failed, then goes to a
// TStreamStorage whose values are read by the names the protocol uses and
// by a name taken from the input, in an order the input picks. Nothing may
// crash, read outside the buffer or allocate beyond what arrived. Writing a
// name that reading found must throw; writing a new one must read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "hostlink/message_frame.h"
#include "hostlink/stream_storage.h"
#include "platform/pipe.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class MemoryConnection : public av::platform::PipeConnection {
 public:
  MemoryConnection(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  av::platform::PipeStatus Write(std::string_view, av::platform::PipeDeadline) override {
    return {};
  }
  av::platform::PipeStatus ReadSome(char* buffer, std::size_t size, std::size_t& received,
                                    av::platform::PipeDeadline) override {
    received = 0;
    if (bytes_.empty()) return av::platform::PipeStatus::Failure(av::platform::kPipeClosed);
    received = std::min({size, piece_, bytes_.size()});
    std::copy_n(bytes_.data(), received, buffer);
    bytes_.remove_prefix(received);
    return {};
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

constexpr std::size_t kPieces[] = {1, 3, 8, 16, 4096, 65536};
const char* const kNames[] = {"COMMAND", "INDEX", "DATA", "SYNC", "B", ""};

void ReadValues(av::TStreamStorage& storage, std::string_view order, const std::string& extra) {
  for (unsigned char pick : order) {
    const std::string name = pick % 7 == 6 ? extra : kNames[pick % 6];
    switch ((pick >> 3) % 3) {
      case 0:
        storage.ReadBooleanValue(name);
        break;
      case 1:
        storage.ReadIntegerValue(name);
        break;
      default: {
        const std::u16string text = storage.ReadTextValue(name);
        Check(text.size() * 2 <= storage.Bytes().size());
      }
    }
    Check(storage.ScanPosition() >= 0 && storage.ScanPosition() <= storage.Size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = kPieces[static_cast<unsigned char>(input[0]) % std::size(kPieces)];
  const std::string_view order = input.substr(1, std::min<std::size_t>(8, input.size() - 1));
  const std::string_view body = input.substr(1);

  MemoryConnection connection(body, piece);
  av::TMessageData message;
  const av::FrameResult result =
      av::ReadMessage(connection, message, av::platform::PipeDeadline::max());
  Check(message.Data().Bytes().size() <= body.size());
  Check(message.MessageID().size() <= body.size());

  av::TStreamStorage storage;
  storage.AppendReceived(result.ok() ? message.Data().Bytes() : body);
  const std::string extra(body.substr(0, std::min<std::size_t>(4, body.size())));
  ReadValues(storage, order, extra);

  // A name reading found cannot be written again; a fresh one reads back.
  if (storage.ReadIntegerValue("INDEX") != 0) {
    bool threw = false;
    try {
      storage.WriteIntegerValue("INDEX", 1);
    } catch (const av::Exception&) {
      threw = true;
    }
    Check(threw);
  }
  try {
    storage.WriteTextValue("FUZZ-NEW", u"x\u00e4");
    Check(storage.ReadTextValue("FUZZ-NEW") == u"x\u00e4");
  } catch (const av::Exception&) {
    // The input carried the name itself.
  }
  return 0;
}
