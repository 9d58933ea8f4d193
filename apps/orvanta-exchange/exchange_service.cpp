#include "exchange_service.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "hostlink/ipc_client.h"
#include "hostlink/message_frame.h"
#include "platform/env.h"

namespace av::exchange {

namespace {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(Utf8ToAnsi("Die Datei kann nicht gelesen werden: ") + Utf8ToAnsi(path));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad())
    throw Exception(Utf8ToAnsi("Die Datei kann nicht gelesen werden: ") + Utf8ToAnsi(path));
  return bytes.str();
}

std::string Shorten(std::u16string_view text) {
  constexpr std::size_t kShown = 60;
  std::string shown = Utf16ToUtf8(text.substr(0, kShown));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  if (text.size() > kShown) shown += "...";
  return shown;
}

}  // namespace

std::u16string BuiltInOrder() {
  // An open offer with a customer address the way the host writes it: lines
  // ended by the "not" sign and CR LF.
  return u"{\"Order\":[{\"InternalType\":1,\"Number\":\"AN-1001\",\"Adress\":[{\"AdressSmart\":"
         u"\"Musterbau GmbH\u00AC\\r\\nHauptstra\u00DFe 12\u00AC\\r\\n12345 Musterstadt\"}]}]}";
}

ExchangeService::ExchangeService(ServiceOptions options, std::ostream& log)
    : options_(std::move(options)), log_(log) {}

ExchangeService::~ExchangeService() {
  wake_target_ = nullptr;
  RemoveServiceFile();
  listener_.reset();
}

void ExchangeService::Start() {
  if (!options_.order_file.empty()) ReadWholeFile(options_.order_file);  // fail early
  listener_ = platform::ListenPipe("\\\\.\\pipe\\" + options_.service_name);
  wake_target_ = listener_.get();
  // The name goes out only once clients can connect.
  const std::string file = TempFolder() + kExchangeServiceFile;
  SaveListRetrying({options_.service_name}, file);
  service_file_ = file;
  log_ << "Dienst " << AnsiToUtf8(options_.service_name) << " bereit" << std::endl;
}

void ExchangeService::Stop() {
  stopping_ = true;
  if (platform::PipeListener* listener = wake_target_.load()) listener->Wake();
}

void ExchangeService::Run() {
  long long answered = 0;
  long long number = 0;
  while (!stopping_ && (options_.count == 0 || answered < options_.count)) {
    std::unique_ptr<platform::PipeConnection> connection;
    try {
      connection = listener_->Accept(platform::PipeDeadline::max());
    } catch (const Exception& error) {
      log_ << "Fehler: " << AnsiToUtf8(error.what()) << std::endl;
      platform::Env::Current().SleepMs(100);  // the system is short of something; do not spin
      continue;
    }
    if (!connection) break;
    if (Serve(*connection, ++number)) ++answered;
  }
}

bool ExchangeService::Serve(platform::PipeConnection& connection, long long number) {
  MessageRef request = TMessageData::Create();
  FrameResult result =
      ReadMessage(connection, *request, platform::PipeDeadlineIn(options_.connection_timeout));
  if (!result.ok()) {
    log_ << number << " fehlerhafte Anfrage: " << FrameStepText(result.failed) << " ("
         << result.error << ")" << std::endl;
    return false;
  }
  TStreamStorage& values = request->Data();
  const std::u16string command = values.ReadTextValue("COMMAND");
  const std::int32_t index = values.ReadIntegerValue("INDEX");
  const std::u16string data = values.ReadTextValue("DATA");
  const bool sync = values.ReadBooleanValue("SYNC");

  const std::u16string answer_text = Answer(command, data);
  MessageRef answer = TMessageData::Create();
  answer->Data().WriteTextValue("DATA", answer_text);
  result = WriteMessage(connection, *answer, platform::PipeDeadlineIn(options_.connection_timeout));

  log_ << number << ' ' << (command.empty() ? std::string("(ohne COMMAND)") : Shorten(command))
       << " INDEX=" << index << " SYNC=" << (sync ? "ja" : "nein") << " DATA=" << data.size()
       << " Zeichen";
  if (result.ok()) {
    log_ << ", Antwort " << answer_text.size() << " Zeichen";
  } else {
    log_ << ", Antwort nicht gesendet: " << FrameStepText(result.failed) << " (" << result.error
         << ")";
  }
  log_ << std::endl;
  return true;
}

// The host adds only documents sent with INDEX 11; the stand-in records every
// one, so that a wrong index shows in the file and the log.
std::u16string ExchangeService::Answer(const std::u16string& command, const std::u16string& data) {
  if (command == u"VERSION") return options_.version;
  if (command == u"SIMPLEGETJSON") return OrderText();
  if (command == u"OUTDATA") Record(data);
  return {};
}

std::u16string ExchangeService::OrderText() {
  if (options_.order_file.empty()) return BuiltInOrder();
  try {
    std::string bytes = ReadWholeFile(options_.order_file);
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return Utf8ToUtf16(bytes);
  } catch (const Exception& error) {
    // As the host with no document open: the empty answer.
    log_ << "Fehler: " << AnsiToUtf8(error.what()) << std::endl;
    return {};
  }
}

void ExchangeService::Record(const std::u16string& document) {
  if (options_.received_file.empty()) return;
  std::string line = Utf16ToUtf8(document);
  // One document, one line: line breaks inside it (not from our generator,
  // which escapes them) become blanks.
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  std::ofstream out(options_.received_file, std::ios::binary | std::ios::app);
  out << line << '\n';
  out.flush();
  if (!out) {
    log_ << "Fehler: " << options_.received_file << " kann nicht geschrieben werden" << std::endl;
  }
}

void ExchangeService::RemoveServiceFile() {
  if (service_file_.empty()) return;
  try {
    // Only our own: a service started after us may have written its name.
    StringList lines;
    LoadListRetrying(lines, service_file_);
    if (!lines.empty() && lines.front() == options_.service_name) {
      platform::Env::Current().DeleteFile(service_file_);
    }
  } catch (const Exception&) {
    // Left behind: a client then finds no pipe under the name and fails fast.
  }
  service_file_.clear();
}

}  // namespace av::exchange
