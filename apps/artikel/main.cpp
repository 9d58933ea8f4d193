// artikel: the command-line tool over the source store. Arguments arrive as
// UTF-8 and terminal output leaves as UTF-8; inside, all text is the
// system's Windows-1252.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "platform/env.h"
#include "sources/convert/convert_to_csv.h"
#include "sources/csv_request.h"

namespace {

using av::cli::kFailed;
using av::cli::kOk;
using av::cli::kUsage;
using av::cli::PrintError;

// The full help, printed for -h or --help given before the command; the literal is UTF-8 and goes
// out unconverted.
constexpr const char* kHelp =
    "Aufruf: artikel [--root VERZEICHNIS] BEFEHL [ARGUMENTE]\n"
    "\n"
    "Befehle:\n"
    "  sources          listet die Quellen, eine je Zeile\n"
    "  add NAME         legt eine Quelle an und gibt ihren endgültigen Namen aus\n"
    "  remove NAME      entfernt eine Quelle und löscht ihr Verzeichnis\n"
    "  dump STRUKTUR DATEI\n"
    "                   gibt die Datensätze einer Datensatzdatei als CSV aus\n"
    "  convert DATEI    wandelt eine DATANORM-Datei oder eine Arbeitsmappe (xls,\n"
    "                   xlsx, xlsm, xlsb, xltx, xltm, ods) in CSV um und gibt den\n"
    "                   Pfad der einzulesenden CSV-Datei aus\n"
    "  import NAME DATEI [--category SPALTE] [--first-word] [--find SPALTEN]\n"
    "         [--bold SPALTEN] [--nonzero SPALTEN] [--desc1 SPALTEN]\n"
    "         [--longtext SPALTEN] [--number SPALTEN] [--price SPALTE]\n"
    "         [--unit SPALTE] [--factor F]\n"
    "                   liest eine CSV-Datei in die Quelle ein; SPALTEN sind durch\n"
    "                   Kommas getrennte Spaltennamen\n"
    "  categories NAME  listet die Kategorien einer Quelle\n"
    "  show NAME KATEGORIE\n"
    "                   gibt die Artikel einer Kategorie als CSV aus\n"
    "  export NAME DATEI\n"
    "                   schreibt alle Artikel einer Quelle in eine CSV-Datei\n"
    "  search NAME SUCHBEGRIFF\n"
    "                   sucht wie das Suchfeld und gibt die Treffer als CSV aus\n"
    "  suggest NAME [PRÄFIX]\n"
    "                   baut den Vorschlagsindex einer Quelle neu auf und gibt seine\n"
    "                   Wörter aus, oder die Vorschläge für PRÄFIX\n"
    "  version          die Version von Orvanta (\"Orvanta läuft nicht!\" ohne Orvanta)\n"
    "  order            der in Orvanta geöffnete Beleg: InternalType3= und Address=\n"
    "  send NAME (--category KATEGORIE | --query SUCHE) [--rows N,M,...]\n"
    "                   sendet die Zeilen der Ansicht (gezählt ab 1; ohne --rows\n"
    "                   alle) als Artikel an Orvanta, wie F7 im Hauptfenster\n"
    "  tree NAME [--construct]\n"
    "                   zeigt den Kategorienbaum einer Quelle, wie das Hauptfenster\n"
    "                   ihn öffnet; --construct baut die automatische Ansicht neu\n"
    "\n"
    "Optionen:\n"
    "  --root VERZEICHNIS  dieses Datenverzeichnis statt des üblichen verwenden\n"
    "  -h, --help          diese Hilfe\n"
    "\n"
    "Rückgabewert: 0 Erfolg, 1 Fehler, 2 falscher Aufruf.\n";

// Lines are Windows-1252 inside and are converted to UTF-8 for the terminal.
void PrintLine(const std::string& ansi) {
  std::cout << av::AnsiToUtf8(ansi) << '\n';
}

// Unlike PrintError, this writes the problem unconverted. Callers pass UTF-8 text, such as a raw
// argument or a command converted back with AnsiToUtf8.
int Usage(const std::string& problem) {
  std::cerr << "artikel: " << problem << "\n"
            << "Aufruf: artikel [--root VERZEICHNIS] BEFEHL [ARGUMENTE] (siehe artikel --help)\n";
  return kUsage;
}

struct Options {
  std::string root;  // Windows-1252; empty: the platform's data root
  // Tells "--root=" with nothing after it apart from no --root at all; main rejects the first
  // case.
  bool has_root = false;
  std::vector<std::string> words;  // command and its arguments, Windows-1252
};

// Prints the sources in the order LoadSourceList fills the list.
int RunSources(av::TCSVRequest& request) {
  av::StringList names;
  request.LoadSourceList(&names);
  for (const auto& name : names) PrintLine(name);
  return kOk;
}

// The typed name is trimmed, made a safe file name and made unique among the sources. The printed
// name is the one actually created.
int RunAdd(av::TCSVRequest& request, const std::string& typed) {
  const std::string safe = av::MakeSafeFileName(av::Trim(typed), false);
  const std::string name = request.UniqueSourceName(safe);
  if (name.empty()) {
    // The literal holds a UTF-8 umlaut, and PrintError expects Windows-1252, hence the conversion.
    PrintError(av::Utf8ToAnsi("Der Name ist leer oder besteht nur aus unzulässigen Zeichen."));
    return kFailed;
  }
  request.AddSource(name);
  PrintLine(name);
  return kOk;
}

int RunRemove(av::TCSVRequest& request, const std::string& name) {
  av::CheckSourceName(name);
  request.LoadSourceList();
  // A source counts as existing when it is listed or when anything exists at its folder path. So a
  // folder that has no list entry can still be removed.
  const bool listed = request.HasSource(name);
  const bool has_folder = av::platform::Env::Current().Kind(request.FolderOf(name)) !=
                          av::platform::EntryKind::kMissing;
  if (!listed && !has_folder) {
    PrintError("Die Quelle \"" + name + "\" gibt es nicht.");
    return kFailed;
  }
  if (!request.RemoveSource(name)) {
    PrintError(av::Utf8ToAnsi("Das Verzeichnis der Quelle \"") + name +
               av::Utf8ToAnsi("\" konnte nicht vollständig gelöscht werden."));
    return kFailed;
  }
  return kOk;
}

}  // namespace

void av::cli::PrintError(const std::string& ansi) {
  std::cerr << "artikel: " << av::AnsiToUtf8(ansi) << '\n';
}

// Global options are read only before the command word. From the first word on, every argument,
// "--help" included, goes to the command, converted from UTF-8 to Windows-1252; "artikel --root D
// show X Y" gives root D and the words show, X, Y.
int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options.words.empty() && (arg == "-h" || arg == "--help")) {
      std::cout << kHelp;
      return kOk;
    }
    if (options.words.empty() && arg == "--root") {
      if (i + 1 >= argc) return Usage("--root braucht ein Verzeichnis");
      options.root = av::Utf8ToAnsi(argv[++i]);
      options.has_root = true;
      continue;
    }
    // The value follows the seven characters of "--root="; an empty value is caught after the
    // loop.
    if (options.words.empty() && arg.rfind("--root=", 0) == 0) {
      options.root = av::Utf8ToAnsi(arg.substr(7));
      options.has_root = true;
      continue;
    }
    // A lone "-" is taken as the command word, not as an option.
    if (options.words.empty() && arg.size() > 1 && arg[0] == '-') {
      return Usage("unbekannte Option " + arg);
    }
    options.words.push_back(av::Utf8ToAnsi(arg));
  }
  if (options.words.empty()) return Usage("kein Befehl angegeben");
  // "--root=" or an empty argument after --root both leave root empty, and both are rejected here.
  if (options.has_root && options.root.empty()) return Usage("--root braucht ein Verzeichnis");

  const std::string& command = options.words[0];
  const std::size_t args = options.words.size() - 1;
  struct Command {
    const char* name;
    // The required number of arguments after the command word.
    std::size_t args;
    const char* expected;
  };
  static const Command kCommands[] = {
      {"sources", 0, " erwartet keine Argumente"},
      {"add", 1, " erwartet einen NAME"},
      {"remove", 1, " erwartet einen NAME"},
      {"dump", 2, " erwartet STRUKTUR und DATEI"},
      {"convert", 1, " erwartet eine DATEI"},
      {"import", 2, " erwartet NAME und DATEI"},
      {"categories", 1, " erwartet einen NAME"},
      {"show", 2, " erwartet NAME und KATEGORIE"},
      {"export", 2, " erwartet NAME und DATEI"},
      {"search", 2, " erwartet NAME und SUCHBEGRIFF"},
      {"suggest", 1, " erwartet NAME [PRÄFIX]"},
      {"tree", 1, " erwartet NAME [--construct]"},
      {"version", 0, " erwartet keine Argumente"},
      {"order", 0, " erwartet keine Argumente"},
      {"send", 1, " erwartet NAME (--category KATEGORIE | --query SUCHE) [--rows N,M,...]"},
  };
  // Command names are unique, so the scan finds at most one match.
  const Command* found = nullptr;
  for (const auto& c : kCommands) {
    if (command == c.name) found = &c;
  }
  // The command is converted back to UTF-8 because Usage writes its text unconverted.
  if (!found) return Usage("unbekannter Befehl " + av::AnsiToUtf8(command));
  // import, tree and send take options besides their arguments and check
  // them themselves; suggest takes an optional prefix.
  if (args != found->args && command != "import" && command != "tree" && command != "send" &&
      !(command == "suggest" && args == 2)) {
    // For example, "artikel add" prints "add erwartet einen NAME" and returns status 2.
    return Usage(std::string(found->name) + found->expected);
  }

  // Any std::exception a command throws ends here as a message on stderr and status 1. This covers
  // ResolveSource's name check and StdoutStream's failed write.
  try {
    // Set up before any command runs; RunImport reads CurrentNumberFormat when parsing --factor.
    av::InitNumberFormat(av::platform::Env::Current().ProgramFolder());
    // dump, convert, version and order run before the source store is opened, since they need no
    // TCSVRequest.
    if (command == "dump") return av::cli::RunDump(options.words[1], options.words[2]);
    if (command == "convert") {
      std::string path = options.words[1];
      // ConvertToCsv updates path to the CSV file to read, and that path is what gets printed.
      av::ConvertToCsv(path);
      PrintLine(path);
      return kOk;
    }
    if (command == "version") return av::cli::RunVersion();
    if (command == "order") return av::cli::RunOrder();
    // Built with the --root folder when one is given, otherwise with the default data root.
    auto request = options.has_root ? std::make_unique<av::TCSVRequest>(options.root)
                                    : std::make_unique<av::TCSVRequest>();
    if (command == "sources") return RunSources(*request);
    if (command == "add") return RunAdd(*request, options.words[1]);
    if (command == "import") {
      return av::cli::RunImport(
          *request, std::vector<std::string>(options.words.begin() + 1, options.words.end()));
    }
    if (command == "categories") return av::cli::RunCategories(*request, options.words[1]);
    if (command == "show") return av::cli::RunShow(*request, options.words[1], options.words[2]);
    if (command == "export")
      return av::cli::RunExport(*request, options.words[1], options.words[2]);
    if (command == "search")
      return av::cli::RunSearch(*request, options.words[1], options.words[2]);
    if (command == "suggest") {
      return av::cli::RunSuggest(
          *request, std::vector<std::string>(options.words.begin() + 1, options.words.end()));
    }
    if (command == "tree") {
      return av::cli::RunTree(
          *request, std::vector<std::string>(options.words.begin() + 1, options.words.end()));
    }
    if (command == "send") {
      return av::cli::RunSend(
          *request, std::vector<std::string>(options.words.begin() + 1, options.words.end()));
    }
    // remove is the only command in the table still left once all the others have returned above.
    return RunRemove(*request, options.words[1]);
  } catch (const std::exception& error) {
    PrintError(error.what());
    return kFailed;
  }
}
