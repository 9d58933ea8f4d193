// The framing of a message on the host pipe, in either direction: three
// blocks, integers little-endian.
//
//   ID length    8 bytes  signed 64-bit L (0 for the empty ID)
//   ID           L bytes  8-bit text, no terminator
//   data length  8 bytes  signed 64-bit N
//   data area    N bytes  the named values (stream_storage.h)
//
// The sender writes the ID length with the ID in one write, then the data
// length, then the data in chunks of at most 64 KiB. After reading the
// answer, the client sends the 8 bytes FF..FF (a 64-bit -1) as a close
// marker. Example, a request with the empty ID and no values: sixteen zero
// bytes.
//
// Lengths come from another process: a negative length, or one above
// kMaxFrameLength, fails the read (EBADMSG) before anything is allocated.
// A peer that closes early fails the read too; it never reads as an empty
// block.
//
// Free functions over one connection; the caller's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hostlink/message_data.h"
#include "platform/pipe.h"

namespace av {

inline constexpr std::size_t kFrameChunkSize = 65536;
inline constexpr std::int64_t kMaxFrameLength = 64 * 1024 * 1024;
inline constexpr std::int64_t kCloseMarker = -1;

// The step of a transfer that failed; each has the client's error text.
enum class FrameStep {
  kNone,
  kWriteId,
  kWriteSize,
  kWriteChunk,
  kReadIdLength,
  kReadId,
  kReadSize,
  kReadData,
};

struct FrameResult {
  FrameStep failed = FrameStep::kNone;
  int error = 0;  // the system's code, EBADMSG for a length out of bounds
  bool ok() const { return failed == FrameStep::kNone; }
};

// "WriteFile failed while writing message ID" and its siblings; empty for
// kNone.
std::string_view FrameStepText(FrameStep step);

// Sends the message's ID and data area.
FrameResult WriteMessage(platform::PipeConnection& connection, const IMessageData& message,
                         platform::PipeDeadline deadline);
// Receives a message into `message` (its ID is set and the data appended as
// they arrive, so a failure may leave it partly filled).
FrameResult ReadMessage(platform::PipeConnection& connection, IMessageData& message,
                        platform::PipeDeadline deadline);
// Sends the close marker; whether it arrives does not matter.
void WriteCloseMarker(platform::PipeConnection& connection, platform::PipeDeadline deadline);

}  // namespace av
