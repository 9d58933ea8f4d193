// TDDVSTHandler: the category tree of the main window without the window.
// It holds the nodes (VirtualTree), the tree file and the last-state file,
// builds the tree from a source's category list (LoadTree, ConstructTree),
// and carries out every editing action as a model operation that ends with
// SaveTree, so the window only maps clicks and keys onto them.
//
// The tree file: "tree_v1_<assignment>.tree" in the source folder
// (tree_file.h); the last-state file "tree_v1.last": Name=Value lines with
// "LastNode.UID" and the keys the window adds.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_routines.h"
#include "tree/group_keys.h"
#include "tree/tree_actions.h"
#include "tree/tree_clipboard.h"
#include "tree/virtual_tree.h"

namespace av {

inline constexpr std::string_view kLastNodeKey = "LastNode.UID";

// The window's share of the last-state file: it adds its keys when saving
// and reads them when restoring, in the same list.
class LastStateExchange {
 public:
  virtual ~LastStateExchange() = default;
  virtual void ExchangeLastState(StringList& values, bool saving) = 0;
};

class TDDVSTHandler {
 public:
  // Whether action may be done on node (the selected node; null when none).
  // May append a suffix to the action's menu caption.
  using CheckActionHandler =
      std::function<bool(const TreeNode* node, std::string& caption_suffix, TreeAction action)>;
  using OpenNodeHandler = std::function<void(TreeNode* node)>;

  TDDVSTHandler() = default;
  TDDVSTHandler(const TDDVSTHandler&) = delete;
  TDDVSTHandler& operator=(const TDDVSTHandler&) = delete;

  VirtualTree& Tree() { return tree_; }
  const VirtualTree& Tree() const { return tree_; }
  // All nodes after the last LoadTree (the status line's category count).
  int NodeCount() const { return node_count_; }
  bool Modified() const { return modified_; }
  // Empty: saving disabled.
  const std::string& TreeFileName() const { return tree_file_; }
  const std::string& LastStateFileName() const { return last_state_file_; }

  // Reads the tree file (when it exists and is not empty), appends a node
  // for every category of the list that has none yet as the last top-level
  // node, selects the first node, counts the nodes, and saves when the
  // merge changed the tree. Throws TreeFileError for an unreadable file and
  // IoError when it cannot be read or written.
  void LoadTree(const std::string& tree_file, const StringList& categories,
                const std::string& category_folder, bool saving_enabled);
  // The automatic view: one folder per group of first characters, in the
  // order of each group's first category, with the group's categories in
  // list order. Selects the first node; the node count stays. Answers
  // whether any node was made. Does not save.
  bool ConstructTree(const StringList& categories, const std::string& category_folder,
                     const TGroupKeySet& group_keys);
  // Gives nodes without Uid one, writes the tree file when a name is set
  // (replacing it atomically, not retried) and clears the modified flag.
  void SaveTree();

  // With a last-state file name and a selected node that has a Uid: writes
  // "LastNode.UID" and the window's keys (retried as text files are).
  void SaveLastState(LastStateExchange* window);
  // Remembers file, reads it when it exists, lets the window read its keys,
  // and selects the first node whose Uid is "LastNode.UID".
  void RestoreLastState(const std::string& file, LastStateExchange* window);

  // --- selection and opening ---
  // The first selected node, or null.
  TreeNode* SelectedNode() const { return tree_.FirstSelected(); }
  // Focuses and expands the node and its ancestors; the only selected node.
  void SelectNode(TreeNode* node) { tree_.SelectOnly(node); }
  // The mouse wheel: the next (towards the user) or previous visible node
  // becomes selected; answers it, or null when there is none.
  TreeNode* SelectNextVisible(bool towards_user);
  // Type-ahead: selects the first node in tree order whose caption begins
  // with typed, ignoring case; answers it or null.
  TreeNode* TypeAhead(std::u16string_view typed);
  void SetOnOpenNode(OpenNodeHandler handler) { on_open_node_ = std::move(handler); }
  // A click on the tree or Enter in it.
  void OpenNode(TreeNode* node);

  // --- permissions ---
  ActionMask Permissions() const { return permissions_; }
  void SetPermissions(ActionMask mask) { permissions_ = mask; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only) { read_only_ = read_only; }
  void SetOnCheckAction(CheckActionHandler handler) { on_check_action_ = std::move(handler); }
  // Whether the action may run now: not read-only, its permission bit, and
  // OnCheckAction for the selected node (allowed when none is set).
  bool ActionAllowed(TreeAction action, std::string* caption_suffix = nullptr) const;
  // The context menu over under_mouse: none without a node there; else the
  // six items in action order with caption and enabled state.
  std::optional<std::array<MenuItemState, kTreeActionCount>> PopupMenu(
      const TreeNode* under_mouse) const;

  // --- editing: each answers whether it changed the tree, and saves then ---
  // A folder named by the trimmed name at position relative to the selected
  // node (at the end of the top level without one); it becomes selected.
  TreeNode* NewFolder(std::u16string_view name, NewNodePosition position);
  // The selected node's caption := the trimmed text (not empty).
  bool RenameSelected(std::u16string_view text);
  // Deletes every selected node without children, one by one, selecting a
  // neighbour (the following node, else the preceding one) after each.
  std::size_t DeleteSelected();
  // The clipboard formats of the selected nodes (a node whose ancestor is
  // selected too travels with it). Cut nodes go when the content is pasted
  // into this tree.
  std::optional<ClipboardContent> CopySelected();
  std::optional<ClipboardContent> CutSelected();
  // Takes the first usable format: "Unicode text" (a node per non-empty
  // line) or "Virtual Tree Data" (copies of the nodes, or the cut nodes
  // moved). Attaches as last children of target, by default the focused
  // node (at the end of the top level without one).
  bool Paste(const ClipboardContent& clipboard, TreeNode* target = nullptr);
  // Nodes dragged within this tree dropped above, on or below target (null:
  // the empty area below the last node).
  bool Drop(const std::vector<TreeNode*>& dragged, TreeNode* target, DropMode mode,
            DropEffect effect);

 private:
  void ClearTree();
  bool MergeCategories(const StringList& categories, const std::string& category_folder);
  // Marks the change and saves.
  void Changed();
  // Attaches nodes one after the other at target; false (and nothing
  // attached) when one would be nested too deep.
  bool AttachAll(std::vector<std::unique_ptr<TreeNode>> nodes, TreeNode* target, AttachMode mode);
  bool MoveAll(const std::vector<TreeNode*>& nodes, TreeNode* target, AttachMode mode);
  std::optional<ClipboardContent> CopyOrCut(TreeAction action);
  // Cut nodes inside subtree are no longer pending.
  void ForgetCut(const TreeNode* subtree);

  VirtualTree tree_;
  int node_count_ = 0;
  std::string last_state_file_;
  std::string tree_file_;
  bool modified_ = false;
  ActionMask permissions_ = kAllActions;
  bool read_only_ = false;
  CheckActionHandler on_check_action_;
  OpenNodeHandler on_open_node_;
  // The nodes of the last cut and the node format it produced.
  std::vector<TreeNode*> cut_nodes_;
  std::string cut_bytes_;
};

}  // namespace av
