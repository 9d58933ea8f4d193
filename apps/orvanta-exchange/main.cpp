// orvanta-exchange: a stand-in for the exchange service of the office
// application Orvanta, so that the viewer can be run and tested without the
// host. Arguments arrive as UTF-8; the log goes to standard output, one line
// per request.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "exchange_service.h"

namespace {

// Exit codes as the help text lists them.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kHelp =
    "Aufruf: orvanta-exchange [OPTIONEN]\n"
    "\n"
    "Stellvertreter für den Austauschdienst von Orvanta: schreibt den Dienstnamen\n"
    "in OVTempDir/ORV-EXCHANGELOCALSERVICE.TXT des temporären Ordners und\n"
    "beantwortet VERSION, SIMPLEGETJSON und OUTDATA, bis er beendet wird.\n"
    "\n"
    "Optionen:\n"
    "  --service NAME   Name des Dienstes (Vorgabe: OrvantaExchange)\n"
    "  --version TEXT   Antwort auf VERSION (Vorgabe: Orvanta,1.0)\n"
    "  --order DATEI    JSON-Text (UTF-8) als Antwort auf SIMPLEGETJSON; ohne\n"
    "                   die Option ein eingebautes offenes Angebot\n"
    "  --received DATEI jedes mit OUTDATA empfangene Dokument als eine Zeile\n"
    "                   (UTF-8) an diese Datei anhängen\n"
    "  --count N        nach N Anfragen beenden\n"
    "  -h, --help       diese Hilfe\n"
    "\n"
    "Rückgabewert: 0 Erfolg, 1 Fehler, 2 falscher Aufruf.\n";

// The running service for the signal handler; while it is null the handler does nothing.
std::atomic<av::exchange::ExchangeService*> g_service{nullptr};

// Only loads the pointer and calls Stop, which the service declares async-signal-safe.
extern "C" void OnStopSignal(int /*signal*/) {
  if (av::exchange::ExchangeService* service = g_service.load()) service->Stop();
}

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting poll returns at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // Ignored so that writing to a client that has gone away fails with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
}

int Usage(const std::string& problem) {
  std::cerr << "orvanta-exchange: " << problem << "\n"
            << "Aufruf: orvanta-exchange [OPTIONEN] (siehe orvanta-exchange --help)\n";
  return kUsage;
}

// Accepts 1 to 18 decimal digits with a value above zero; 18 nines stay below the long long
// maximum, so count * 10 cannot overflow. "25" gives 25; "0", "-3", "+3" and "" are refused.
bool ParseCount(std::string_view text, long long& count) {
  if (text.empty() || text.size() > 18) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + (c - '0');
  }
  return count > 0;
}

}  // namespace

// Options are read left to right and a repeated one overwrites the earlier value; -h or --help
// prints the help and returns at once.
int main(int argc, char** argv) {
  av::exchange::ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << kHelp;
      return kOk;
    }
    // Apart from the help flags every option takes the next argument as its value, even one that
    // starts with a dash.
    const bool takes_value = arg == "--service" || arg == "--version" || arg == "--order" ||
                             arg == "--received" || arg == "--count";
    if (!takes_value) return Usage("unbekannte Option " + std::string(arg));
    if (i + 1 >= argc) return Usage(std::string(arg) + " ohne Wert");
    const std::string value = argv[++i];
    if (arg == "--service") {
      options.service_name = av::Utf8ToAnsi(value);
      if (options.service_name.empty()) return Usage("--service braucht einen Namen");
    } else if (arg == "--version") {
      options.version = av::Utf8ToUtf16(value);
    } else if (arg == "--order") {
      options.order_file = value;
    } else if (arg == "--received") {
      options.received_file = value;
    } else if (!ParseCount(value, options.count)) {
      return Usage("--count braucht eine Zahl größer 0");
    }
  }

  try {
    av::exchange::ExchangeService service(options, std::cout);
    // Stored before InstallStopHandler, so a signal during Start sets the stop flag and Run
    // returns before accepting any client.
    g_service.store(&service);
    InstallStopHandler();
    service.Start();
    service.Run();
    // Cleared before service is destroyed at the end of the block.
    g_service.store(nullptr);
  } catch (const std::exception& error) {
    g_service.store(nullptr);
    std::cerr << "orvanta-exchange: " << av::AnsiToUtf8(error.what()) << "\n";
    return kFailed;
  }
  return kOk;
}
