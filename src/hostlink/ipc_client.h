// TIPCClient: one exchange with the host's exchange service. A fresh
// connection carries exactly one request and one answer (message_frame.h);
// then the client sends the close marker and closes.
//
//   TIPCClient client;
//   client.SetServerName(ReadExchangeServiceName());
//   MessageRef answer = client.Call(*request, 5000);
//   if (client.AnswerValid()) ... answer->Data().ReadTextValue("DATA") ...
//
// The client raises nothing: failures show only in LastErrorText,
// LastErrorCode and AnswerValid. With no service running, Call fails within
// milliseconds ("WaitNamedPipe failed while wating for the pipe"); a busy
// service is waited for until the connect time-out ("IPC client failed with
// WAIT timeout", code 258). Once connected, writing the request and reading
// the answer are each bounded by AnswerTimeout (30 s), so a hung host
// cannot block the caller for longer.
//
// One thread at a time (in the program: the main window's thread, which the
// exchange blocks). Separate clients share nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "hostlink/message_data.h"
#include "platform/pipe.h"

namespace av {

// The file in the program's temporary folder whose first line names the
// host's service.
inline constexpr char kExchangeServiceFile[] = "ORV-EXCHANGELOCALSERVICE.TXT";

// The service name: the first line of the service-name file, as it stands;
// empty when the file or its lines are missing. Read anew for every use; a
// file that cannot be read in 100 attempts throws its error.
std::string ReadExchangeServiceName();

class TIPCClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultAnswerTimeout{30000};

  TIPCClient() = default;
  ~TIPCClient();  // disconnects
  TIPCClient(const TIPCClient&) = delete;
  TIPCClient& operator=(const TIPCClient&) = delete;

  // Also sets the pipe name, "\\.\pipe\" + name.
  void SetServerName(const std::string& name);
  const std::string& ServerName() const { return server_name_; }
  const std::string& PipeName() const { return pipe_name_; }

  // Connects, trying for timeout_ms while the service is busy; answers
  // Connected().
  bool Connect(int timeout_ms);
  // Sends request on the open connection and reads the answer. The answer
  // exists once the request is out, also when reading it failed: take its
  // values only when AnswerValid(). Null when the request could not be sent.
  MessageRef Transact(const IMessageData& request);
  // Sends the close marker (ignoring whether it arrives) and closes.
  void Disconnect();
  // Connect, Transact when connected, Disconnect in every case.
  MessageRef Call(const IMessageData& request, int timeout_ms);

  const std::string& LastErrorText() const { return last_error_text_; }
  std::uint32_t LastErrorCode() const { return last_error_code_; }
  bool Connected() const { return connected_; }
  bool AnswerValid() const { return answer_valid_; }

  // The bound on writing the request and on reading the answer.
  void SetAnswerTimeout(std::chrono::milliseconds timeout) { answer_timeout_ = timeout; }

 private:
  void Fail(std::string_view text, int code);

  std::string pipe_name_;
  std::string last_error_text_;
  std::uint32_t last_error_code_ = 0;
  std::string server_name_;
  std::unique_ptr<platform::PipeConnection> pipe_;
  bool connected_ = false;
  bool answer_valid_ = false;
  std::chrono::milliseconds answer_timeout_ = kDefaultAnswerTimeout;
};

}  // namespace av
