/*
 * Implements the host calls on top of TIPCClient. BuildRequest packs the command, index, request
 * text and sync flag into one message, and Exchange runs one client call and extracts the answer
 * text. The read and write entry points wrap these in a bounded retry loop. Each attempt creates a
 * fresh client, so no connection or error state carries over between attempts or calls.
 */
#include "hostlink/ipc_values.h"

#include "common/code_page.h"
#include "hostlink/ipc_client.h"
#include "hostlink/message_data.h"
#include "platform/env.h"

namespace av {

namespace {

MessageRef BuildRequest(std::string_view command, std::int32_t index, std::string_view request,
                        bool sync) {
  MessageRef message = TMessageData::Create();
  TStreamStorage& data = message->Data();
  // Texts are converted from the 8-bit code page to UTF-16 before they are stored.
  data.WriteTextValue("COMMAND", AnsiToUtf16(command));
  data.WriteIntegerValue("INDEX", index);
  data.WriteTextValue("DATA", AnsiToUtf16(request));
  // SYNC is only ever written as true; the asynchronous write leaves the key out instead of
  // writing false.
  if (sync) data.WriteBooleanValue("SYNC", true);
  return message;
}

// One exchange with the service; the answer's "DATA" only when it is valid.
IPCAnswer Exchange(const std::string& service_name, const IMessageData& request) {
  TIPCClient client;
  client.SetServerName(service_name);
  MessageRef answer = client.Call(request, kIPCCallTimeoutMs);
  IPCAnswer result;
  result.answered = client.AnswerValid();
  // Text is taken only from a valid answer; otherwise result.text stays empty.
  if (result.answered && answer) result.text = Utf16ToAnsi(answer->Data().ReadTextValue("DATA"));
  return result;
}

void SleepBeforeRetry() {
  platform::Env::Current().SleepMs(kIPCRetrySleepMs);
}

std::string NoAnswerText(std::string_view call, const std::string& service_name) {
  return std::string(call) + ": Der Server " + service_name + " antwortet nicht";
}

// The retry loop of both writes; the answer of the answered attempt.
IPCAnswer WriteRetrying(std::string_view call, std::string_view request, std::int32_t index,
                        bool raise_on_failure, std::string_view command, bool sync) {
  // An empty request returns before any service lookup or exchange, so it never contacts the host
  // and never throws, even with raise_on_failure.
  if (request.empty()) return {};
  // The message is built once and resent unchanged on every attempt.
  const MessageRef message = BuildRequest(command, index, request, sync);
  for (int attempt = 0; attempt < kIPCAttempts; ++attempt) {
    // Looked up inside the loop, so each attempt follows the file's current contents. An error
    // reading the file propagates straight out of the loop.
    const std::string service_name = ReadExchangeServiceName();
    IPCAnswer answer = Exchange(service_name, *message);
    if (answer.answered) return answer;
    // With raising asked for, the first unanswered attempt throws at once and no retry happens.
    if (raise_on_failure) throw TIPCClientException(NoAnswerText(call, service_name));
    SleepBeforeRetry();
  }
  return {};
}

}  // namespace

IPCAnswer SendIPCRequest(std::string_view command, const std::string& service_name,
                         std::string_view request) {
  // Reads always use index -1 and send SYNC.
  return Exchange(service_name, *BuildRequest(command, -1, request, true));
}

std::string ReadIPCValue(std::string_view command, std::string_view request) {
  return SendIPCRequest(command, ReadExchangeServiceName(), request).text;
}

std::string ReadIPCValueSync(std::string_view command, bool raise_on_failure,
                             std::string_view request) {
  // Looked up once, so all three attempts target the same name even if the file changes between
  // them.
  const std::string service_name = ReadExchangeServiceName();
  IPCAnswer answer;
  for (int attempt = 0; attempt < kIPCAttempts; ++attempt) {
    answer = SendIPCRequest(command, service_name, request);
    if (answer.answered) break;
    if (raise_on_failure) {
      throw TIPCClientException(NoAnswerText("ReadIPCValueSync", service_name));
    }
    SleepBeforeRetry();
  }
  // After three unanswered attempts this is the default empty text.
  return answer.text;
}

std::string WriteIPCValueSync(std::string_view request, std::int32_t index, bool raise_on_failure,
                              std::string_view command) {
  return WriteRetrying("WriteIPCValueSync", request, index, raise_on_failure, command, true).text;
}

bool WriteIPCValueASync(std::string_view request, std::int32_t index, bool raise_on_failure,
                        std::string_view command) {
  // Only the answered flag is kept; the asynchronous caller gets no answer text.
  return WriteRetrying("WriteIPCValueASync", request, index, raise_on_failure, command, false)
      .answered;
}

}  // namespace av
