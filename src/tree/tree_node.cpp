/*
 * Implements TreeNode's own operations: nodes own their children through unique pointers, and
 * index, depth and level are worked out each time by walking the links, never stored. Clone and
 * AppendChild build detached subtrees, and InitializeCaptions fills empty captions recursively.
 */
#include "tree/tree_node.h"

#include <algorithm>
#include <utility>

namespace av {

std::size_t TreeNode::Index() const {
  if (parent_ == nullptr) return 0;
  const auto& siblings = parent_->children_;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void TreeNode::SetExpanded(bool expanded) {
  if (expanded) {
    States |= kStateExpanded;
  } else {
    // The cast is needed because ~ promotes the 16-bit value to int.
    States &= static_cast<std::uint16_t>(~kStateExpanded);
  }
}

TreeNode* TreeNode::AppendChild(std::unique_ptr<TreeNode> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<TreeNode> TreeNode::Clone() const {
  auto copy = std::make_unique<TreeNode>(Data);
  copy->Height = Height;
  copy->States = States;
  copy->Align = Align;
  copy->children_.reserve(children_.size());
  // selected_ is not copied, so the copy starts unselected; AppendChild sets each copied child's
  // parent.
  for (const auto& child : children_) copy->AppendChild(child->Clone());
  return copy;
}

int TreeNode::SubtreeDepth() const {
  int deepest = 0;
  for (const auto& child : children_) deepest = std::max(deepest, child->SubtreeDepth());
  return deepest + 1;
}

int TreeNode::Level() const {
  int level = 0;
  for (const TreeNode* up = parent_; up != nullptr; up = up->parent_) ++level;
  return level;
}

void InitializeCaptions(TreeNode& node, std::size_t index) {
  if (node.Data.Caption.empty()) {
    const std::string text = "Node Index " + std::to_string(index);
    // The text is ASCII, so each char becomes one UTF-16 unit.
    node.Data.Caption.assign(text.begin(), text.end());
  }
  // Children are numbered by their own index, so numbering restarts at 0 under each parent.
  for (std::size_t i = 0; i < node.ChildCount(); ++i) InitializeCaptions(*node.Child(i), i);
}

}  // namespace av
