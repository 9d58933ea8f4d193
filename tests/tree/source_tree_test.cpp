/*
 * Tests building the category tree of an imported source: the tree file's name, the sort of the
 * category list, and the failure message. It also tests OpenCategoryTree, which fills a dataset
 * and a tree handler from the current source. That function either builds the automatic view or
 * loads the saved arrangement and adds new categories to it. The fixture imports a CSV into a
 * scratch data root, with the category in column 1.
 */
#include "tree/source_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_import.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "support/scratch_dir.h"
#include "tree/caption_text.h"
#include "tree/tree_file.h"
#include "tree/tree_handler.h"

namespace av {
namespace {

// One line per node in tree order, indented two spaces per level below the top.
std::vector<std::string> Outline(const VirtualTree& tree) {
  std::vector<std::string> lines;
  tree.ForEach([&lines](TreeNode& node) {
    lines.push_back(std::string(2 * static_cast<std::size_t>(node.Level() - 1), ' ') +
                    Utf16ToUtf8(node.Data.Caption));
    return true;
  });
  return lines;
}

using Lines = std::vector<std::string>;

TEST(SourceTreeTest, TheTreeFileIsNamedAfterTheCategoryAssignment) {
  TCSVSetup setup;
  // Blanks, ':' and '/' vanish from the column name. The number after it is 0 here and 1 once
  // CategoryFromFirstWord is set.
  setup.CategoryColName = " Waren gruppe:/2 ";
  EXPECT_EQ(TreeFileName("/r/Kat/", setup), "/r/Kat/tree_v1_Warengruppe2_0.tree");
  setup.CategoryFromFirstWord = true;
  setup.CategoryColName = "";
  EXPECT_EQ(TreeFileName("/r/Kat/", setup), "/r/Kat/tree_v1__1.tree");
}

TEST(SourceTreeTest, FullPathsCompareTheirDigitRunsAsText) {
  StringList list = {"/r/Kat/files/Kabel 2.file", "/r/Kat/files/kabel 10.file",
                     "/r/Kat/files/Kabel 10.file", "/r/Kat/files/Abzweig.file"};
  // Digit runs compare as text, so "10" sorts before "2". Of the two names differing only in case,
  // the upper-case one comes first.
  SortCategoryList(list);
  EXPECT_EQ(list, (StringList{"/r/Kat/files/Abzweig.file", "/r/Kat/files/Kabel 10.file",
                              "/r/Kat/files/kabel 10.file", "/r/Kat/files/Kabel 2.file"}));
}

TEST(SourceTreeTest, TheFailureMessage) {
  // The expected text is the UTF-8 literal converted to Windows-1252, markup included.
  EXPECT_EQ(CategoriesFailedMessage("Kat"),
            Utf8ToAnsi("Kategorien für \"Kat\" können nicht gefüllt werden.<b><br>Wiederholen "
                       "Sie den Import."));
}

class OpenCategoryTreeTest : public ::testing::Test {
 protected:
  std::string root() const { return dir_.path() + "root/"; }
  std::string source() const { return root() + "Kat/"; }

  // Each call rewrites setup.txt and liste.csv and imports over the same source, so a second call
  // stands for a new import of that source.
  void Import(const std::string& csv_utf8) {
    if (!dir_.Exists(source())) dir_.MakeFolder(source());
    dir_.WriteFile(source() + "setup.txt", "CategoryColName=Gruppe\r\nCategoryCol=1\r\n");
    dir_.WriteFile(dir_.path() + "liste.csv", csv_utf8);
    ImportInput input;
    input.csv_file = dir_.path() + "liste.csv";
    input.store_root = root();
    input.source_name = "Kat";
    input.durable = false;
    ASSERT_TRUE(ImportCsv(input).success);
    request_.SetCurrentSource("Kat");
  }

  test::ScratchDir dir_;
  TCSVRequest request_{dir_.path() + "root/"};
  TVirtualDataSet dataset_;
  TDDVSTHandler tree_;
};

TEST_F(OpenCategoryTreeTest, ANewSourceShowsTheAutomaticViewAndKeepsTheUsersChanges) {
  // Four categories, which the automatic view places under three first-letter groups.
  Import("Nr;Gruppe\r\n1;Kabel 2\r\n2;Kabel 10\r\n3;\xC3\x96l\r\n4;Zubeh\xC3\xB6r/Klein\r\n");
  const StringList list = OpenCategoryTree(request_, dataset_, tree_, false);
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(Outline(tree_.Tree()),
            (Lines{"K..", "  Kabel 10", "  Kabel 2", "Ö..", "  Öl", "Z..", "  Zubehör/Klein"}));
  EXPECT_EQ(tree_.NodeCount(), 4) << "counted by LoadTree, before the groups";
  EXPECT_EQ(dataset_.FieldDefs().size(), 2u);
  const std::string file = source() + "tree_v1_Gruppe_0.tree";
  ASSERT_TRUE(dir_.Exists(file));
  // The file holds the three top-level groups, with their categories below them.
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(file)).size(), 3u);

  // The user renames a group; a new import adds a category.
  tree_.SelectNode(tree_.Tree().First());
  ASSERT_TRUE(tree_.RenameSelected(u"Kabel"));
  Import(
      "Nr;Gruppe\r\n1;Kabel 2\r\n2;Kabel "
      "10\r\n3;\xC3\x96l\r\n4;Zubeh\xC3\xB6r/Klein\r\n5;Abzweig\r\n");
  TDDVSTHandler reopened;
  OpenCategoryTree(request_, dataset_, reopened, false);
  // The renamed group survives the new import, and the new category is appended at the end of the
  // top level instead of being grouped.
  EXPECT_EQ(Outline(reopened.Tree()), (Lines{"Kabel", "  Kabel 10", "  Kabel 2", "Ö..", "  Öl",
                                             "Z..", "  Zubehör/Klein", "Abzweig"}));
  // Eight nodes now, groups included, against four in the automatic view.
  EXPECT_EQ(reopened.NodeCount(), 8);

  // Asked for, the automatic view replaces the arrangement.
  TDDVSTHandler automatic;
  // true discards the saved arrangement and overwrites the tree file with a new automatic view.
  OpenCategoryTree(request_, dataset_, automatic, true);
  EXPECT_EQ(Outline(automatic.Tree()).front(), "A..");
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(file)).front()->Data.Caption, u"A..");
}

TEST_F(OpenCategoryTreeTest, FailuresCarryTheWindowsMessageAndTheirCause) {
  Import("Nr;Gruppe\r\n1;Kabel\r\n");
  // A tree file whose bytes are no tree makes opening fail. The error carries the general message,
  // and the parser's reason as its cause.
  dir_.WriteFile(source() + "tree_v1_Gruppe_0.tree", "kaputt und lang genug");
  try {
    OpenCategoryTree(request_, dataset_, tree_, false);
    FAIL();
  } catch (const CategoryTreeError& error) {
    EXPECT_EQ(std::string(error.what()), CategoriesFailedMessage("Kat"));
    EXPECT_EQ(error.cause(), "Die Datei ist keine Baumdatei.");
  }
  // With the tree file and the stored category files gone, and then the import's structure file
  // too, opening still fails with the same error type.
  std::filesystem::remove(source() + "tree_v1_Gruppe_0.tree");
  for (const auto& entry : std::filesystem::directory_iterator(source() + "files")) {
    std::filesystem::remove(entry.path());
  }
  EXPECT_THROW(OpenCategoryTree(request_, dataset_, tree_, false), CategoryTreeError);
  std::filesystem::remove(source() + "csv.struct");
  EXPECT_THROW(OpenCategoryTree(request_, dataset_, tree_, false), CategoryTreeError);
}

}  // namespace
}  // namespace av
