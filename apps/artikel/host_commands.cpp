// artikel version, order and send: the program's calls to Orvanta, from the
// command line.
#include <iostream>
#include <optional>

#include "cli_support.h"
#include "commands.h"
#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "hostlink/article_transfer.h"
#include "hostlink/ipc_values.h"
#include "platform/env.h"
#include "sources/csv_request.h"

namespace av::cli {
namespace {

// Prints the problem and the send syntax on stderr; the problem is Windows-1252 text and is
// converted.
int SendUsage(const std::string& problem) {
  std::cerr << "artikel: " << AnsiToUtf8(problem) << "\n"
            << "Aufruf: artikel send NAME (--category KATEGORIE | --query SUCHE) "
               "[--rows N,M,...]\n";
  return kUsage;
}

struct SendArgs {
  std::string name;
  std::optional<std::string> category;
  std::optional<std::string> query;
  // Set only by --rows; a later --rows replaces an earlier one.
  std::optional<std::vector<int>> rows;
};

// "3,1,7": positive row numbers; nullopt for anything else.
std::optional<std::vector<int>> ParseRows(const std::string& text) {
  std::vector<int> rows;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // On the last item comma is npos, so the length wraps to a huge count and substr takes the
    // rest; "3, 1,3" gives {3, 1, 3}, with the duplicate kept.
    const std::string item = Trim(text.substr(start, comma - start));
    std::int64_t value = 0;
    // The upper bound keeps the cast to int exact. Zero, negatives and items that do not parse
    // reject the whole list.
    if (!TryTextToInt(item, value) || value < 1 || value > 0x7FFFFFFF) return std::nullopt;
    rows.push_back(static_cast<int>(value));
    if (comma == std::string::npos) return rows;
    start = comma + 1;
  }
}

// Loads one category's records into a view with the source's fields, or prints why not and gives
// nullptr. The current source must be set first.
std::unique_ptr<TVirtualDataSet> CategoryView(TCSVRequest& request, const std::string& category) {
  auto view = std::make_unique<TVirtualDataSet>();
  const std::string struct_file = request.SourceFolder() + "csv.struct";
  platform::Env& env = platform::Env::Current();
  if (!env.FileExists(struct_file) || !view->LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return nullptr;
  }
  const std::string file = EncodeCategoryFileName(request.CategoryFolder(), category + ".file");
  if (!env.FileExists(file)) {
    PrintError("Die Kategorie \"" + category + "\" gibt es in der Quelle \"" +
               request.CurrentSource() + "\" nicht.");
    return nullptr;
  }
  TBinaryStreamFormat reader;
  view->LoadFromFile(file, reader);
  return view;
}

}  // namespace

int RunVersion() {
  const std::string version = ReadIPCValue("VERSION");
  // An empty VERSION answer is taken to mean the host is not running.
  if (version.empty()) {
    std::cout << "Orvanta läuft nicht!\n";
    return kFailed;
  }
  std::cout << AnsiToUtf8(version) << '\n';
  return kOk;
}

int RunOrder() {
  const TCurrentOrder order = ReadCurrentOrder();
  std::cout << "InternalType3=" << (order.InternalType3 ? "1" : "0") << '\n'
            << "Address=" << AnsiToUtf8(order.Address) << '\n';
  return kOk;
}

int RunSend(TCSVRequest& request, const std::vector<std::string>& words) {
  SendArgs args;
  std::vector<std::string> positional;
  // Options may stand anywhere among the words. An option's value is consumed with ++i, so it
  // never counts as the NAME.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool has_value = i + 1 < words.size();
    if (word == "--category") {
      if (!has_value) return SendUsage("--category braucht eine Kategorie");
      args.category = words[++i];
    } else if (word == "--query") {
      if (!has_value) return SendUsage("--query braucht einen Suchbegriff");
      args.query = words[++i];
    } else if (word == "--rows") {
      if (!has_value) return SendUsage("--rows braucht Zeilennummern");
      args.rows = ParseRows(words[++i]);
      if (!args.rows) return SendUsage("--rows erwartet Zeilennummern ab 1, durch Kommas getrennt");
    } else if (word.size() >= 2 && word.compare(0, 2, "--") == 0) {
      return SendUsage("unbekannte Option " + word);
    } else {
      positional.push_back(word);
    }
  }
  if (positional.size() != 1) return SendUsage("send erwartet einen NAME");
  // Giving both, or neither, makes the two flags equal.
  if (args.category.has_value() == args.query.has_value())
    return SendUsage("send erwartet entweder --category oder --query");

  const std::optional<std::string> source = ResolveSource(request, positional[0]);
  if (!source) {
    PrintError("Die Quelle \"" + positional[0] + "\" gibt es nicht.");
    return kFailed;
  }
  // Must come before the view is built, because CategoryView and SearchView take their folders
  // from the current source.
  request.SetCurrentSource(*source);
  std::unique_ptr<TVirtualDataSet> view =
      args.category ? CategoryView(request, *args.category) : SearchView(request, *args.query);
  if (!view) return kFailed;

  if (args.rows) {
    // Every row is checked before any is added, so a bad number sends nothing: with 5 rows,
    // "--rows 2,6" fails before row 2 is collected.
    for (int row : *args.rows) {
      if (row > view->RecordCount()) {
        PrintError("Die Ansicht hat nur " + std::to_string(view->RecordCount()) +
                   " Zeilen, nicht " + std::to_string(row) + ".");
        return kFailed;
      }
    }
    // Rows are added in the order given, repeats included.
    for (int row : *args.rows) {
      view->SetRecNo(row);
      request.AddRow(*view);
    }
  } else {
    for (view->First(); !view->Eof(); view->Next()) request.AddRow(*view);
  }
  // Taken before sending; an outgoing set that is not active counts as 0 rows.
  const int count = request.OutgoingRows().Active() ? request.OutgoingRows().RecordCount() : 0;
  const bool answered = request.SendCollected(true);
  std::cout << count << " Artikel gesendet, "
            << (answered ? "Orvanta hat geantwortet." : "Orvanta hat nicht geantwortet.") << '\n';
  // Status 1 means the host gave no answer, even after rows were collected.
  return answered ? kOk : kFailed;
}

}  // namespace av::cli
