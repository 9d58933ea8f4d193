// One node of the category tree: its data (caption, id, category query), the
// states the tree file keeps, and its children. A node owns its children;
// structural changes of a live tree go through VirtualTree, which keeps the
// selection and the focus in step. A detached subtree (read from a file or
// the clipboard) is built with AppendChild.
//
// Main thread only, like the tree it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace av {

// The three fields of a node, in the order the tree file stores them.
struct TNodeData {
  // Shown as text. UTF-16, so that a caption the user typed with characters
  // outside Windows-1252 survives a load and save unchanged.
  std::u16string Caption;
  // Category node: the lower-case file name relative to the category folder;
  // folder node: "Node" + UniqueNumber.
  std::string Uid;
  // Category node: the category file's full path, decoded; folder: empty.
  std::string Query;

  // Whether a node is a folder is decided by its query alone.
  bool IsFolder() const { return Query.empty(); }
};

// State bits of the tree file's base chunk.
enum NodeStateBit : std::uint16_t {
  kStateInitialized = 1u << 0,
  kStateDisabled = 1u << 3,
  kStateExpanded = 1u << 5,
  kStateHasChildren = 1u << 6,
  kStateVisible = 1u << 7,
  kStateSelected = 1u << 8,
  kStateAllChildrenHidden = 1u << 10,
  kStateClearing = 1u << 11,
  kStateMultiline = 1u << 12,
  kStateToggling = 1u << 14,
  kStateFiltered = 1u << 15,
};
// Bits 1, 2, 4, 9 and 13 are never stored.
inline constexpr std::uint16_t kStoredStates = 0xDDE9;

// The deepest level a node may have (top-level nodes have level 1). The
// tree file reader refuses deeper files, so edits never build deeper trees.
inline constexpr int kMaxTreeDepth = 256;

inline constexpr std::uint32_t kDefaultNodeHeight = 24;
// The view's vertical alignment of the node's content: the middle.
inline constexpr std::uint8_t kDefaultNodeAlign = 50;

class TreeNode {
 public:
  TreeNode() = default;
  explicit TreeNode(TNodeData data) : Data(std::move(data)) {}
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  TNodeData Data;
  std::uint32_t Height = kDefaultNodeHeight;
  // The stored states besides selection, expansion and children, kept as
  // read so that a file survives a round trip.
  std::uint16_t States = kStateInitialized | kStateVisible;
  std::uint8_t Align = kDefaultNodeAlign;

  // Null for the tree's hidden root (and for a detached node).
  TreeNode* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  bool HasChildren() const { return !children_.empty(); }
  TreeNode* Child(std::size_t index) const { return children_[index].get(); }
  TreeNode* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TreeNode* LastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
  // The position among the parent's children (0 without a parent).
  std::size_t Index() const;

  bool Expanded() const { return (States & kStateExpanded) != 0; }
  void SetExpanded(bool expanded);
  bool Selected() const { return selected_; }

  // Appends a child to a detached subtree (or to a node being built).
  TreeNode* AppendChild(std::unique_ptr<TreeNode> child);

  // A deep copy of the node and its subtree, not selected.
  std::unique_ptr<TreeNode> Clone() const;
  // Levels of the subtree: 1 for a node without children.
  int SubtreeDepth() const;
  // Levels above the node up to the hidden root: 1 for a top-level node.
  int Level() const;

 private:
  friend class VirtualTree;

  TreeNode* parent_ = nullptr;
  bool selected_ = false;
  std::vector<std::unique_ptr<TreeNode>> children_;
};

// Gives a node with an empty caption, and each such node in its subtree,
// the caption "Node Index <n>", n its index among its siblings, as the view
// does when it first shows such a node.
void InitializeCaptions(TreeNode& node, std::size_t index);

}  // namespace av
