/*
 * Tests the editing actions of TDDVSTHandler on a small tree that is saved to a file in a scratch
 * folder. Covered are permissions, delete, rename, new folders, copy, cut and paste through
 * clipboard formats, drag and drop, the depth limit and the popup menu. Most tests compare the
 * live outline with what Saved() reads back from the file, so each action is checked both in
 * memory and after its SaveTree. The fixture routes the permission check through
 * MainWindowAllowsAction; tests that clear it see only the handler's own rules.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "tree/caption_text.h"
#include "tree/tree_actions.h"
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

// A tree of folders A, B (with the category b1) and C, saved to a file so
// that every action's SaveTree can be seen.
class TreeEditTest : public ::testing::Test {
 protected:
  // Folders have an empty query; b1 is the one category, marked by its query under /k/files/.
  TreeEditTest() {
    handler_.LoadTree(dir_.path() + "t.tree", {}, "/k/files/", true);
    VirtualTree& tree = handler_.Tree();
    a_ = tree.Attach(Node(u"A", "NodeA"), nullptr, AttachMode::kAddChildLast);
    b_ = tree.Attach(Node(u"B", "NodeB"), nullptr, AttachMode::kAddChildLast);
    b1_ = tree.Attach(Node(u"b1", "b1.file", "/k/files/b1.file"), b_, AttachMode::kAddChildLast);
    c_ = tree.Attach(Node(u"C", "NodeC"), nullptr, AttachMode::kAddChildLast);
    // Each action is first checked against the main window's rules.
    handler_.SetOnCheckAction([](const TreeNode* node, std::string&, TreeAction action) {
      return MainWindowAllowsAction(node, action);
    });
  }

  static std::unique_ptr<TreeNode> Node(std::u16string caption, std::string uid,
                                        std::string query = "") {
    return std::make_unique<TreeNode>(
        TNodeData{std::move(caption), std::move(uid), std::move(query)});
  }

  // The outline as the tree file holds it now.
  Lines Saved() const {
    // Rebuilds a tree by attaching each top-level node read back from the file, so its outline can
    // be compared with the live one.
    VirtualTree tree;
    for (auto& node : ReadTreeFile(dir_.ReadFile("t.tree"))) {
      tree.Attach(std::move(node), nullptr, AttachMode::kAddChildLast);
    }
    return Outline(tree);
  }

  test::ScratchDir dir_;
  TDDVSTHandler handler_;
  TreeNode* a_;
  TreeNode* b_;
  TreeNode* b1_;
  TreeNode* c_;
};

TEST(TreeActionsTest, TheMainWindowsPermissionRules) {
  TreeNode empty_folder(TNodeData{u"F", "Node1", ""});
  TreeNode full_folder(TNodeData{u"G", "Node2", ""});
  full_folder.AppendChild(std::make_unique<TreeNode>());
  TreeNode category(TNodeData{u"K", "k.file", "/f/k.file"});
  struct Case {
    const TreeNode* node;
    const char* name;
    bool copy, cut, paste, remove, create, rename;
  };
  // A folder is a node with an empty query. Children forbid deleting it, and a category may be
  // neither deleted nor renamed. Without a node nothing is allowed.
  const Case cases[] = {
      {nullptr, "no node", false, false, false, false, false, false},
      {&empty_folder, "empty folder", true, true, true, true, true, true},
      {&full_folder, "folder with children", true, true, true, false, true, true},
      {&category, "category", true, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kCopy), c.copy) << c.name;
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kCut), c.cut) << c.name;
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kPaste), c.paste) << c.name;
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kDelete), c.remove) << c.name;
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kNew), c.create) << c.name;
    EXPECT_EQ(MainWindowAllowsAction(c.node, TreeAction::kRename), c.rename) << c.name;
  }
}

TEST(TreeActionsTest, DropEffectsFollowTheKeys) {
  // The second key gives a link whatever the first is; the first alone gives a copy.
  EXPECT_EQ(DropEffectForKeys(false, false), DropEffect::kMove);
  EXPECT_EQ(DropEffectForKeys(true, false), DropEffect::kCopy);
  EXPECT_EQ(DropEffectForKeys(false, true), DropEffect::kLink);
  EXPECT_EQ(DropEffectForKeys(true, true), DropEffect::kLink);
}

TEST(TreeActionsTest, TheNameDialogsTexts) {
  EXPECT_EQ(Utf16ToUtf8(PositionMenuText(NewNodePosition::kBefore, u"Kabel", true)),
            "Vor <b>Kabel</b> einfügen");
  EXPECT_EQ(Utf16ToUtf8(PositionMenuText(NewNodePosition::kIntoFirst, u"Kabel", true)),
            "In <b>Kabel</b> an 1. Stelle einfügen");
  EXPECT_EQ(PositionMenuText(NewNodePosition::kInto, u"Kabel", false), u"");
  // Button texts cut the caption to its first ten characters and add "..", even to a short caption
  // such as "Kabel".
  EXPECT_EQ(Utf16ToUtf8(PositionButtonText(NewNodePosition::kAfter, u"Verbindungsmaterial", true)),
            "Nach Verbindung.. einfügen");
  EXPECT_EQ(Utf16ToUtf8(PositionButtonText(NewNodePosition::kInto, u"Kabel", true)),
            "In Kabel.. einfügen");
  // A name is accepted when something other than blanks and tabs remains.
  EXPECT_TRUE(NameAccepted(u" x "));
  EXPECT_FALSE(NameAccepted(u" \t "));
}

TEST_F(TreeEditTest, DeleteOnlyAnEmptyFolder) {
  handler_.SelectNode(b1_);
  // A count of zero means nothing was deleted.
  EXPECT_EQ(handler_.DeleteSelected(), 0u) << "a category node";
  handler_.SelectNode(b_);
  EXPECT_EQ(handler_.DeleteSelected(), 0u) << "a folder with children";
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "C"}));

  handler_.SelectNode(a_);
  // After a delete, the following node is selected. When none follows, the preceding one in tree
  // order is selected, here b1 inside B.
  EXPECT_EQ(handler_.DeleteSelected(), 1u);
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"B", "  b1", "C"}));
  EXPECT_EQ(handler_.SelectedNode(), b_) << "the following node";
  EXPECT_EQ(Saved(), (Lines{"B", "  b1", "C"}));

  handler_.SelectNode(c_);
  EXPECT_EQ(handler_.DeleteSelected(), 1u);
  EXPECT_EQ(handler_.SelectedNode(), b1_) << "the preceding node";
  EXPECT_EQ(Saved(), (Lines{"B", "  b1"}));
}

TEST_F(TreeEditTest, DeleteTakesEverySelectedNodeWithoutChildren) {
  // Without the main window's check, the handler lets any childless node go, the category b1
  // included. B keeps its place although its only child goes in the same call.
  handler_.SetOnCheckAction(nullptr);
  handler_.SelectNode(a_);
  handler_.Tree().SetSelected(b_, true);
  handler_.Tree().SetSelected(b1_, true);
  EXPECT_EQ(handler_.DeleteSelected(), 2u);
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"B", "C"}));
  EXPECT_EQ(handler_.SelectedNode(), c_);
}

TEST_F(TreeEditTest, RenameOnlyAFolder) {
  handler_.SelectNode(b1_);
  // The category is refused, and so is a name of blanks; an accepted name is trimmed before it
  // becomes the caption.
  EXPECT_FALSE(handler_.RenameSelected(u"neu"));
  handler_.SelectNode(b_);
  EXPECT_FALSE(handler_.RenameSelected(u"   "));
  EXPECT_TRUE(handler_.RenameSelected(u"  Bögen \u2713 "));
  EXPECT_EQ(b_->Data.Caption, u"Bögen \u2713");
  EXPECT_EQ(Saved(), (Lines{"A", "Bögen ✓", "  b1", "C"}));
  // The rename is saved at once, so nothing is left marked as modified.
  EXPECT_FALSE(handler_.Modified());
}

TEST_F(TreeEditTest, ANewFolderGoesToEachOfTheFourPositions) {
  struct Case {
    NewNodePosition position;
    Lines outline;
  };
  const Case cases[] = {
      {NewNodePosition::kBefore, {"A", "X", "B", "  b1", "C"}},
      {NewNodePosition::kInto, {"A", "B", "  b1", "  X", "C"}},
      {NewNodePosition::kAfter, {"A", "B", "  b1", "X", "C"}},
      {NewNodePosition::kIntoFirst, {"A", "B", "  X", "  b1", "C"}},
  };
  for (const Case& c : cases) {
    // B is collapsed both before and after it is selected, so the expansion check below passes
    // only if NewFolder opens B.
    b_->SetExpanded(false);
    handler_.SelectNode(b_);
    b_->SetExpanded(false);
    // Before and After make a sibling of B (After goes past B's subtree), while Into and IntoFirst
    // make the last or first child.
    TreeNode* made = handler_.NewFolder(u" X ", c.position);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Outline(handler_.Tree()), c.outline);
    EXPECT_EQ(Saved(), c.outline);
    EXPECT_EQ(handler_.SelectedNode(), made);
    // The Uid starts with "Node", and the empty query makes the new node a folder.
    EXPECT_EQ(made->Data.Uid.rfind("Node", 0), 0u);
    EXPECT_TRUE(made->Data.IsFolder());
    if (made->Parent() == b_) {
      EXPECT_TRUE(b_->Expanded());
    }
    // Removed again, so each case starts from the same four nodes.
    handler_.Tree().Delete(made);
  }
}

TEST_F(TreeEditTest, ANewFolderWithoutSelectionGoesToTheEndOfTheTopLevel) {
  handler_.SetOnCheckAction(nullptr);
  handler_.SelectNode(nullptr);
  // With no selection the position is ignored and the folder goes to the end of the top level; a
  // blank name still returns nullptr.
  ASSERT_NE(handler_.NewFolder(u"Z", NewNodePosition::kBefore), nullptr);
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "C", "Z"}));
  EXPECT_EQ(handler_.NewFolder(u"  ", NewNodePosition::kAfter), nullptr);
}

TEST_F(TreeEditTest, TheMainWindowAllowsNothingWithoutASelectedNode) {
  handler_.SelectNode(nullptr);
  // With the main window's check and no node, every action is refused.
  EXPECT_EQ(handler_.NewFolder(u"Z", NewNodePosition::kAfter), nullptr);
  EXPECT_FALSE(handler_.CopySelected());
  EXPECT_FALSE(handler_.Paste({{"Unicode text", std::string("x\0", 2)}}));
}

TEST_F(TreeEditTest, CopyOffersTheSevenFormatsAndPasteInsertsCopies) {
  handler_.SelectNode(b_);
  handler_.Tree().SetSelected(b1_, true);  // travels with B anyway
  const std::optional<ClipboardContent> content = handler_.CopySelected();
  ASSERT_TRUE(content);
  std::vector<std::string> formats;
  for (const ClipboardItem& item : *content) formats.push_back(item.format);
  EXPECT_EQ(formats, (std::vector<std::string>{
                         "Virtual Tree Data", "CSV", "HTML Format", "Plain text",
                         "Rich Text Format", "Rich Text Format Without Objects", "Unicode text"}));
  // The tree data holds only B, since b1 is already inside it.
  EXPECT_EQ((*content)[0].bytes, WriteTreeFile(std::vector<const TreeNode*>{b_}));
  EXPECT_EQ((*content)[3].bytes, "B\r\nb1\r\n");

  handler_.SelectNode(c_);
  // Paste puts a copy of the subtree as C's last child, keeps b1's query and opens C.
  EXPECT_TRUE(handler_.Paste(*content));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "C", "  B", "    b1"}));
  EXPECT_EQ(Saved(), Outline(handler_.Tree()));
  EXPECT_EQ(c_->Child(0)->Child(0)->Data.Query, "/k/files/b1.file");
  EXPECT_TRUE(c_->Expanded());
}

TEST_F(TreeEditTest, CutNodesMoveWhenPastedAndAreCopiedAfterwards) {
  handler_.SelectNode(b_);
  // Cutting only fills the clipboard; the nodes move when pasted.
  const std::optional<ClipboardContent> content = handler_.CutSelected();
  ASSERT_TRUE(content);
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "C"})) << "nothing goes yet";
  handler_.SelectNode(a_);
  EXPECT_TRUE(handler_.Paste(*content));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "  B", "    b1", "C"}));
  // The first paste moves the very node B; pasting the same content again inserts copies.
  EXPECT_EQ(a_->Child(0), b_) << "moved, not copied";
  EXPECT_EQ(Saved(), Outline(handler_.Tree()));

  handler_.SelectNode(c_);
  EXPECT_TRUE(handler_.Paste(*content));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "  B", "    b1", "C", "  B", "    b1"}));
}

TEST_F(TreeEditTest, ACutNodeDeletedBeforeThePasteIsNotTouched) {
  handler_.SetOnCheckAction(nullptr);
  handler_.SelectNode(a_);
  const std::optional<ClipboardContent> content = handler_.CutSelected();
  ASSERT_TRUE(content);
  // A is deleted after the cut, so the paste inserts A under C from the clipboard bytes.
  handler_.DeleteSelected();
  handler_.SelectNode(c_);
  EXPECT_TRUE(handler_.Paste(*content));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"B", "  b1", "C", "  A"}));
}

TEST_F(TreeEditTest, PastedTextLinesBecomeNodes) {
  std::string text;
  // UTF-16 text with a NUL character inside. Lines split at CR and LF, empty lines are dropped,
  // and the NUL does not end the text.
  AppendUtf16Le(text, u"eins\r\nzwei\u2713");
  text += std::string("\0\0", 2);
  AppendUtf16Le(text, u"\n\ndrei\r");
  handler_.SelectNode(a_);
  // The clipboard's order decides: plain text is no format paste takes.
  EXPECT_TRUE(handler_.Paste({{"Plain text", "anders\r\n"},
                              {"Virtual Tree Data", "kaputt"},
                              {"Unicode text", text},
                              {"Virtual Tree Data", WriteTreeFile({c_})}}));
  // The broken tree data is passed over for the Unicode text after it, and the valid tree data
  // after that is not used. The lines go in as A's last children.
  EXPECT_EQ(Outline(handler_.Tree()),
            (Lines{"A", "  eins", "  zwei✓", "  drei", "B", "  b1", "C"}));
  for (std::size_t i = 0; i < a_->ChildCount(); ++i) {
    const TNodeData& data = a_->Child(i)->Data;
    EXPECT_EQ(data.Query, "");
    EXPECT_FALSE(data.Uid.empty()) << "given at SaveTree";
    EXPECT_EQ(data.Uid.find_first_not_of("0123456789"), std::string::npos);
  }
  // Text holding only a line break gives no node, and CSV alone is no format that paste takes.
  EXPECT_FALSE(handler_.Paste({{"Unicode text", std::string("\r\0\n\0", 4)}}));
  EXPECT_FALSE(handler_.Paste({{"CSV", "\"x\"\r\n"}}));
}

TEST_F(TreeEditTest, DropAttachesInTheThreeModes) {
  struct Case {
    DropMode mode;
    Lines outline;
  };
  // Above and Below put A next to b1 inside B; OnNode makes A a child of b1.
  const Case cases[] = {
      {DropMode::kAbove, {"B", "  A", "  b1", "C"}},
      {DropMode::kOnNode, {"B", "  b1", "    A", "C"}},
      {DropMode::kBelow, {"B", "  b1", "  A", "C"}},
  };
  for (const Case& c : cases) {
    TDDVSTHandler& h = handler_;
    EXPECT_TRUE(h.Drop({a_}, b1_, c.mode, DropEffect::kMove));
    EXPECT_EQ(Outline(h.Tree()), c.outline);
    EXPECT_EQ(Saved(), c.outline);
    // Back to the top.
    ASSERT_TRUE(h.Drop({a_}, b_, DropMode::kAbove, DropEffect::kMove));
    EXPECT_EQ(Outline(h.Tree()), (Lines{"A", "B", "  b1", "C"}));
  }
}

TEST_F(TreeEditTest, CopyAndLinkDropCopiesInOrder) {
  for (DropEffect effect : {DropEffect::kCopy, DropEffect::kLink}) {
    const std::size_t before = handler_.Tree().TotalCount();
    // Copy and link both insert copies after b1, in tree order: A, then C.
    EXPECT_TRUE(handler_.Drop({c_, a_}, b1_, DropMode::kBelow, effect));
    EXPECT_EQ(handler_.Tree().TotalCount(), before + 2);
    EXPECT_EQ(b_->Child(1)->Data.Caption, u"A") << "tree order, not drag order";
    EXPECT_EQ(b_->Child(2)->Data.Caption, u"C");
    handler_.Tree().Delete(b_->Child(2));
    handler_.Tree().Delete(b_->Child(1));
  }
}

TEST_F(TreeEditTest, ANodeCannotMoveIntoItsOwnSubtree) {
  // Moving B onto its own child, or below itself, is refused and changes nothing.
  EXPECT_FALSE(handler_.Drop({b_}, b1_, DropMode::kOnNode, DropEffect::kMove));
  EXPECT_FALSE(handler_.Drop({b_}, b_, DropMode::kBelow, DropEffect::kMove));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "C"}));
  // A copy may go there.
  EXPECT_TRUE(handler_.Drop({b_}, b1_, DropMode::kOnNode, DropEffect::kCopy));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "  b1", "    B", "      b1", "C"}));
}

TEST_F(TreeEditTest, DroppingBelowTheLastNodeAppendsAtTheTopLevel) {
  // A null target stands for the space below the last node, so the node is appended at the top
  // level.
  EXPECT_TRUE(handler_.Drop({b1_}, nullptr, DropMode::kOnNode, DropEffect::kMove));
  EXPECT_EQ(Outline(handler_.Tree()), (Lines{"A", "B", "C", "b1"}));
}

TEST_F(TreeEditTest, EditsNeverNestDeeperThanTheFileAllows) {
  handler_.SetOnCheckAction(nullptr);
  TreeNode* deepest = a_;
  // A is at level 1, so the chain ends exactly at kMaxTreeDepth.
  for (int level = 2; level <= kMaxTreeDepth; ++level) {
    deepest = handler_.Tree().Attach(Node(u"d", "d"), deepest, AttachMode::kAddChildLast);
  }
  handler_.SelectNode(deepest);
  // One more level is refused for a new folder, a moved node and a copied subtree. B with b1,
  // copied under deepest's parent, would reach kMaxTreeDepth + 1.
  EXPECT_EQ(handler_.NewFolder(u"zu tief", NewNodePosition::kInto), nullptr);
  EXPECT_NE(handler_.NewFolder(u"daneben", NewNodePosition::kAfter), nullptr);
  EXPECT_FALSE(handler_.Drop({c_}, deepest, DropMode::kOnNode, DropEffect::kMove));
  EXPECT_FALSE(handler_.Drop({b_}, deepest->Parent(), DropMode::kOnNode, DropEffect::kCopy));
  handler_.SaveTree();
  // The tree as saved reads back without an exception.
  EXPECT_NO_THROW(ReadTreeFile(dir_.ReadFile("t.tree")));
}

TEST_F(TreeEditTest, ThePopupMenuFollowsReadOnlyPermissionsAndTheWindow) {
  // No node, no menu.
  EXPECT_FALSE(handler_.PopupMenu(nullptr));
  handler_.SelectNode(b_);
  // The check may append a suffix to an item's caption, here to the paste item's.
  handler_.SetOnCheckAction([](const TreeNode* node, std::string& suffix, TreeAction action) {
    if (action == TreeAction::kPaste) suffix = " (2)";
    return MainWindowAllowsAction(node, action);
  });
  auto menu = handler_.PopupMenu(b_);
  ASSERT_TRUE(menu);
  // Delete is disabled because B has a child.
  const std::array<MenuItemState, kTreeActionCount> expected = {{{"Kopieren", true},
                                                                 {"Ausschneiden", true},
                                                                 {"Einf\xFCgen (2)", true},
                                                                 {"L\xF6schen", false},
                                                                 {"Neu", true},
                                                                 {"Umbenennen", true}}};
  EXPECT_EQ(*menu, expected);

  // Removing a permission bit disables its menu item and also blocks the action itself.
  handler_.SetPermissions(kAllActions & ~ActionBit(TreeAction::kCopy));
  EXPECT_FALSE((*handler_.PopupMenu(b_))[0].enabled);
  EXPECT_FALSE(handler_.CopySelected());

  handler_.SetPermissions(kAllActions);
  // Read-only disables every item and refuses the actions too.
  handler_.SetReadOnly(true);
  menu = handler_.PopupMenu(b_);
  for (const MenuItemState& item : *menu) EXPECT_FALSE(item.enabled);
  EXPECT_FALSE(handler_.RenameSelected(u"x"));
}

}  // namespace
}  // namespace av
