// The nodes of the category tree below a hidden root, with the selection and
// the focused node: what a tree view shows, without the view. Traversal is in
// tree order (a node, then its children's subtrees, then its next sibling).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "tree/tree_node.h"

namespace av {

// How a node is attached relative to a target node.
enum class AttachMode { kInsertBefore, kInsertAfter, kAddChildFirst, kAddChildLast };

class VirtualTree {
 public:
  VirtualTree() = default;
  VirtualTree(const VirtualTree&) = delete;
  VirtualTree& operator=(const VirtualTree&) = delete;

  // The hidden root; its children are the top-level nodes.
  TreeNode& Root() { return root_; }
  const TreeNode& Root() const { return root_; }
  bool Empty() const { return !root_.HasChildren(); }
  // Every node of the tree, folders included.
  std::size_t TotalCount() const;
  // Removes every node; the selection and the focus go with them.
  void Clear();

  // Whether a subtree of `depth` levels may be attached there.
  bool Fits(const TreeNode* target, AttachMode mode, int depth) const;
  // Attaches node relative to target. A null target stands for the top
  // level: the node becomes the first (kAddChildFirst) or the last top-level
  // node. The caller checks Fits first.
  TreeNode* Attach(std::unique_ptr<TreeNode> node, TreeNode* target, AttachMode mode);
  // Takes the node with its subtree out of the tree; they leave the
  // selection, and the focus when they had it.
  std::unique_ptr<TreeNode> Detach(TreeNode* node);
  void Delete(TreeNode* node) { Detach(node); }
  // Moves node with its subtree relative to target, which must lie outside
  // that subtree; selection and focus stay. The caller checks Fits first.
  void Move(TreeNode* node, TreeNode* target, AttachMode mode);
  // The given nodes in tree order, without those whose ancestor is among
  // them too (they travel with it) and without duplicates.
  std::vector<TreeNode*> Topmost(const std::vector<TreeNode*>& nodes) const;

  // --- tree order ---
  TreeNode* First() const { return root_.FirstChild(); }
  // Null after the last node.
  TreeNode* Next(const TreeNode* node) const;
  // The node after the subtree of node.
  TreeNode* NextSkippingChildren(const TreeNode* node) const;
  // Null before the first node.
  TreeNode* Previous(const TreeNode* node) const;
  // Visible: every ancestor is expanded.
  bool IsVisible(const TreeNode* node) const;
  TreeNode* NextVisible(const TreeNode* node) const;
  TreeNode* PreviousVisible(const TreeNode* node) const;
  // Whether ancestor lies on the way from node up to the root (a node is
  // not its own ancestor).
  static bool IsAncestor(const TreeNode* ancestor, const TreeNode* node);

  // Calls visit(node) for every node in tree order while it answers true;
  // answers the node it stopped at, or null.
  template <typename Visit>
  TreeNode* ForEach(Visit&& visit) const;

  // --- selection and focus ---
  // Selecting a node focuses it, expands it and all its ancestors and makes
  // it the only selected node. Null clears the selection.
  void SelectOnly(TreeNode* node);
  void SetSelected(TreeNode* node, bool selected);
  void ClearSelection();
  std::size_t SelectedCount() const { return selection_.size(); }
  // In tree order.
  std::vector<TreeNode*> SelectedNodes() const;
  TreeNode* FirstSelected() const;
  TreeNode* Focused() const { return focused_; }
  void SetFocused(TreeNode* node) { focused_ = node; }
  void ExpandAncestors(TreeNode* node);

 private:
  // Drops every node of the subtree from the selection and the focus.
  void Forget(TreeNode* subtree);

  TreeNode root_;
  std::vector<TreeNode*> selection_;
  TreeNode* focused_ = nullptr;
};

template <typename Visit>
TreeNode* VirtualTree::ForEach(Visit&& visit) const {
  // An explicit stack: a deep tree must not cost a deep recursion.
  struct Frame {
    const TreeNode* parent;
    std::size_t next;
  };
  std::vector<Frame> stack{{&root_, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.parent->ChildCount()) {
      stack.pop_back();
      continue;
    }
    TreeNode* node = frame.parent->Child(frame.next++);
    if (!visit(*node)) return node;
    if (node->HasChildren()) stack.push_back({node, 0});
  }
  return nullptr;
}

}  // namespace av
