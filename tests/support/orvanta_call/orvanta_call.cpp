// orvanta_call: a tiny client of the host pipe for the end-to-end tests of
// the stand-in service. Arguments and output are UTF-8.
//
//   orvanta_call read COMMAND [TEXT]       one attempt with INDEX -1 and SYNC;
//                                          prints the answer text
//   orvanta_call write COMMAND INDEX TEXT  the asynchronous write (no SYNC)
//   orvanta_call raw HEX [HOLD]            connects and sends the bytes as they
//                                          stand (blanks ignored); with HOLD,
//                                          prints "sent" once the bytes are out
//                                          and keeps the connection open until
//                                          standard input ends
//
// Exit status: 0 answered (raw: sent), 1 no answer, 2 wrong usage.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "hostlink/ipc_client.h"
#include "hostlink/ipc_values.h"
#include "platform/pipe.h"

namespace {

int Usage() {
  std::cerr
      << "usage: orvanta_call read COMMAND [TEXT] | write COMMAND INDEX TEXT | raw HEX [HOLD]\n";
  return 2;
}

bool Unhex(std::string_view hex, std::string& bytes) {
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    bytes.push_back(static_cast<char>(value));
  }
  return true;
}

int Raw(std::string_view hex, bool hold) {
  std::string bytes;
  if (!Unhex(hex, bytes)) return Usage();
  av::platform::PipeConnectResult result =
      av::platform::ConnectPipe("\\\\.\\pipe\\" + av::ReadExchangeServiceName(), 5000);
  if (result.outcome != av::platform::PipeConnectOutcome::kConnected) return 1;
  if (!result.connection->Write(bytes, av::platform::PipeDeadlineIn(std::chrono::seconds(5))).ok) {
    return 1;
  }
  if (hold) {
    std::cout << "sent" << std::endl;  // the caller may go on: the bytes are out
    std::string line;
    while (std::getline(std::cin, line)) {
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string_view mode = argv[1];
  const std::string command = av::Utf8ToAnsi(argv[2]);
  if (mode == "read" && argc <= 4) {
    const std::string text = argc == 4 ? av::Utf8ToAnsi(argv[3]) : std::string();
    const av::IPCAnswer answer = av::SendIPCRequest(command, av::ReadExchangeServiceName(), text);
    std::cout << av::AnsiToUtf8(answer.text) << '\n';
    return answer.answered ? 0 : 1;
  }
  if (mode == "write" && argc == 5) {
    const int index = std::atoi(argv[3]);
    return av::WriteIPCValueASync(av::Utf8ToAnsi(argv[4]), index, false, command) ? 0 : 1;
  }
  if (mode == "raw" && (argc == 3 || argc == 4)) return Raw(argv[2], argc == 4);
  return Usage();
}
