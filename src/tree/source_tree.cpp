/*
 * Opens a source's category tree for the main window. OpenCategoryTree lists the source's
 * categories, puts them in a fixed natural order and loads the tree file named after the source's
 * category assignment. When that file is new or a rebuild is asked for, it constructs the tree and
 * saves it. Every failure on the way, including an empty category list, reaches the caller as one
 * CategoryTreeError.
 */
#include "tree/source_tree.h"

#include <algorithm>
#include <vector>

#include "common/file_naming.h"
#include "engine/natural_sort_key.h"
#include "platform/env.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "tree/group_keys.h"
#include "tree/tree_handler.h"

namespace av {

std::string TreeFileName(const std::string& source_folder, const TCSVSetup& setup) {
  // For category column "Typ" with CategoryFromFirstWord set, this gives "Typ_1", so each column
  // and flag pair gets its own tree file.
  const std::string assignment =
      setup.CategoryColName + "_" + (setup.CategoryFromFirstWord ? "1" : "0");
  return source_folder + "tree_v1_" + MakeSafeFileName(assignment, true) + ".tree";
}

void SortCategoryList(StringList& list) {
  // Each entry's natural key is built once, before sorting, rather than inside every comparison.
  std::vector<NaturalSortKey> keys;
  keys.reserve(list.size());
  for (const std::string& entry : list) keys.push_back(MakeNaturalSortKey(entry));
  std::stable_sort(keys.begin(), keys.end(), [](const NaturalSortKey& a, const NaturalSortKey& b) {
    const int order = CompareNaturalKeys(a, b);
    // Entries the natural comparison calls equal are ordered by their bytes, so two equal-looking
    // names land the same way on every run.
    return order != 0 ? order < 0 : a.Text() < b.Text();
  });
  StringList sorted;
  sorted.reserve(list.size());
  for (const NaturalSortKey& key : keys) sorted.emplace_back(key.Text());
  list = std::move(sorted);
}

std::string CategoriesFailedMessage(const std::string& source) {
  return "Kategorien f\xFCr \"" + source +
         "\" k\xF6nnen nicht gef\xFCllt werden.<b><br>Wiederholen Sie den Import.";
}

StringList OpenCategoryTree(TCSVRequest& request, TVirtualDataSet& dataset, TDDVSTHandler& tree,
                            bool construct) {
  StringList categories;
  try {
    request.ListCategories(categories, dataset);
    SortCategoryList(categories);
    const std::string source_folder = request.SourceFolder();
    const std::string tree_file = TreeFileName(source_folder, ReadSetup(source_folder));
    // Checked before LoadTree, so the answer is about the file as it was before this call.
    const bool existed = platform::Env::Current().FileExists(tree_file);
    tree.LoadTree(tree_file, categories, request.CategoryFolder(), true);
    if (!existed || construct) {
      tree.ConstructTree(categories, request.CategoryFolder(), GroupKeySet());
      tree.SaveTree();
    }
  } catch (const std::exception& error) {
    // Only std::exception failures are wrapped; their text survives as cause().
    throw CategoryTreeError(request.CurrentSource(), error.what());
  }
  // Checked after loading and saving, so the empty case is reported outside the try and is never
  // wrapped a second time.
  if (categories.empty()) {
    throw CategoryTreeError(request.CurrentSource(),
                            "Die Quelle hat keine Kategorie; ihr Verzeichnis \"files\" ist leer.");
  }
  return categories;
}

}  // namespace av
