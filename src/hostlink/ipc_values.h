// The calls to the host: a command, an index, a request text and an answer
// text, each call one or more exchanges of TIPCClient. Every request carries
// "COMMAND" (text), "INDEX" (integer, -1 for reads), "DATA" (text, absent
// when empty) and "SYNC" (boolean true, absent in the asynchronous write);
// the answer's "DATA" is the answer text. Texts are Windows-1252 here and
// UTF-16 on the pipe.
//
// Each attempt looks the service up in the service-name file, connects with
// a time-out of 5000 ms and sends one request. The retrying calls make up to
// three attempts with 50 ms of sleep after each unanswered one (the last
// too). With raising asked for, the first unanswered attempt throws
// TIPCClientException; otherwise failure shows only as the empty text or
// false. A service-name file that cannot be read throws its error whatever
// the flag says.
//
// Blocking, on the caller's thread; the calls keep no state, so calls on
// different threads do not interfere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace av {

inline constexpr int kIPCCallTimeoutMs = 5000;
inline constexpr int kIPCAttempts = 3;
inline constexpr int kIPCRetrySleepMs = 50;

class TIPCClientException : public Exception {
 public:
  using Exception::Exception;
};

struct IPCAnswer {
  bool answered = false;  // the client read a complete answer
  std::string text;       // its "DATA", empty when unanswered
};

// One attempt with INDEX -1 and SYNC, to the service `service_name`.
IPCAnswer SendIPCRequest(std::string_view command, const std::string& service_name,
                         std::string_view request);

// One attempt; the answer text, empty when there was none.
std::string ReadIPCValue(std::string_view command, std::string_view request = {});
// Up to three attempts, the service looked up once.
std::string ReadIPCValueSync(std::string_view command, bool raise_on_failure,
                             std::string_view request = {});
// Writes a request text under `index`: up to three attempts, the service
// looked up anew for each. An empty request sends nothing: the synchronous
// call answers the empty text, the asynchronous one false. The asynchronous
// one sends no "SYNC" and answers whether the host answered.
std::string WriteIPCValueSync(std::string_view request, std::int32_t index, bool raise_on_failure,
                              std::string_view command);
bool WriteIPCValueASync(std::string_view request, std::int32_t index, bool raise_on_failure,
                        std::string_view command);

}  // namespace av
