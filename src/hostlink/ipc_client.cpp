/*
 * Runs one request-and-answer exchange over a named pipe. Connect opens the connection and records
 * any failure as text and code, Transact writes the request frame and reads the answer frame, and
 * Disconnect sends the close marker and drops the connection. Call chains the three, so a
 * connection never outlives one exchange. Errors are kept in the client's fields instead of being
 * thrown: Connect clears both the error text and the code, while Transact clears only the code and
 * the answer flag.
 */
#include "hostlink/ipc_client.h"

#include <cerrno>

#include "common/file_routines.h"
#include "hostlink/message_frame.h"

namespace av {

namespace {

constexpr char kOpenFailedText[] = "CreateFile failed while creating new pipe handle";
constexpr char kWaitFailedText[] = "WaitNamedPipe failed while wating for the pipe";
constexpr char kTimeoutText[] = "IPC client failed with WAIT timeout";

}  // namespace

// Only the first line counts. With no lines the name is empty, and SetServerName then produces the
// bare pipe prefix.
std::string ReadExchangeServiceName() {
  StringList lines;
  LoadListRetrying(lines, TempFolder() + kExchangeServiceFile);
  return lines.empty() ? std::string() : lines.front();
}

TIPCClient::~TIPCClient() {
  Disconnect();
}

void TIPCClient::SetServerName(const std::string& name) {
  server_name_ = name;
  // The C++ literal is \\.\pipe\, the local pipe namespace, so the name "X" gives \\.\pipe\X.
  pipe_name_ = "\\\\.\\pipe\\" + name;
}

// The cast to unsigned means a negative system code wraps into the 32-bit value that LastErrorCode
// reports.
void TIPCClient::Fail(std::string_view text, int code) {
  last_error_text_ = std::string(text);
  last_error_code_ = static_cast<std::uint32_t>(code);
}

bool TIPCClient::Connect(int timeout_ms) {
  // Any connection still held is dropped without a close marker, and the previous error is cleared
  // before the new attempt.
  pipe_.reset();
  connected_ = false;
  last_error_text_.clear();
  last_error_code_ = 0;
  platform::PipeConnectResult result = platform::ConnectPipe(pipe_name_, timeout_ms);
  switch (result.outcome) {
    case platform::PipeConnectOutcome::kConnected:
      pipe_ = std::move(result.connection);
      connected_ = true;
      break;
    case platform::PipeConnectOutcome::kOpenFailed:
      Fail(kOpenFailedText, result.error);
      break;
    case platform::PipeConnectOutcome::kWaitFailed:
      Fail(kWaitFailedText, result.error);
      break;
    case platform::PipeConnectOutcome::kTimedOut:
      // A time-out reports the platform's fixed wait time-out code instead of result.error.
      Fail(kTimeoutText, platform::kPipeWaitTimeout);
      break;
  }
  return connected_;
}

MessageRef TIPCClient::Transact(const IMessageData& request) {
  // Cleared first, so a failure at any step leaves AnswerValid false.
  answer_valid_ = false;
  last_error_code_ = 0;
  if (!pipe_) {
    // Without an open connection nothing is written; the failure is reported as the ID-write step
    // with EBADF.
    Fail(FrameStepText(FrameStep::kWriteId), EBADF);
    return nullptr;
  }
  // Each phase gets its own deadline, measured from its start, so writing and reading are bounded
  // separately and the whole exchange may take up to twice answer_timeout_.
  FrameResult result = WriteMessage(*pipe_, request, platform::PipeDeadlineIn(answer_timeout_));
  if (!result.ok()) {
    Fail(FrameStepText(result.failed), result.error);
    return nullptr;
  }
  MessageRef answer = TMessageData::Create();
  result = ReadMessage(*pipe_, *answer, platform::PipeDeadlineIn(answer_timeout_));
  if (!result.ok()) {
    Fail(FrameStepText(result.failed), result.error);
    return answer;
  }
  answer_valid_ = true;
  return answer;
}

void TIPCClient::Disconnect() {
  if (pipe_) {
    // Only the bytes the socket takes at once: a peer that stopped reading
    // must not hold us here.
    WriteCloseMarker(*pipe_, platform::PipeClock::now());
    pipe_.reset();
  }
  connected_ = false;
}

MessageRef TIPCClient::Call(const IMessageData& request, int timeout_ms) {
  MessageRef answer;
  answer_valid_ = false;
  // Disconnect runs after a failed Connect as well; with no pipe it only clears connected_.
  if (Connect(timeout_ms)) answer = Transact(request);
  Disconnect();
  return answer;
}

}  // namespace av
