/*
 * Tests TDDVSTHandler, which keeps a tree of category files. ConstructTree builds an automatic
 * view that groups the files by first character. LoadTree reads a saved tree file, merges it with
 * the current category list and, when saving is enabled, writes the result back. SaveTree and
 * SaveLastState write the tree and the last selected node with a window's sort key, and
 * RestoreLastState reads them back. Further methods move the selection by wheel, type-ahead or
 * opening. Each test gets a fresh scratch directory from the fixture, and saved files are checked
 * by reading them back with ReadTreeFile.
 */
#include "tree/tree_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_page.h"
#include "support/scratch_dir.h"
#include "tree/caption_text.h"
#include "tree/sort_key_exchange.h"
#include "tree/tree_file.h"

namespace av {
namespace {

// Category paths are this prefix plus the name plus ".file". The handler stores the full path as a
// node's Query.
const std::string kFolder = "/daten/Kat/files/";

// "caption" per node, two spaces per level, in tree order.
std::vector<std::string> Outline(const VirtualTree& tree) {
  std::vector<std::string> lines;
  tree.ForEach([&lines](TreeNode& node) {
    // A top-level node has Level 1, so it gets no indent. Captions are converted to UTF-8 for
    // comparison.
    lines.push_back(std::string(2 * static_cast<std::size_t>(node.Level() - 1), ' ') +
                    Utf16ToUtf8(node.Data.Caption));
    // Returning true keeps the walk going over every node.
    return true;
  });
  return lines;
}

StringList Categories(const std::vector<std::string>& names_utf8) {
  StringList list;
  // Names go through Utf8ToAnsi so the list holds file names in that code page. For example,
  // "Kabel" becomes "/daten/Kat/files/Kabel.file".
  for (const std::string& name : names_utf8) list.push_back(kFolder + Utf8ToAnsi(name) + ".file");
  return list;
}

TreeNode* Find(const VirtualTree& tree, std::u16string_view caption) {
  // The walk stops at the first node for which the callback returns false, which here means a
  // matching caption, and returns that node.
  return tree.ForEach([caption](TreeNode& node) { return node.Data.Caption != caption; });
}

class TreeHandlerTest : public ::testing::Test {
 protected:
  std::string TreeFile() const { return dir_.path() + "tree_v1_Gruppe_0.tree"; }

  // Writes a tree file from nodes built by the caller.
  void WriteTree(const VirtualTree& tree) const {
    // Writes the tree to the handler's tree file path, so the next LoadTree reads it as the saved
    // state.
    dir_.WriteFile(TreeFile(), WriteTreeFile(tree.Root()));
  }

  test::ScratchDir dir_;
  TDDVSTHandler handler_;
};

// There is one group per first character, ordered by first appearance, so Z.. comes first.
// Grouping ignores case: "zubehör" joins Z.. and "abdeckband" joins A... Ä, Ö and Ü get their own
// groups, while "#Sonder" and "ßTeil" both go under ANDERE... Folder Uids start with "Node" and
// have a suffix. A file's Uid is its lower-cased file name.
TEST_F(TreeHandlerTest, TheAutomaticViewGroupsByFirstCharacterInOrderOfFirstEntry) {
  const StringList list =
      Categories({"Zange", "10er Pack", "Abdeckung", "Ärmel", "#Sonder", "zubehör", "Öl", "ßTeil",
                  "Übergang", "2 Stück", "Ölwanne", "abdeckband"});
  EXPECT_TRUE(handler_.ConstructTree(list, kFolder, GroupKeySet()));
  EXPECT_EQ(
      Outline(handler_.Tree()),
      (std::vector<std::string>{"Z..",       "  Zange",     "  zubehör",    "1..", "  10er Pack",
                                "A..",       "  Abdeckung", "  abdeckband", "Ä..", "  Ärmel",
                                "ANDERE..",  "  #Sonder",   "  ßTeil",      "Ö..", "  Öl",
                                "  Ölwanne", "Ü..",         "  Übergang",   "2..", "  2 Stück"}));
  const TreeNode* first = handler_.Tree().First();
  EXPECT_EQ(handler_.SelectedNode(), first);
  EXPECT_EQ(first->Data.Uid.rfind("Node", 0), 0u);
  EXPECT_GT(first->Data.Uid.size(), 4u);
  EXPECT_EQ(first->Data.Query, "");
  const TreeNode* zange = first->Child(0);
  EXPECT_EQ(zange->Data.Uid, "zange.file");
  EXPECT_EQ(zange->Data.Query, kFolder + "Zange.file");
  EXPECT_TRUE(handler_.Modified());
}

TEST_F(TreeHandlerTest, TheAutomaticViewSkipsEmptyEntriesAndNamesEmptyCaptions) {
  // The empty entry is skipped. ".file" has an empty name and becomes "Unbekannt[1]" in a U..
  // group. A path without ".file" keeps its whole text as the caption.
  StringList list = {"", kFolder + ".file", kFolder + "a.b/c"};
  EXPECT_TRUE(handler_.ConstructTree(list, kFolder, GroupKeySet()));
  EXPECT_EQ(Outline(handler_.Tree()),
            (std::vector<std::string>{"U..", "  Unbekannt[1]", "A..", "  a.b/c"}));
  // An empty list returns false and leaves no nodes.
  EXPECT_FALSE(handler_.ConstructTree({}, kFolder, GroupKeySet()));
  EXPECT_TRUE(handler_.Tree().Empty());
}

TEST_F(TreeHandlerTest, ANewSourceGetsATopLevelNodePerCategoryAndSavesIt) {
  const StringList list = Categories({"Kabel", "Rohr"});
  // No tree file exists yet. The handler gets one top-level node per category and saves them at
  // once, so it reports no modification.
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  EXPECT_EQ(Outline(handler_.Tree()), (std::vector<std::string>{"Kabel", "Rohr"}));
  EXPECT_EQ(handler_.NodeCount(), 2);
  EXPECT_EQ(handler_.SelectedNode(), handler_.Tree().First());
  EXPECT_FALSE(handler_.Modified());
  ASSERT_TRUE(dir_.Exists(TreeFile()));
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(TreeFile())).size(), 2u);
}

TEST_F(TreeHandlerTest, ReopeningKeepsTheUsersFoldersAndAppendsANewCategoryLast) {
  VirtualTree saved;
  TreeNode* folder = saved.Attach(std::make_unique<TreeNode>(TNodeData{u"Meine", "Node5", ""}),
                                  nullptr, AttachMode::kAddChildLast);
  saved.Attach(
      std::make_unique<TreeNode>(TNodeData{u"Kabel", "kabel.file", kFolder + "Kabel.file"}), folder,
      AttachMode::kAddChildLast);
  saved.Attach(std::make_unique<TreeNode>(TNodeData{u"Alt", "alt.file", kFolder + "Alt.file"}),
               nullptr, AttachMode::kAddChildLast);
  WriteTree(saved);

  // The saved folder and its child stay. "Alt" stays although its category vanished, and "Neu" is
  // appended last. NodeCount counts all 4 nodes, while the file holds 3 top-level nodes.
  handler_.LoadTree(TreeFile(), Categories({"Kabel", "Neu"}), kFolder, true);
  // The node of a vanished category stays; the new one comes last.
  EXPECT_EQ(Outline(handler_.Tree()), (std::vector<std::string>{"Meine", "  Kabel", "Alt", "Neu"}));
  EXPECT_EQ(handler_.NodeCount(), 4);
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(TreeFile())).size(), 3u) << "the merge was saved";

  const std::string bytes = dir_.ReadFile(TreeFile());
  TDDVSTHandler again;
  // A second load finds nothing new, so the file's bytes must stay the same.
  again.LoadTree(TreeFile(), Categories({"Kabel", "Neu"}), kFolder, true);
  EXPECT_EQ(Outline(again.Tree()), Outline(handler_.Tree()));
  EXPECT_EQ(dir_.ReadFile(TreeFile()), bytes) << "nothing new, nothing written";
}

TEST_F(TreeHandlerTest, SavingDisabledWritesNothing) {
  // With saving disabled, no file name is kept and no file is written.
  handler_.LoadTree(TreeFile(), Categories({"Kabel"}), kFolder, false);
  EXPECT_EQ(handler_.NodeCount(), 1);
  EXPECT_EQ(handler_.TreeFileName(), "");
  EXPECT_FALSE(dir_.Exists(TreeFile()));
}

TEST_F(TreeHandlerTest, AnUnreadableTreeFileFails) {
  // A header with version 3 makes LoadTree pass the TreeFileError on.
  dir_.WriteFile(TreeFile(), std::string("\x45\x20\x56\x00\x54\x00\x03\x00\x20\x00\x46\x20", 12));
  EXPECT_THROW(handler_.LoadTree(TreeFile(), Categories({"Kabel"}), kFolder, true), TreeFileError);
}

TEST_F(TreeHandlerTest, AnEmptyTreeFileCountsAsNone) {
  // A zero-length file is treated like a missing one and filled with one node per category.
  dir_.WriteFile(TreeFile(), "");
  handler_.LoadTree(TreeFile(), Categories({"Kabel"}), kFolder, true);
  EXPECT_EQ(Outline(handler_.Tree()), (std::vector<std::string>{"Kabel"}));
}

TEST_F(TreeHandlerTest, ACategoryWithSeparatorsInItsNameIsFoundAgain) {
  const StringList list = Categories({"Kabel/Leitungen", "Rohr\\Bogen", "v1.5/x"});
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  EXPECT_EQ(Outline(handler_.Tree()),
            (std::vector<std::string>{"Kabel/Leitungen", "Rohr\\Bogen", "v1.5/x"}));
  // The Uid keeps the separators and only lower-cases the name.
  EXPECT_EQ(handler_.Tree().First()->Data.Uid, "kabel/leitungen.file");
  // Two more loads must each match all three categories to their saved nodes. Otherwise they would
  // be appended again and the count would grow.
  for (int open = 0; open < 2; ++open) {
    TDDVSTHandler again;
    again.LoadTree(TreeFile(), list, kFolder, true);
    EXPECT_EQ(again.NodeCount(), 3);
  }
}

// The nodes whose query names the file, for each file of the list.
std::vector<int> NodesPerCategory(const VirtualTree& tree, const StringList& list) {
  std::vector<int> counts;
  for (const std::string& path : list) {
    int count = 0;
    tree.ForEach([&](TreeNode& node) {
      // The comparison is exact, so it tells apart paths that differ only in case.
      count += node.Data.Query == path;
      return true;
    });
    counts.push_back(count);
  }
  return counts;
}

TEST_F(TreeHandlerTest, CategoriesDifferingOnlyInCaseHaveOneNodeEach) {
  const StringList list = Categories({"KABEL", "Kabel", "kabel", "Rohr"});
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  // Each case variant gets its own node.
  EXPECT_EQ(NodesPerCategory(handler_.Tree(), list), (std::vector<int>{1, 1, 1, 1}));
  std::vector<std::string> uids;
  handler_.Tree().ForEach([&uids](TreeNode& node) {
    uids.push_back(node.Data.Uid);
    return true;
  });
  // Where the lower-case name is unambiguous it stays the Uid.
  EXPECT_EQ(uids,
            (std::vector<std::string>{"KABEL.file", "Kabel.file", "kabel.file", "rohr.file"}));

  TDDVSTHandler again;
  again.LoadTree(TreeFile(), list, kFolder, true);
  EXPECT_EQ(again.NodeCount(), 4);
  EXPECT_EQ(NodesPerCategory(again.Tree(), list), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(TreeHandlerTest, AnOlderNodeOfOneCaseKeepsItsFileWhenTheOtherCaseArrives) {
  // Made when only "Kabel" existed: the lower-case Uid, the file of Kabel.
  VirtualTree saved;
  saved.Attach(
      std::make_unique<TreeNode>(TNodeData{u"Kabel", "kabel.file", kFolder + "Kabel.file"}),
      nullptr, AttachMode::kAddChildLast);
  WriteTree(saved);
  const StringList list = Categories({"Kabel", "kabel"});
  // The old node keeps Kabel.file. The new "kabel" file gets a second top-level node with the
  // lower-case Uid and its own path.
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  EXPECT_EQ(NodesPerCategory(handler_.Tree(), list), (std::vector<int>{1, 1}));
  EXPECT_EQ(handler_.NodeCount(), 2);
  EXPECT_EQ(handler_.Tree().Root().Child(1)->Data.Uid, "kabel.file");
  EXPECT_EQ(handler_.Tree().Root().Child(1)->Data.Query, kFolder + "kabel.file");
}

TEST_F(TreeHandlerTest, ANodeFollowsItsCategoryWhenOnlyTheCaseOfTheFileChanged) {
  VirtualTree saved;
  saved.Attach(
      std::make_unique<TreeNode>(TNodeData{u"kabel", "kabel.file", kFolder + "kabel.file"}),
      nullptr, AttachMode::kAddChildLast);
  WriteTree(saved);
  const StringList list = Categories({"Kabel"});
  // Only one category matches apart from case, so the saved node takes the new spelling of the
  // path, and the change is saved.
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  EXPECT_EQ(handler_.NodeCount(), 1);
  EXPECT_EQ(handler_.Tree().First()->Data.Query, kFolder + "Kabel.file");
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(TreeFile()))[0]->Data.Query, kFolder + "Kabel.file");
}

TEST_F(TreeHandlerTest, SaveTreeGivesNodesWithoutUidANumber) {
  handler_.LoadTree(TreeFile(), {}, kFolder, true);
  handler_.Tree().Attach(std::make_unique<TreeNode>(TNodeData{u"Text", "", ""}), nullptr,
                         AttachMode::kAddChildLast);
  // An empty Uid gets a string of digits whose value is below 2^28, and that Uid is saved too.
  handler_.SaveTree();
  const std::string& uid = handler_.Tree().First()->Data.Uid;
  ASSERT_FALSE(uid.empty());
  EXPECT_EQ(uid.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_LT(std::stoul(uid), 1u << 28);
  EXPECT_EQ(ReadTreeFile(dir_.ReadFile(TreeFile()))[0]->Data.Uid, uid);
}

TEST_F(TreeHandlerTest, EmptyCaptionsReadFromAFileAreNamedByTheirIndex) {
  VirtualTree saved;
  TreeNode* folder = saved.Attach(std::make_unique<TreeNode>(TNodeData{u"", "Node1", ""}), nullptr,
                                  AttachMode::kAddChildLast);
  saved.Attach(std::make_unique<TreeNode>(TNodeData{u"x", "Node2", ""}), folder,
               AttachMode::kAddChildLast);
  saved.Attach(std::make_unique<TreeNode>(TNodeData{u"", "Node3", ""}), folder,
               AttachMode::kAddChildLast);
  WriteTree(saved);
  handler_.LoadTree(TreeFile(), {}, kFolder, true);
  // Empty captions are named by counting the empty captions in tree order, not by position. The
  // second child becomes index 1.
  EXPECT_EQ(Outline(handler_.Tree()),
            (std::vector<std::string>{"Node Index 0", "  x", "  Node Index 1"}));
}

// The window's share of the last-state file: the grid's sort key.
class SortKeyWindow : public LastStateExchange {
 public:
  // SortKeyExchange reads key from values or writes it into them, depending on saving. calls shows
  // whether the handler asked the window at all.
  void ExchangeLastState(StringList& values, bool saving) override {
    SortKeyExchange(key, values, saving);
    ++calls;
  }
  TLastDatasetIndex key;
  int calls = 0;
};

TEST_F(TreeHandlerTest, TheLastStateRoundTripsWithTheSortKey) {
  const StringList list = Categories({"Kabel", "Rohr", "Zubehör"});
  handler_.LoadTree(TreeFile(), list, kFolder, true);
  // LoadTree gives plain top-level nodes. ConstructTree then replaces them with the grouped view
  // that SaveTree writes.
  handler_.ConstructTree(list, kFolder, GroupKeySet());
  handler_.SaveTree();
  const std::string last = dir_.path() + "tree_v1.last";
  SortKeyWindow window;
  handler_.RestoreLastState(last, &window);
  // The last-state file does not exist yet, so the key stays default and the first node stays
  // selected.
  EXPECT_EQ(window.key, TLastDatasetIndex{});
  EXPECT_EQ(handler_.SelectedNode(), handler_.Tree().First());

  TreeNode* rohr = Find(handler_.Tree(), u"Rohr");
  handler_.SelectNode(rohr);
  window.key = {"Preis", kSortDescending, "Text"};
  handler_.SaveLastState(&window);
  // Lines end in CRLF. kSortDescending is written as 2, and the node is named by its Uid.
  EXPECT_EQ(dir_.ReadFile(last),
            "LastNode.UID=rohr.file\r\nLastDatasetIndex.FieldName=Preis\r\n"
            "LastDatasetIndex.Direction=2\r\nLastDatasetIndex.SelectedFieldName=Text\r\n");

  TDDVSTHandler next;
  next.LoadTree(TreeFile(), list, kFolder, true);
  // The next handler loads the grouped tree with R.. collapsed, so restoring must expand it.
  ASSERT_FALSE(Find(next.Tree(), u"R..")->Expanded());
  SortKeyWindow restored;
  next.RestoreLastState(last, &restored);
  EXPECT_EQ(restored.key, (TLastDatasetIndex{"Preis", kSortDescending, "Text"}));
  TreeNode* selected = next.SelectedNode();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->Data.Caption, u"Rohr");
  // Restoring selects the node, focuses it, expands its parent and leaves exactly one node
  // selected.
  EXPECT_EQ(next.Tree().Focused(), selected);
  EXPECT_TRUE(selected->Parent()->Expanded());
  EXPECT_EQ(next.Tree().SelectedCount(), 1u);
}

TEST_F(TreeHandlerTest, AnUnknownLastNodeLeavesTheFirstSelected) {
  handler_.LoadTree(TreeFile(), Categories({"Kabel", "Rohr"}), kFolder, true);
  const std::string last = dir_.path() + "tree_v1.last";
  dir_.WriteFile(last, "LastNode.UID=fehlt.file\r\nLastDatasetIndex.Direction=x\r\n");
  SortKeyWindow window;
  window.key.Direction = kSortAscending;
  handler_.RestoreLastState(last, &window);
  // An unknown UID keeps the first node selected. The unreadable direction "x" resets the key to
  // kSortNone instead of keeping kSortAscending.
  EXPECT_EQ(window.key.Direction, kSortNone);
  EXPECT_EQ(handler_.SelectedNode(), handler_.Tree().First());
}

TEST_F(TreeHandlerTest, TheLastStateIsSavedOnlyWithAFileNameAndASelectedUid) {
  handler_.LoadTree(TreeFile(), Categories({"Kabel"}), kFolder, true);
  SortKeyWindow window;
  handler_.SaveLastState(&window);  // no file name yet
  EXPECT_EQ(window.calls, 0);
  const std::string last = dir_.path() + "sub/tree_v1.last";
  // Restoring sets the last-state file name, although the sub directory does not exist yet.
  handler_.RestoreLastState(last, &window);
  handler_.SelectNode(nullptr);
  // With no node selected, nothing is written.
  handler_.SaveLastState(&window);
  EXPECT_FALSE(dir_.Exists(last));
  handler_.SelectNode(handler_.Tree().First());
  // With a null window, only the UID line is written, and the sub directory is created for it.
  handler_.SaveLastState(nullptr);
  EXPECT_EQ(dir_.ReadFile(last), "LastNode.UID=kabel.file\r\n");
}

TEST_F(TreeHandlerTest, TheWheelAndTypeAheadMoveTheSelection) {
  // After ConstructTree, A.. is selected and so expanded, while B.. is not.
  handler_.ConstructTree(Categories({"Abdeckung", "Anker", "Bolzen"}), kFolder, GroupKeySet());
  // A.. is selected and so expanded; B.. is not.
  EXPECT_EQ(Utf16ToUtf8(handler_.SelectNextVisible(true)->Data.Caption), "Abdeckung");
  EXPECT_EQ(Utf16ToUtf8(handler_.SelectNextVisible(true)->Data.Caption), "Anker");
  EXPECT_EQ(Utf16ToUtf8(handler_.SelectNextVisible(false)->Data.Caption), "Abdeckung");
  // The search ignores case and matches a caption prefix, even inside the collapsed B... It then
  // expands the parent of the match.
  EXPECT_EQ(Utf16ToUtf8(handler_.TypeAhead(u"BOL")->Data.Caption), "Bolzen");
  EXPECT_TRUE(handler_.SelectedNode()->Parent()->Expanded());
  EXPECT_EQ(handler_.TypeAhead(u"x"), nullptr);
  // A match on "a" finds the folder A.. before any of its children.
  EXPECT_EQ(Utf16ToUtf8(handler_.TypeAhead(u"a")->Data.Caption), "A..");

  TreeNode* opened = nullptr;
  handler_.SetOnOpenNode([&opened](TreeNode* node) { opened = node; });
  // OpenNode passes the given node, here A.., to the callback set by SetOnOpenNode.
  handler_.OpenNode(handler_.SelectedNode());
  EXPECT_EQ(opened, handler_.Tree().First());
}

}  // namespace
}  // namespace av
