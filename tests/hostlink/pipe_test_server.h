// A host service inside the test process: listens on the pipe of a service
// name, publishes the name in the service-name file and runs a handler for
// each of the first `connections` clients on its own thread. The handler
// decides how the service behaves (answers, answers in pieces, hangs up).
//
// Create it on the test's main thread after the ScratchDir; the handler's
// results may be read after Join.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "common/file_routines.h"
#include "hostlink/ipc_client.h"
#include "hostlink/message_frame.h"
#include "platform/pipe.h"

namespace av::test {

class PipeTestServer {
 public:
  using Handler = std::function<void(platform::PipeConnection& connection)>;

  PipeTestServer(const std::string& service_name, int connections, Handler handler)
      : listener_(platform::ListenPipe("\\\\.\\pipe\\" + service_name)) {
    SaveListRetrying({service_name}, TempFolder() + kExchangeServiceFile);
    thread_ = std::thread([this, connections, handler = std::move(handler)] {
      for (int i = 0; i < connections; ++i) {
        std::unique_ptr<platform::PipeConnection> connection =
            listener_->Accept(platform::PipeDeadline::max());
        if (!connection) return;
        handler(*connection);
      }
    });
  }
  ~PipeTestServer() {
    listener_->Wake();
    Join();
  }
  PipeTestServer(const PipeTestServer&) = delete;
  PipeTestServer& operator=(const PipeTestServer&) = delete;

  // Waits until the handler has seen every connection.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::unique_ptr<platform::PipeListener> listener_;
  std::thread thread_;
};

// The handler of a well-behaved service: reads the request into `request`,
// answers with "DATA" = answer_text (none when empty), then reads the
// client's close marker into `marker`.
inline PipeTestServer::Handler AnswerWith(std::u16string answer_text, MessageRef* request = nullptr,
                                          std::string* marker = nullptr) {
  return [answer_text, request, marker](platform::PipeConnection& connection) {
    const auto deadline = platform::PipeDeadlineIn(std::chrono::seconds(30));
    MessageRef received = TMessageData::Create();
    if (!ReadMessage(connection, *received, deadline).ok()) return;
    if (request != nullptr) *request = received;
    MessageRef answer = TMessageData::Create();
    answer->Data().WriteTextValue("DATA", answer_text);
    WriteMessage(connection, *answer, deadline);
    if (marker != nullptr) {
      marker->assign(8, '\0');
      if (!connection.ReadExact(marker->data(), 8, deadline).ok) marker->clear();
    }
  };
}

// Reads whatever arrives until the client hangs up.
inline void DrainUntilClosed(platform::PipeConnection& connection) {
  char buffer[256];
  std::size_t received = 0;
  const auto deadline = platform::PipeDeadlineIn(std::chrono::seconds(30));
  while (connection.ReadSome(buffer, sizeof buffer, received, deadline).ok) {
  }
}

}  // namespace av::test
