// artikel tree: a source's category tree, opened as the main window opens
// it (categories listed and sorted, the tree file loaded and new categories
// merged in, or the automatic view built, the tree saved), printed one node
// per line.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_support.h"
#include "commands.h"
#include "common/code_page.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "tree/caption_text.h"
#include "tree/query_enumerator.h"
#include "tree/source_tree.h"
#include "tree/tree_handler.h"

namespace av::cli {
namespace {

int TreeUsage(const std::string& problem) {
  std::cerr << "artikel: " << AnsiToUtf8(problem) << "\n"
            << "Aufruf: artikel tree NAME [--construct]\n";
  return kUsage;
}

// The window's message as plain text: "<br>" becomes a line break, other
// tags go.
std::string PlainText(const std::string& markup) {
  std::string text;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const std::size_t close = markup[i] == '<' ? markup.find('>', i) : std::string::npos;
    if (close != std::string::npos) {
      const std::string tag = AnsiLowerCase(markup.substr(i + 1, close - i - 1));
      if (tag == "br") text += '\n';
      if (tag == "br" || tag == "b" || tag == "/b") {
        i = close;
        continue;
      }
    }
    text += markup[i];
  }
  return text;
}

}  // namespace

int RunTree(TCSVRequest& request, const std::vector<std::string>& words) {
  std::optional<std::string> name;
  bool construct = false;
  for (const std::string& word : words) {
    if (word == "--construct") {
      construct = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return TreeUsage("unbekannte Option " + word);
    } else if (name) {
      return TreeUsage("tree erwartet genau einen NAME");
    } else {
      name = word;
    }
  }
  if (!name) return TreeUsage("tree erwartet einen NAME");

  const std::optional<std::string> source = ResolveSource(request, *name);
  if (!source) {
    PrintError("Die Quelle \"" + *name + "\" gibt es nicht.");
    return kFailed;
  }
  request.SetCurrentSource(*source);
  TVirtualDataSet dataset;
  TDDVSTHandler tree;
  StringList categories;
  try {
    categories = OpenCategoryTree(request, dataset, tree, construct);
  } catch (const CategoryTreeError& error) {
    PrintError(PlainText(error.what()));
    PrintError(error.cause());
    return kFailed;
  }

  const TQueryFileEnumerator names(request.CategoryFolder(), categories);
  std::string out;
  tree.Tree().ForEach([&](TreeNode& node) {
    out.append(2 * static_cast<std::size_t>(node.Level() - 1), ' ');
    out += Utf16ToUtf8(node.Data.Caption);
    if (!node.Data.IsFolder()) {
      out += '\t';
      out += AnsiToUtf8(names.RelativeName(node.Data.Query));
    }
    out += '\n';
    return true;
  });
  std::cout << out;
  std::cout.flush();
  return std::cout ? kOk : kFailed;
}

}  // namespace av::cli
