// artikel import: what the source list window and the field assignment
// window do for an import, from the command line. The roles given replace
// those of the source's existing setup; the setup is written, the import job
// runs on the job runner and this thread serves its completion.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>

#include "commands.h"
#include "common/code_page.h"
#include "common/file_routines.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "jobs/api_access.h"
#include "jobs/main_thread_dispatcher.h"
#include "platform/env.h"
#include "sources/convert/convert_to_csv.h"
#include "sources/csv_import.h"
#include "sources/field_assignment.h"
#include "sources/csv_reader_api.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"

namespace av::cli {
namespace {

// The roles of the field assignment, by option. Role 0 (the category) takes
// one plain name; the others are stored as quoted names.
struct RoleOption {
  const char* option;
  std::string TCSVSetup::*field;
  bool list;  // takes several names
};

constexpr RoleOption kRoles[] = {
    {"--find", &TCSVSetup::FindCols, true},
    {"--bold", &TCSVSetup::HighlightBold, true},
    {"--nonzero", &TCSVSetup::HighlightNotZero, true},
    {"--desc1", &TCSVSetup::Description1, true},
    {"--longtext", &TCSVSetup::DescriptionLong, true},
    {"--number", &TCSVSetup::PartNumber, true},
    {"--price", &TCSVSetup::Price, false},
    {"--unit", &TCSVSetup::PartUnit, false},
};

struct ImportArgs {
  std::string name;
  std::string file;
  std::optional<std::string> category;
  bool first_word = false;
  std::optional<std::string> factor;
  // (role index in kRoles, value) in the order given; a later one wins.
  std::vector<std::pair<std::size_t, std::string>> roles;
};

int ImportUsage(const std::string& problem) {
  std::cerr << "artikel: " << AnsiToUtf8(problem) << "\n"
            << "Aufruf: artikel import NAME DATEI [--category SPALTE] [--first-word] "
               "[--find SPALTEN] [--bold SPALTEN] [--nonzero SPALTEN] [--desc1 SPALTEN] "
               "[--longtext SPALTEN] [--number SPALTEN] [--price SPALTE] [--unit SPALTE] "
               "[--factor F]\n";
  return kUsage;
}

// Parses the words after "import"; answers an exit status when they are
// wrong.
std::optional<int> ParseImportArgs(const std::vector<std::string>& words, ImportArgs& args) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
      positional.push_back(word);
      continue;
    }
    if (word == "--first-word") {
      args.first_word = true;
      continue;
    }
    auto value = [&]() -> const std::string* {
      return i + 1 < words.size() ? &words[++i] : nullptr;
    };
    if (word == "--category") {
      const std::string* v = value();
      if (!v) return ImportUsage("--category braucht eine Spalte");
      args.category = *v;
      continue;
    }
    if (word == "--factor") {
      const std::string* v = value();
      if (!v) return ImportUsage("--factor braucht eine Zahl");
      args.factor = *v;
      continue;
    }
    bool known = false;
    for (std::size_t r = 0; r < std::size(kRoles); ++r) {
      if (word != kRoles[r].option) continue;
      const std::string* v = value();
      if (!v)
        return ImportUsage(word + (kRoles[r].list ? " braucht Spalten" : " braucht eine Spalte"));
      args.roles.emplace_back(r, *v);
      known = true;
      break;
    }
    if (!known) return ImportUsage("unbekannte Option " + word);
  }
  if (positional.size() != 2) return ImportUsage("import erwartet NAME und DATEI");
  args.name = positional[0];
  args.file = positional[1];
  return std::nullopt;
}

// The names of a COLS argument: cut at commas only; blanks and quotes belong
// to the names.
std::vector<std::string> SplitColumns(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    names.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return names;
}

bool IsColumn(const std::vector<std::string>& columns, const std::string& name) {
  return std::find(columns.begin(), columns.end(), name) != columns.end();
}

void Warn(const std::string& ansi) {
  std::cerr << "artikel: Warnung: " << AnsiToUtf8(ansi) << '\n';
}

// FILE as a full path in the core's text.
std::string FullPath(const std::string& file) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(AnsiToUtf8(file), error);
  if (error) return file;
  return Utf8ToAnsi(path.lexically_normal().string());
}

// The job's ErrorText as plain text: "<br>" becomes a line break, other tags
// go.
std::string PlainText(const std::string& markup) {
  std::string text;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    if (markup[i] == '<') {
      const std::size_t close = markup.find('>', i);
      const char next = i + 1 < markup.size() ? markup[i + 1] : '\0';
      const bool tag = close != std::string::npos && ((next >= 'a' && next <= 'z') ||
                                                      (next >= 'A' && next <= 'Z') || next == '/');
      if (tag) {
        std::string name = AnsiLowerCase(markup.substr(i + 1, close - i - 1));
        while (!name.empty() && (name.back() == '/' || name.back() == ' ')) name.pop_back();
        if (name == "br") text += '\n';
        i = close;
        continue;
      }
    }
    text += markup[i];
  }
  return text;
}

}  // namespace

int RunImport(TCSVRequest& request, const std::vector<std::string>& words) {
  ImportArgs args;
  if (std::optional<int> status = ParseImportArgs(words, args)) return *status;
  std::optional<double> factor;
  if (args.factor) {
    std::string text = Trim(*args.factor);
    std::replace(text.begin(), text.end(), '.', CurrentNumberFormat().decimal_separator);
    double value = 0;
    if (!TryTextToFloat(text, value)) return ImportUsage("--factor braucht eine Zahl");
    factor = value;
  }

  CheckSourceName(args.name);
  const std::string file = FullPath(args.file);
  if (!FileExists(file)) {
    PrintError("Die Datei \"" + file + "\" gibt es nicht.");
    return kFailed;
  }
  // DATANORM and workbooks are converted first, as the source list window
  // does; the setup keeps the file the user named.
  std::string csv_file = file;
  ConvertToCsv(csv_file);
  // A file that cannot be converted adds no source.
  request.LoadSourceList();
  std::string name = args.name;
  const auto& listed = request.SourceList();
  auto entry = std::find_if(listed.begin(), listed.end(),
                            [&](const std::string& s) { return AnsiSameText(s, args.name); });
  if (entry != listed.end()) {
    name = *entry;
  } else {
    request.AddSource(name);
  }

  const std::vector<std::string> columns = ReadColumnNames(csv_file);
  const std::string folder = request.Root() + name + "/";
  TCSVSetup setup = ReadSetup(folder);

  if (args.category) setup.CategoryColName = *args.category;
  if (args.first_word) setup.CategoryFromFirstWord = true;
  for (const auto& [role, value] : args.roles) {
    // An empty value clears the role.
    std::vector<std::string> names;
    if (!value.empty()) names = kRoles[role].list ? SplitColumns(value) : std::vector{value};
    for (const std::string& column : names) {
      if (!IsColumn(columns, column)) {
        Warn("Die Spalte \"" + column + "\" gibt es in der Datei nicht.");
      }
    }
    setup.*kRoles[role].field = QuotedNames(names);
  }
  // The window compares the trimmed names.
  const std::string category = Trim(setup.CategoryColName);
  setup.CategoryCol = -1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (Trim(columns[i]) == category) {
      setup.CategoryCol = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (args.category && !Trim(*args.category).empty() && setup.CategoryCol < 0) {
    Warn("Die Spalte \"" + *args.category + "\" gibt es in der Datei nicht.");
  }
  if (factor) {
    setup.PriceFactor = *factor;
  } else if (setup.PriceFactor == 0) {
    setup.PriceFactor = 1;  // what the window's field shows for none
  }
  setup.OrgFileName = file;

  SetupSnapshot previous = CaptureSetup(folder);
  WriteSetup(folder, setup);

  QueueDispatcher dispatcher;
  TAPIAccess jobs(dispatcher);
  request.SetJobs(&jobs);
  bool done = false;
  bool success = false;
  std::string error_text;
  std::int64_t records = 0;
  std::int64_t categories = 0;
  request.StartImport(
      name, csv_file,
      [&](TCustomDataObj& job, const std::string&) {
        done = true;
        success = job.Success;
        error_text = job.ErrorText;
        if (auto* import = dynamic_cast<TCSVReaderAPI*>(&job)) {
          records = import->RecordCount;
          categories = import->CategoryCount;
        }
      },
      std::move(previous));
  dispatcher.ProcessUntil([&] { return done; });
  jobs.Shutdown([&] { dispatcher.ProcessOne(); });
  request.SetJobs(nullptr);

  if (!success) {
    PrintError(PlainText(error_text));
    return kFailed;
  }
  std::cout << records << " Artikel in " << categories << " Kategorien importiert\n";
  return kOk;
}

}  // namespace av::cli
