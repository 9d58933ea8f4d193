/*
 * Encodes and decodes the pipe framing with fixed 8-byte little-endian lengths. These are built
 * and parsed byte by byte, so the layout does not depend on the machine's byte order. WriteMessage
 * sends the ID block, the data length and the data in chunks. ReadMessage mirrors it, checking
 * each length before reading and streaming the bytes straight into the message. Each failure is
 * reported as the step that failed plus the connection's error code, and TIPCClient turns that
 * step into its error text through FrameStepText.
 */
#include "hostlink/message_frame.h"

#include <algorithm>
#include <cerrno>
#include <string>

namespace av {

namespace {

void AppendInt64(std::string& out, std::int64_t value) {
  // The cast to unsigned makes the shift logical, so a negative value such as the close marker -1
  // gives eight 0xFF bytes.
  auto bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i) {
    out.push_back(static_cast<char>(bits & 0xFF));
    bits >>= 8;
  }
}

std::int64_t DecodeInt64(const char* bytes) {
  std::uint64_t bits = 0;
  // Walks from the last byte down, so bytes[0] ends up lowest: the bytes 01 00 00 00 00 00 00 00
  // decode to 1.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  return static_cast<std::int64_t>(bits);
}

FrameResult Failed(FrameStep step, int error) {
  return FrameResult{step, error};
}

// Reads an 8-byte length and checks its bounds.
FrameResult ReadLength(platform::PipeConnection& connection, FrameStep step,
                       platform::PipeDeadline deadline, std::int64_t& length) {
  char bytes[8];
  const platform::PipeStatus status = connection.ReadExact(bytes, sizeof bytes, deadline);
  if (!status.ok) return Failed(step, status.error);
  length = DecodeInt64(bytes);
  // Checked before any buffer is sized, so a garbage length cannot make the reader allocate. The
  // failure carries the step of the length being read: ID length or data size.
  if (length < 0 || length > kMaxFrameLength) return Failed(step, EBADMSG);
  return {};
}

// Reads a block of `length` bytes in chunks of at most 64 KiB, handing each
// piece to sink as it arrives; memory grows with what arrives, not with
// what was announced.
template <typename Sink>
platform::PipeStatus ReadBlock(platform::PipeConnection& connection, std::int64_t length,
                               platform::PipeDeadline deadline, Sink sink) {
  // The buffer never exceeds one chunk: a 10-byte ID gets a 10-byte buffer, while a 1 MiB data
  // area reuses one 64 KiB buffer over sixteen or more reads.
  std::string chunk(static_cast<std::size_t>(std::min<std::int64_t>(length, kFrameChunkSize)),
                    '\0');
  auto left = static_cast<std::size_t>(length);
  while (left > 0) {
    std::size_t received = 0;
    const platform::PipeStatus status =
        connection.ReadSome(chunk.data(), std::min(left, chunk.size()), received, deadline);
    if (!status.ok) return status;
    sink(std::string_view(chunk.data(), received));
    left -= received;
  }
  return {};
}

}  // namespace

std::string_view FrameStepText(FrameStep step) {
  switch (step) {
    case FrameStep::kNone:
      return {};
    case FrameStep::kWriteId:
      return "WriteFile failed while writing message ID";
    case FrameStep::kWriteSize:
      return "WriteFile failed while writing message data size";
    case FrameStep::kWriteChunk:
      return "WriteFile failed while writing message chunk";
    case FrameStep::kReadIdLength:
      return "ReadFile failed while reading message ID length";
    case FrameStep::kReadId:
      return "ReadFile failed while reading message ID";
    case FrameStep::kReadSize:
      return "ReadFile failed while reading message data size";
    case FrameStep::kReadData:
      return "ReadFile failed while reading message data";
  }
  // Reached only for a value outside the enumerators.
  return {};
}

FrameResult WriteMessage(platform::PipeConnection& connection, const IMessageData& message,
                         platform::PipeDeadline deadline) {
  const std::string& id = message.MessageID();
  std::string head;
  // The length and the ID go out in a single write, as the framing requires.
  head.reserve(8 + id.size());
  AppendInt64(head, static_cast<std::int64_t>(id.size()));
  head += id;
  if (auto status = connection.Write(head, deadline); !status.ok) {
    return Failed(FrameStep::kWriteId, status.error);
  }
  const std::string_view data = message.Data().Bytes();
  std::string size;
  AppendInt64(size, static_cast<std::int64_t>(data.size()));
  if (auto status = connection.Write(size, deadline); !status.ok) {
    return Failed(FrameStep::kWriteSize, status.error);
  }
  // substr clamps the final chunk, so 70000 bytes go out as 65536 and then 4464. An empty data
  // area sends only its length.
  for (std::size_t at = 0; at < data.size(); at += kFrameChunkSize) {
    if (auto status = connection.Write(data.substr(at, kFrameChunkSize), deadline); !status.ok) {
      return Failed(FrameStep::kWriteChunk, status.error);
    }
  }
  return {};
}

FrameResult ReadMessage(platform::PipeConnection& connection, IMessageData& message,
                        platform::PipeDeadline deadline) {
  std::int64_t id_length = 0;
  if (auto result = ReadLength(connection, FrameStep::kReadIdLength, deadline, id_length);
      !result.ok()) {
    return result;
  }
  // A zero length leaves the message's existing ID untouched; a nonzero one replaces it only once
  // the whole ID has arrived.
  if (id_length > 0) {
    std::string id;
    const platform::PipeStatus status = ReadBlock(
        connection, id_length, deadline, [&](std::string_view piece) { id.append(piece); });
    // On failure the partial ID is discarded and the message keeps its previous ID.
    if (!status.ok) return Failed(FrameStep::kReadId, status.error);
    message.SetMessageID(std::move(id));
  }
  std::int64_t data_length = 0;
  if (auto result = ReadLength(connection, FrameStep::kReadSize, deadline, data_length);
      !result.ok()) {
    return result;
  }
  TStreamStorage& data = message.Data();
  const platform::PipeStatus status =
      ReadBlock(connection, data_length, deadline,
                [&](std::string_view piece) { data.AppendReceived(piece); });
  if (!status.ok) return Failed(FrameStep::kReadData, status.error);
  return {};
}

void WriteCloseMarker(platform::PipeConnection& connection, platform::PipeDeadline deadline) {
  std::string marker;
  AppendInt64(marker, kCloseMarker);
  // The write status is discarded; nothing after this depends on the marker arriving.
  connection.Write(marker, deadline);
}

}  // namespace av
