/*
 * Keeps a tree of owned TreeNode objects under a hidden root_, along with a flat list of selected
 * nodes and one focused node that both point into that tree. Structural edits go through Attach,
 * Detach and Move, which rewire parent_ and the owning children_ vectors. Detach first runs Forget
 * so no selection or focus pointer outlives its node, while Move keeps the same objects and so
 * leaves both alone. Walks in tree order use either ForEach or the Next/Previous family, which
 * climb parent_ links and stop at root_.
 */
#include "tree/virtual_tree.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace av {

// Costs one full ForEach walk, so the count is recomputed on each call.
std::size_t VirtualTree::TotalCount() const {
  std::size_t count = 0;
  ForEach([&count](TreeNode&) {
    ++count;
    return true;
  });
  return count;
}

void VirtualTree::Clear() {
  // The flags are reset while the nodes still exist; once the children are cleared, the pointers
  // in selection_ would no longer be usable.
  for (TreeNode* node : selection_) node->selected_ = false;
  selection_.clear();
  focused_ = nullptr;
  root_.children_.clear();
}

bool VirtualTree::Fits(const TreeNode* target, AttachMode mode, int depth) const {
  const TreeNode* parent = &root_;
  if (target != nullptr) {
    // Only the two child modes hang the subtree below target; the insert modes make it a sibling,
    // so its parent is target's parent.
    const bool as_child = mode == AttachMode::kAddChildFirst || mode == AttachMode::kAddChildLast;
    parent = as_child ? target : target->Parent();
    // A target without a parent, such as a node outside the tree, offers no sibling slot and never
    // fits.
    if (parent == nullptr) return false;
  }
  // A parent at level L accepts a subtree of depth d only when L + d stays within kMaxTreeDepth;
  // with L = 3 and d = 2, the sum 5 must not exceed it.
  return parent->Level() + depth <= kMaxTreeDepth;
}

TreeNode* VirtualTree::Attach(std::unique_ptr<TreeNode> node, TreeNode* target, AttachMode mode) {
  TreeNode* parent = &root_;
  // The default index appends. With a null target, every mode except kAddChildFirst (which uses 0)
  // adds the node as the last top-level node.
  std::size_t index = root_.children_.size();
  if (target == nullptr) {
    if (mode == AttachMode::kAddChildFirst) index = 0;
  } else {
    switch (mode) {
      case AttachMode::kInsertBefore:
        parent = target->parent_;
        index = target->Index();
        break;
      case AttachMode::kInsertAfter:
        parent = target->parent_;
        // For a target at index 2, kInsertAfter inserts at 3, directly behind it.
        index = target->Index() + 1;
        break;
      case AttachMode::kAddChildFirst:
        parent = target;
        index = 0;
        break;
      case AttachMode::kAddChildLast:
        parent = target;
        index = target->children_.size();
        break;
    }
  }
  // The raw pointer is taken before the move into children_, because node is empty afterwards.
  node->parent_ = parent;
  TreeNode* attached = node.get();
  parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(index),
                           std::move(node));
  return attached;
}

std::unique_ptr<TreeNode> VirtualTree::Detach(TreeNode* node) {
  // Forget runs while node is still linked, so its whole subtree can be walked and dropped from
  // the selection and focus.
  Forget(node);
  TreeNode* parent = node->parent_;
  auto& siblings = parent->children_;
  // node->Index() locates its owning slot among the siblings, and the unique_ptr is moved out of
  // that slot before erasing it.
  const auto it = siblings.begin() + static_cast<std::ptrdiff_t>(node->Index());
  std::unique_ptr<TreeNode> taken = std::move(*it);
  siblings.erase(it);
  taken->parent_ = nullptr;
  return taken;
}

void VirtualTree::Move(TreeNode* node, TreeNode* target, AttachMode mode) {
  // Move does not call Forget: the node object keeps its address, so selection_ and focused_ stay
  // valid.
  auto& siblings = node->parent_->children_;
  const auto it = siblings.begin() + static_cast<std::ptrdiff_t>(node->Index());
  std::unique_ptr<TreeNode> taken = std::move(*it);
  // Removal comes before Attach so the target's index is counted among the remaining siblings.
  // Moving the node at 0 after the sibling at 2 erases first, which puts that sibling at 1, so the
  // node is inserted at 2.
  siblings.erase(it);
  Attach(std::move(taken), target, mode);
}

std::vector<TreeNode*> VirtualTree::Topmost(const std::vector<TreeNode*>& nodes) const {
  // The set drops duplicates and answers membership in O(1). Nodes that ForEach never reaches,
  // because they are not in the tree, are left out.
  std::unordered_set<const TreeNode*> wanted(nodes.begin(), nodes.end());
  std::vector<TreeNode*> topmost;
  if (wanted.empty()) return topmost;
  ForEach([&](TreeNode& node) {
    if (wanted.count(&node) == 0) return true;
    bool inside = false;
    // A node is kept only when no ancestor up to the hidden root is also wanted.
    for (const TreeNode* up = node.parent_; up != nullptr && !inside; up = up->parent_) {
      inside = wanted.count(up) != 0;
    }
    if (!inside) topmost.push_back(&node);
    return true;
  });
  return topmost;
}

void VirtualTree::Forget(TreeNode* subtree) {
  // This is a fast exit: with nothing selected or focused there is nothing to drop.
  if (selection_.empty() && focused_ == nullptr) return;
  // The lambda takes itself as a parameter so it can recurse over the subtree's children.
  const auto visit = [this](TreeNode* node, auto& self) -> void {
    if (node->selected_) {
      node->selected_ = false;
      // std::find relies on a node having selected_ set exactly when it is in selection_.
      selection_.erase(std::find(selection_.begin(), selection_.end(), node));
    }
    if (node == focused_) focused_ = nullptr;
    for (const auto& child : node->children_) self(child.get(), self);
  };
  visit(subtree, visit);
}

TreeNode* VirtualTree::Next(const TreeNode* node) const {
  if (node->HasChildren()) return node->FirstChild();
  return NextSkippingChildren(node);
}

TreeNode* VirtualTree::NextSkippingChildren(const TreeNode* node) const {
  // Climbs until some level has a later sibling. root_'s own siblings are never considered, so
  // null is returned past the last node.
  for (const TreeNode* up = node; up != &root_ && up->parent_ != nullptr; up = up->parent_) {
    const std::size_t index = up->Index();
    if (index + 1 < up->parent_->ChildCount()) return up->parent_->Child(index + 1);
  }
  return nullptr;
}

TreeNode* VirtualTree::Previous(const TreeNode* node) const {
  TreeNode* parent = node->parent_;
  if (parent == nullptr) return nullptr;
  const std::size_t index = node->Index();
  // The first child steps back to its parent, except at top level, where the hidden root is not a
  // real node.
  if (index == 0) return parent == &root_ ? nullptr : parent;
  TreeNode* last = parent->Child(index - 1);
  while (last->HasChildren()) last = last->LastChild();
  return last;
}

bool VirtualTree::IsVisible(const TreeNode* node) const {
  // The walk stops at root_, so top-level nodes are always visible and root_'s expanded state is
  // never read.
  for (const TreeNode* up = node->parent_; up != nullptr && up != &root_; up = up->parent_) {
    if (!up->Expanded()) return false;
  }
  return true;
}

TreeNode* VirtualTree::NextVisible(const TreeNode* node) const {
  // Unlike Next, children of a collapsed node are skipped.
  if (node->HasChildren() && node->Expanded()) return node->FirstChild();
  return NextSkippingChildren(node);
}

TreeNode* VirtualTree::PreviousVisible(const TreeNode* node) const {
  TreeNode* parent = node->parent_;
  if (parent == nullptr) return nullptr;
  const std::size_t index = node->Index();
  if (index == 0) return parent == &root_ ? nullptr : parent;
  TreeNode* last = parent->Child(index - 1);
  while (last->HasChildren() && last->Expanded()) last = last->LastChild();
  return last;
}

bool VirtualTree::IsAncestor(const TreeNode* ancestor, const TreeNode* node) {
  // The walk starts at the parent, so a node is never its own ancestor.
  for (const TreeNode* up = node->Parent(); up != nullptr; up = up->Parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

void VirtualTree::SelectOnly(TreeNode* node) {
  ClearSelection();
  if (node == nullptr) return;
  SetSelected(node, true);
  // The node is both expanded and has all its ancestors expanded, so it and its children can be
  // shown.
  focused_ = node;
  node->SetExpanded(true);
  ExpandAncestors(node);
}

void VirtualTree::SetSelected(TreeNode* node, bool selected) {
  // The early return keeps selection_ free of duplicates and keeps it in step with the flags.
  if (node->selected_ == selected) return;
  node->selected_ = selected;
  if (selected) {
    selection_.push_back(node);
  } else {
    selection_.erase(std::find(selection_.begin(), selection_.end(), node));
  }
}

void VirtualTree::ClearSelection() {
  for (TreeNode* node : selection_) node->selected_ = false;
  selection_.clear();
}

std::vector<TreeNode*> VirtualTree::SelectedNodes() const {
  std::vector<TreeNode*> nodes;
  if (selection_.empty()) return nodes;
  nodes.reserve(selection_.size());
  ForEach([&](TreeNode& node) {
    if (node.selected_) nodes.push_back(&node);
    // Returning false ends ForEach once as many nodes have been found as selection_ holds, so the
    // walk may stop well before the end.
    return nodes.size() < selection_.size();
  });
  return nodes;
}

TreeNode* VirtualTree::FirstSelected() const {
  if (selection_.empty()) return nullptr;
  // A single selected node needs no walk; otherwise ForEach stops at, and returns, the first
  // selected node in tree order.
  if (selection_.size() == 1) return selection_.front();
  return ForEach([](TreeNode& node) { return !node.selected_; });
}

void VirtualTree::ExpandAncestors(TreeNode* node) {
  // Every ancestor is expanded except root_, while the node itself is left as it is.
  for (TreeNode* up = node->parent_; up != nullptr && up != &root_; up = up->parent_) {
    up->SetExpanded(true);
  }
}

}  // namespace av
