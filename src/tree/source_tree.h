// Opening a source's category tree as the main window does: list the
// categories, sort them, load the tree file of the source's category
// assignment and merge new categories in, or build the automatic view. Also
// the names of the tree and last-state files and the sort of the category
// list.
//
// Main thread only (it fills the window's tree and dataset).
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/file_routines.h"

namespace av {

class TCSVRequest;
class TDDVSTHandler;
class TVirtualDataSet;
struct TCSVSetup;

inline constexpr std::string_view kLastStateFileName = "tree_v1.last";

// "tree_v1_" + MakeSafeFileName(CategoryColName + "_" + "1" or "0" for
// CategoryFromFirstWord, blanks removed) + ".tree", in source_folder (with
// its trailing "/"): one tree per category assignment.
std::string TreeFileName(const std::string& source_folder, const TCSVSetup& setup);

// Sorts the category list with NaturalCompare. Entries that compare equal
// keep an order by their bytes, so the list is the same on every run (the
// comparison is no strict weak order, so a merge sort does the work).
void SortCategoryList(StringList& list);

// "Kategorien für "<source>" können nicht gefüllt werden.<b><br>Wiederholen
// Sie den Import."
std::string CategoriesFailedMessage(const std::string& source);

// Opening a source's tree failed. The message is CategoriesFailedMessage;
// cause() is the message of the failure behind it.
class CategoryTreeError : public Exception {
 public:
  CategoryTreeError(const std::string& source, std::string cause)
      : Exception(CategoriesFailedMessage(source)), cause_(std::move(cause)) {}
  const std::string& cause() const { return cause_; }

 private:
  std::string cause_;
};

// The main window's steps for the request's current source: ListCategories
// into dataset (which gets the source's field structure), sort the list,
// read the setup, LoadTree with saving enabled, and, when the tree file did
// not exist or construct is set, ConstructTree with GroupKeySet and SaveTree.
// Answers the sorted category list. Throws CategoryTreeError when any step
// fails or the source has no category.
StringList OpenCategoryTree(TCSVRequest& request, TVirtualDataSet& dataset, TDDVSTHandler& tree,
                            bool construct);

}  // namespace av
