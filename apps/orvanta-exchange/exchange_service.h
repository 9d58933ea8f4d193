// The stand-in for Orvanta's exchange service: publishes its name in the
// service-name file, serves the host pipe with one request and one answer
// per connection, and answers "VERSION", "SIMPLEGETJSON" and "OUTDATA" the
// way the viewer expects of the host. Each request is logged as one line.
//
// Requests come from other processes and are read with the bounds of the
// framing (lengths up to 64 MiB) and a time-out per connection, so a
// malformed frame or a client that stalls costs one connection and a few
// seconds at most, never the service.
//
// Run and Stop: Run on one thread; Stop from any thread or a signal handler.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>

#include "hostlink/message_data.h"
#include "platform/pipe.h"

namespace av::exchange {

struct ServiceOptions {
  std::string service_name = "OrvantaExchange";  // Windows-1252
  std::u16string version = u"Orvanta,1.0";       // the "VERSION" answer
  std::string order_file;                        // system path; empty: the built-in open document
  std::string received_file;  // system path; empty: "OUTDATA" documents are only logged
  long long count = 0;        // stop after this many requests; 0: never
  // The bound on reading one request and on writing its answer.
  std::chrono::milliseconds connection_timeout{2000};
};

// The open document answered to "SIMPLEGETJSON" without --order.
std::u16string BuiltInOrder();

class ExchangeService {
 public:
  ExchangeService(ServiceOptions options, std::ostream& log);
  ~ExchangeService();  // removes the service-name file and the pipe
  ExchangeService(const ExchangeService&) = delete;
  ExchangeService& operator=(const ExchangeService&) = delete;

  // Starts listening and writes the service-name file. Throws av::Exception
  // (the pipe is served by another service, the folder cannot be written).
  void Start();
  // Serves clients until Stop or until `count` requests were answered.
  void Run();
  // Makes Run return after the current connection. Async-signal-safe.
  void Stop();

 private:
  // Reads one request and answers it; false for a malformed one.
  bool Serve(platform::PipeConnection& connection, long long number);
  std::u16string Answer(const std::u16string& command, const std::u16string& data);
  std::u16string OrderText();
  void Record(const std::u16string& document);
  void RemoveServiceFile();

  ServiceOptions options_;
  std::ostream& log_;
  std::unique_ptr<platform::PipeListener> listener_;
  std::string service_file_;  // Windows-1252; empty until written
  std::atomic<bool> stopping_{false};
  // The listener for Stop to wake; set once it exists (Stop may come from a
  // signal handler at any moment).
  std::atomic<platform::PipeListener*> wake_target_{nullptr};
};

}  // namespace av::exchange
