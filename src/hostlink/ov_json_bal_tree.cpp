#include "hostlink/ov_json_bal_tree.h"

#include <algorithm>

namespace av {

bool TlkBalTree::Insert(std::u16string_view name, int position) {
  bool inserted = false;
  root_ = InsertBelow(root_, name, position, inserted);
  return inserted;
}

int TlkBalTree::Find(std::u16string_view name) const {
  int node = root_;
  while (node >= 0) {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    const int order = name.compare(n.name);
    if (order == 0) return n.position;
    node = order < 0 ? n.left : n.right;
  }
  return -1;
}

void TlkBalTree::Clear() {
  nodes_.clear();
  root_ = -1;
}

int TlkBalTree::Height() const {
  return HeightBelow(root_);
}

// The recursion is as deep as the tree is high, which stays logarithmic.
// Nodes are addressed by index throughout: a push_back may move them.
int TlkBalTree::InsertBelow(int node, std::u16string_view name, int position, bool& inserted) {
  if (node < 0) {
    nodes_.push_back(Node{name, position, -1, -1, 1});
    inserted = true;
    return static_cast<int>(nodes_.size()) - 1;
  }
  const int order = name.compare(nodes_[static_cast<std::size_t>(node)].name);
  if (order == 0) return node;
  if (order < 0) {
    const int left =
        InsertBelow(nodes_[static_cast<std::size_t>(node)].left, name, position, inserted);
    nodes_[static_cast<std::size_t>(node)].left = left;
  } else {
    const int right =
        InsertBelow(nodes_[static_cast<std::size_t>(node)].right, name, position, inserted);
    nodes_[static_cast<std::size_t>(node)].right = right;
  }
  return Split(Skew(node));
}

// A left child on the same level turns into the parent.
int TlkBalTree::Skew(int node) {
  Node& n = nodes_[static_cast<std::size_t>(node)];
  const int left = n.left;
  if (left < 0 || nodes_[static_cast<std::size_t>(left)].level != n.level) return node;
  Node& l = nodes_[static_cast<std::size_t>(left)];
  n.left = l.right;
  l.right = node;
  return left;
}

// Two right children on the same level: the middle one rises a level.
int TlkBalTree::Split(int node) {
  Node& n = nodes_[static_cast<std::size_t>(node)];
  const int right = n.right;
  if (right < 0) return node;
  Node& r = nodes_[static_cast<std::size_t>(right)];
  if (r.right < 0 || nodes_[static_cast<std::size_t>(r.right)].level != n.level) return node;
  n.right = r.left;
  r.left = node;
  ++r.level;
  return right;
}

int TlkBalTree::HeightBelow(int node) const {
  if (node < 0) return 0;
  const Node& n = nodes_[static_cast<std::size_t>(node)];
  return 1 + std::max(HeightBelow(n.left), HeightBelow(n.right));
}

}  // namespace av
