// artikel categories, show and export: reading an imported source's record
// store.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>

#include "cli_support.h"
#include "commands.h"
#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/natural_compare.h"
#include "common/paths.h"
#include "engine/csv_export.h"
#include "engine/virtual_dataset.h"
#include "platform/env.h"
#include "sources/csv_request.h"

namespace av::cli {
namespace {

// Resolves the name and makes it the request's current source; the CategoryFolder and SourceFolder
// calls below are only made after this succeeds. For an unknown name it prints the error and
// returns nothing, and each command then returns kFailed.
std::optional<std::string> OpenSource(TCSVRequest& request, const std::string& name) {
  std::optional<std::string> resolved = ResolveSource(request, name);
  if (!resolved) {
    PrintError("Die Quelle \"" + name + "\" gibt es nicht.");
    return std::nullopt;
  }
  request.SetCurrentSource(*resolved);
  return resolved;
}

// Every category is a file with this ending: RunCategories strips it from listed paths and RunShow
// appends it to the asked name.
constexpr std::string_view kCategoryExtension = ".file";

}  // namespace

int RunCategories(TCSVRequest& request, const std::string& name) {
  if (!OpenSource(request, name)) return kFailed;
  StringList files;
  TVirtualDataSet structure;
  request.ListCategories(files, structure);
  std::vector<std::string> names;
  names.reserve(files.size());
  const std::string folder = request.CategoryFolder();
  // Each listed path starts with the category folder; the min keeps substr in range if a path is
  // shorter than the folder.
  for (const std::string& path : files) {
    // The decoded name may hold a "/" of its own ("Kabel/Leitungen").
    std::string category = path.substr(std::min(folder.size(), path.size()));
    // For folder "cats/" and path "cats/Kabel.file" the cut leaves "Kabel.file" and this strips
    // the ending to "Kabel"; a name without the ending stays whole.
    if (category.size() >= kCategoryExtension.size() &&
        category.compare(category.size() - kCategoryExtension.size(), kCategoryExtension.size(),
                         kCategoryExtension) == 0) {
      category.resize(category.size() - kCategoryExtension.size());
    }
    names.push_back(std::move(category));
  }
  // NaturalCompare calls some different names equal; their byte order keeps
  // the output the same on every run.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int order = NaturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  for (const std::string& category : names) std::cout << AnsiToUtf8(category) << '\n';
  std::cout.flush();
  // A failed write to standard output, such as a closed pipe, becomes kFailed.
  return std::cout ? kOk : kFailed;
}

int RunShow(TCSVRequest& request, const std::string& name, const std::string& category) {
  if (!OpenSource(request, name)) return kFailed;
  const std::string file =
      EncodeCategoryFileName(request.CategoryFolder(), category + std::string(kCategoryExtension));
  // A missing category is reported here with the source's name instead of being left to RunDump.
  if (!platform::Env::Current().FileExists(file)) {
    PrintError("Die Kategorie \"" + category + "\" gibt es in der Quelle \"" +
               request.CurrentSource() + "\" nicht.");
    return kFailed;
  }
  return RunDump(request.SourceFolder() + "csv.struct", file);
}

int RunExport(TCSVRequest& request, const std::string& name, const std::string& out) {
  if (!OpenSource(request, name)) return kFailed;
  TVirtualDataSet structure;
  const std::string struct_file = request.SourceFolder() + "csv.struct";
  // FileExists comes first so a missing structure file gets the same message as one LoadStructure
  // rejects.
  if (!platform::Env::Current().FileExists(struct_file) ||
      !structure.LoadStructure(struct_file, true)) {
    PrintError("Die Strukturdatei kann nicht gelesen werden: " + struct_file);
    return kFailed;
  }
  TToCSVStreamFormat format;
  format.ExportRecordFile(structure, request.SourceFolder() + "main/main.file", out);
  return kOk;
}

}  // namespace av::cli
