// Round trips of a "VERSION" request through the host pipe: ReadIPCValue
// (service-name file, connect, one request, one answer, close marker)
// against a service in this process that answers like the stand-in host.
// Every iteration is one complete host call as the main window makes it
// every 10 seconds. The temporary folder is a private one of the run.
//
// Report the median: --benchmark_repetitions=9
// --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/file_routines.h"
#include "hostlink/ipc_client.h"
#include "hostlink/ipc_values.h"
#include "hostlink/message_frame.h"
#include "platform/pipe.h"

namespace {

constexpr char kService[] = "OrvantaBench";

// A VERSION-answering service on its own thread for the benchmark's life.
class BenchService {
 public:
  BenchService() {
    char folder[] = "/tmp/av-ipc-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    folder_ = folder;
    ::setenv("TMPDIR", folder_.c_str(), 1);
    listener_ = av::platform::ListenPipe(std::string("\\\\.\\pipe\\") + kService);
    av::SaveListRetrying({kService}, av::TempFolder() + av::kExchangeServiceFile);
    thread_ = std::thread([this] { Serve(); });
  }
  ~BenchService() {
    listener_->Wake();
    thread_.join();
    listener_.reset();
    std::string command = "rm -rf '" + folder_ + "'";
    if (std::system(command.c_str()) != 0) std::abort();
  }

 private:
  void Serve() {
    for (;;) {
      auto connection = listener_->Accept(av::platform::PipeDeadline::max());
      if (!connection) return;
      const auto deadline = av::platform::PipeDeadlineIn(std::chrono::seconds(2));
      av::TMessageData request;
      if (!av::ReadMessage(*connection, request, deadline).ok()) continue;
      av::TMessageData answer;
      if (request.Data().ReadTextValue("COMMAND") == u"VERSION") {
        answer.Data().WriteTextValue("DATA", u"Orvanta,1.0");
      }
      av::WriteMessage(*connection, answer, deadline);
    }
  }

  std::string folder_;
  std::unique_ptr<av::platform::PipeListener> listener_;
  std::thread thread_;
};

void BM_VersionRoundTrip(benchmark::State& state) {
  static BenchService service;
  for (auto _ : state) {
    std::string answer = av::ReadIPCValue("VERSION");
    if (answer != "Orvanta,1.0") {
      state.SkipWithError("no answer");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
  state.counters["round_trips"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VersionRoundTrip)->UseRealTime();

}  // namespace
