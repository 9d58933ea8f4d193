// The editing actions of TDDVSTHandler: new folder, rename, delete, copy,
// cut, paste and drag and drop. Each checks its permission first and ends
// with SaveTree when it changed the tree.
#include <algorithm>
#include <utility>

#include "common/unique_number.h"
#include "tree/caption_text.h"
#include "tree/tree_file.h"
#include "tree/tree_handler.h"

namespace av {

TreeNode* TDDVSTHandler::NewFolder(std::u16string_view name, NewNodePosition position) {
  // Every editing entry point checks its permission before touching the tree.
  if (!ActionAllowed(TreeAction::kNew)) return nullptr;
  std::u16string caption = TrimCaption(name);
  // A name that trims to nothing makes no folder.
  if (caption.empty()) return nullptr;
  TreeNode* selected = SelectedNode();
  // Without a selection the target is null and the folder goes to the end of the top level
  // whatever position was asked.
  const AttachMode mode = selected != nullptr ? AttachModeOf(position) : AttachMode::kAddChildLast;
  // The new node has no children, so one level is checked; when it does not fit nothing is made.
  if (!tree_.Fits(selected, mode, 1)) return nullptr;
  TNodeData data;
  data.Caption = std::move(caption);
  data.Uid = "Node" + std::to_string(UniqueNumber());
  TreeNode* node = tree_.Attach(std::make_unique<TreeNode>(std::move(data)), selected, mode);
  // Expanding the parent makes the new folder visible; the hidden root needs no expanding.
  if (node->Parent() != &tree_.Root()) node->Parent()->SetExpanded(true);
  SelectNode(node);
  Changed();
  return node;
}

bool TDDVSTHandler::RenameSelected(std::u16string_view text) {
  if (!ActionAllowed(TreeAction::kRename)) return false;
  TreeNode* node = SelectedNode();
  std::u16string caption = TrimCaption(text);
  // Checked after trimming, so a blank rename is refused and the caption stays.
  if (node == nullptr || caption.empty()) return false;
  node->Data.Caption = std::move(caption);
  Changed();
  return true;
}

std::size_t TDDVSTHandler::DeleteSelected() {
  if (!ActionAllowed(TreeAction::kDelete)) return 0;
  std::size_t deleted = 0;
  for (TreeNode* node : tree_.SelectedNodes()) {
    // A folder can only be deleted once it is empty.
    if (node->HasChildren()) continue;
    // The neighbour is taken before the deletion, while node is still linked: the next node past
    // node's subtree, else the previous one.
    TreeNode* neighbour = tree_.NextSkippingChildren(node);
    if (neighbour == nullptr) neighbour = tree_.Previous(node);
    // Done before Delete, so cut_nodes_ never holds a pointer to the freed node.
    ForgetCut(node);
    tree_.Delete(node);
    SelectNode(neighbour);
    ++deleted;
    // Saves after each deletion, not once at the end.
    Changed();
  }
  return deleted;
}

std::optional<ClipboardContent> TDDVSTHandler::CopySelected() {
  return CopyOrCut(TreeAction::kCopy);
}

std::optional<ClipboardContent> TDDVSTHandler::CutSelected() {
  return CopyOrCut(TreeAction::kCut);
}

std::optional<ClipboardContent> TDDVSTHandler::CopyOrCut(TreeAction action) {
  if (!ActionAllowed(action)) return std::nullopt;
  // Nodes whose ancestor is selected too are dropped; they travel inside that ancestor's subtree.
  const std::vector<TreeNode*> nodes = tree_.Topmost(tree_.SelectedNodes());
  if (nodes.empty()) return std::nullopt;
  ClipboardContent content =
      NodesToClipboard(std::vector<const TreeNode*>(nodes.begin(), nodes.end()));
  // A new clipboard content ends an earlier cut.
  cut_nodes_.clear();
  cut_bytes_.clear();
  if (action == TreeAction::kCut) {
    cut_nodes_ = nodes;
    // The node-format bytes let Paste recognize this cut by comparing bytes.
    cut_bytes_ = FindClipboardFormat(content, kNodeClipboardFormat)->bytes;
  }
  return content;
}

void TDDVSTHandler::ForgetCut(const TreeNode* subtree) {
  std::erase_if(cut_nodes_, [subtree](const TreeNode* node) {
    // Drops the subtree's root itself and any node below it.
    return node == subtree || VirtualTree::IsAncestor(subtree, node);
  });
}

bool TDDVSTHandler::Paste(const ClipboardContent& clipboard, TreeNode* target) {
  if (!ActionAllowed(TreeAction::kPaste)) return false;
  // The focused node may be null too, which attaches at the end of the top level.
  if (target == nullptr) target = tree_.Focused();
  // Formats are tried in clipboard order; the first that yields nodes is used and the rest are
  // ignored.
  for (const ClipboardItem& item : clipboard) {
    std::vector<std::unique_ptr<TreeNode>> nodes;
    if (item.format == kUnicodeTextClipboardFormat) {
      for (std::u16string& line : CaptionLines(Utf16FromLe(item.bytes))) {
        TNodeData data;
        data.Caption = std::move(line);
        nodes.push_back(std::make_unique<TreeNode>(std::move(data)));
      }
    } else if (item.format == kNodeClipboardFormat) {
      // A pending cut with byte-identical content moves the original nodes instead of making
      // copies.
      if (!cut_nodes_.empty() && item.bytes == cut_bytes_) {
        // Cut nodes may have been moved into one another since.
        const std::vector<TreeNode*> cut = tree_.Topmost(cut_nodes_);
        // Cleared before moving, so the cut is consumed even when the move fails and a second
        // paste makes copies.
        cut_nodes_.clear();
        cut_bytes_.clear();
        // MoveAll refuses before moving anything, so a failure leaves the tree unchanged.
        if (!MoveAll(cut, target, AttachMode::kAddChildLast)) return false;
        Changed();
        return true;
      }
      try {
        // Nodes read from bytes keep the Uids stored there, the same as their originals.
        nodes = ReadTreeFile(item.bytes);
      } catch (const TreeFileError&) {
        continue;  // not usable; a later format may be
      }
      for (std::size_t i = 0; i < nodes.size(); ++i) InitializeCaptions(*nodes[i], i);
    } else {
      continue;
    }
    // A format that gives no nodes lets the next one be tried.
    if (nodes.empty()) continue;
    // A format that yields nodes but does not fit ends the paste; later formats are not tried.
    if (!AttachAll(std::move(nodes), target, AttachMode::kAddChildLast)) return false;
    Changed();
    return true;
  }
  return false;
}

bool TDDVSTHandler::Drop(const std::vector<TreeNode*>& dragged, TreeNode* target, DropMode mode,
                         DropEffect effect) {
  const std::vector<TreeNode*> nodes = tree_.Topmost(dragged);
  if (nodes.empty()) return false;
  // A null target, the empty area below the last node, attaches at the end of the top level.
  const AttachMode attach = target != nullptr ? AttachModeOf(mode) : AttachMode::kAddChildLast;
  bool done;
  if (effect == DropEffect::kMove) {
    done = MoveAll(nodes, target, attach);
  } else {
    std::vector<std::unique_ptr<TreeNode>> copies;
    copies.reserve(nodes.size());
    // Clone copies Data, Uid included, but not the selection.
    for (const TreeNode* node : nodes) copies.push_back(node->Clone());
    done = AttachAll(std::move(copies), target, attach);
  }
  if (done) Changed();
  return done;
}

bool TDDVSTHandler::AttachAll(std::vector<std::unique_ptr<TreeNode>> nodes, TreeNode* target,
                              AttachMode mode) {
  // One depth check for the deepest subtree covers all nodes, since they all go to the same level.
  int depth = 0;
  for (const auto& node : nodes) depth = std::max(depth, node->SubtreeDepth());
  if (!tree_.Fits(target, mode, depth)) return false;
  // Each next node goes after the one before, so the nodes keep their order.
  TreeNode* anchor = target;
  AttachMode next_mode = mode;
  for (auto& node : nodes) {
    TreeNode* attached = tree_.Attach(std::move(node), anchor, next_mode);
    // For these modes each next node goes right after the one attached before; with kAddChildLast
    // the appends keep their order anyway. Example: A, B added child-first into T become T's first
    // children in the order A, B.
    if (mode == AttachMode::kInsertAfter || mode == AttachMode::kAddChildFirst) {
      anchor = attached;
      next_mode = AttachMode::kInsertAfter;
    }
  }
  // Nodes that became the target's children are made visible by expanding it.
  if (target != nullptr &&
      (mode == AttachMode::kAddChildFirst || mode == AttachMode::kAddChildLast)) {
    target->SetExpanded(true);
  }
  return true;
}

bool TDDVSTHandler::MoveAll(const std::vector<TreeNode*>& nodes, TreeNode* target,
                            AttachMode mode) {
  // A node cannot go into its own subtree, nor next to itself.
  std::vector<TreeNode*> movable;
  for (TreeNode* node : nodes) {
    // Skips the target itself and any of its ancestors; the other nodes still move.
    if (target != nullptr && (node == target || VirtualTree::IsAncestor(node, target))) continue;
    // Any node that would end up too deep refuses the whole move before anything has moved.
    if (!tree_.Fits(target, mode, node->SubtreeDepth())) return false;
    movable.push_back(node);
  }
  // False when every node was skipped.
  if (movable.empty()) return false;
  TreeNode* anchor = target;
  AttachMode next_mode = mode;
  for (TreeNode* node : movable) {
    tree_.Move(node, anchor, next_mode);
    if (mode == AttachMode::kInsertAfter || mode == AttachMode::kAddChildFirst) {
      anchor = node;
      next_mode = AttachMode::kInsertAfter;
    }
  }
  if (target != nullptr &&
      (mode == AttachMode::kAddChildFirst || mode == AttachMode::kAddChildLast)) {
    target->SetExpanded(true);
  }
  return true;
}

}  // namespace av
