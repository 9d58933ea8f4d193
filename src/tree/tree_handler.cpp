/*
 * Implements the tree's loading, automatic building, saving, last-state, selection and permission
 * logic. LoadTree clears the tree, attaches the tree file's nodes at the top level, then lets
 * MergeCategories append nodes for categories without a match and repair stale queries; only a
 * change there leads through Changed to SaveTree. ConstructTree instead rebuilds the tree as group
 * folders and leaves saving to the caller. SaveTree always writes the whole tree, and the
 * last-state file carries the selected node's Uid, which RestoreLastState looks up again.
 * ActionAllowed and PopupMenu combine the read-only flag, the permission mask and the optional
 * check handler.
 */
#include "tree/tree_handler.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/unique_number.h"
#include "platform/env.h"
#include "tree/caption_text.h"
#include "tree/name_values.h"
#include "tree/query_enumerator.h"
#include "tree/tree_file.h"

namespace av {

// cut_nodes_ holds raw pointers into the tree, so a pending cut is dropped together with the nodes
// it points at.
void TDDVSTHandler::ClearTree() {
  tree_.Clear();
  cut_nodes_.clear();
  cut_bytes_.clear();
}

void TDDVSTHandler::LoadTree(const std::string& tree_file, const StringList& categories,
                             const std::string& category_folder, bool saving_enabled) {
  // Set before anything can save: the merge's save below goes to this name, and with saving
  // disabled the file is still read but never written.
  tree_file_ = saving_enabled ? tree_file : std::string();
  ClearTree();
  platform::Env& env = platform::Env::Current();
  // A missing or empty file leaves the tree empty, and the merge then appends a node for every
  // category.
  if (!tree_file.empty() && env.FileExists(tree_file)) {
    const std::string bytes = env.ReadFile(tree_file);
    if (!bytes.empty()) {
      std::vector<std::unique_ptr<TreeNode>> nodes = ReadTreeFile(bytes);
      for (std::size_t i = 0; i < nodes.size(); ++i) {
        // i is the node's top-level index, so an empty caption here becomes "Node Index i".
        InitializeCaptions(*nodes[i], i);
        tree_.Attach(std::move(nodes[i]), nullptr, AttachMode::kAddChildLast);
      }
    }
  }
  const bool changed = MergeCategories(categories, category_folder);
  tree_.SelectOnly(tree_.First());
  // Counted after the merge, so appended categories are included; ConstructTree leaves this count
  // as it is.
  node_count_ = static_cast<int>(tree_.TotalCount());
  // Only a merge that changed something saves, so a plain load never rewrites the file.
  if (changed) Changed();
}

bool TDDVSTHandler::MergeCategories(const StringList& categories,
                                    const std::string& category_folder) {
  TQueryFileEnumerator enumerator(category_folder, categories);
  // Looking every key up in the whole tree would be quadratic in the number
  // of categories; the nodes are sorted by Uid once.
  std::vector<std::pair<std::string_view, TreeNode*>> by_uid;
  // Only a size hint: ForEach visits nested nodes as well, not just the top level.
  by_uid.reserve(tree_.Root().ChildCount());
  tree_.ForEach([&by_uid](TreeNode& node) {
    by_uid.emplace_back(node.Data.Uid, &node);
    return true;
  });
  // Compares the Uid alone, so equal_range yields every node sharing a Uid and the null pointer in
  // the probe pair is never looked at.
  const auto by_text = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(by_uid.begin(), by_uid.end(), by_text);
  // The views point into the nodes' Uid strings; the loop below changes only Query and attaches
  // new heap nodes, so they stay valid.
  const auto match_uid = [&](std::string_view uid) {
    const auto range =
        std::equal_range(by_uid.begin(), by_uid.end(),
                         std::pair<std::string_view, TreeNode*>(uid, nullptr), by_text);
    for (auto it = range.first; it != range.second; ++it) enumerator.Match(*it->second);
  };
  bool changed = false;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // The sorted list holds a path twice only next to itself; it has its
    // node from the first time.
    if (i > 0 && categories[i] == categories[i - 1]) continue;
    enumerator.SetKey(categories[i]);
    match_uid(enumerator.Key());
    // The exact name is looked up too when it differs from the key, so a node stored under either
    // form matches.
    if (enumerator.ExactName() != enumerator.Key()) match_uid(enumerator.ExactName());
    // No match: a new top-level node is filled from entry i, appended last, and the tree counts as
    // changed.
    if (enumerator.Matches().empty()) {
      auto node = std::make_unique<TreeNode>();
      enumerator.FillNodeData(i, categories, node->Data);
      tree_.Attach(std::move(node), nullptr, AttachMode::kAddChildLast);
      changed = true;
      continue;
    }
    // A node keeps pointing at its file when the file's letter case or the
    // data root changed since the node was made.
    for (TreeNode* node : enumerator.Matches()) {
      // Folders have no query to repair; a category node's query is rewritten only when it differs
      // from the listed path.
      if (!node->Data.IsFolder() && node->Data.Query != categories[i]) {
        node->Data.Query = categories[i];
        changed = true;
      }
    }
  }
  return changed;
}

bool TDDVSTHandler::ConstructTree(const StringList& categories, const std::string& category_folder,
                                  const TGroupKeySet& group_keys) {
  ClearTree();
  TQueryFileEnumerator enumerator(category_folder, categories);
  struct Group {
    std::u16string key;
    std::vector<TNodeData> members;
  };
  std::vector<Group> groups;
  std::unordered_map<std::u16string, std::size_t> group_of_key;
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // Empty paths make no node and no group.
    if (categories[i].empty()) continue;
    TNodeData data;
    enumerator.FillNodeData(i, categories, data);
    std::u16string key = GroupKeyOf(data.Caption, group_keys);
    // try_emplace keeps the first index for a key, so groups follow first appearance: keys "a",
    // "b", "a" for three categories give a:[1st, 3rd], b:[2nd].
    auto [it, added] = group_of_key.try_emplace(key, groups.size());
    if (added) groups.push_back({std::move(key), {}});
    groups[it->second].members.push_back(std::move(data));
  }
  for (Group& group : groups) {
    TNodeData folder;
    folder.Caption = GroupCaption(group.key);
    // An empty Query makes this node a folder.
    folder.Uid = "Node" + std::to_string(UniqueNumber());
    TreeNode* parent = tree_.Attach(std::make_unique<TreeNode>(std::move(folder)), nullptr,
                                    AttachMode::kAddChildLast);
    for (TNodeData& member : group.members) {
      parent->AppendChild(std::make_unique<TreeNode>(std::move(member)));
    }
  }
  tree_.SelectOnly(tree_.First());
  // Marked modified but not saved; the caller decides whether to keep the automatic view.
  modified_ = true;
  // False when the list is empty or holds only empty paths.
  return !groups.empty();
}

void TDDVSTHandler::SaveTree() {
  // Every written node gets a Uid, so the merge and RestoreLastState can find it again later.
  tree_.ForEach([](TreeNode& node) {
    if (node.Data.Uid.empty()) node.Data.Uid = std::to_string(UniqueNumber());
    return true;
  });
  // Without a file name nothing is written, yet the modified flag is still cleared.
  if (!tree_file_.empty()) ReplaceFileAtomically(tree_file_, WriteTreeFile(tree_.Root()));
  modified_ = false;
}

void TDDVSTHandler::Changed() {
  modified_ = true;
  SaveTree();
}

void TDDVSTHandler::SaveLastState(LastStateExchange* window) {
  // Either guard returns without writing, so an earlier last-state file stays unchanged.
  if (last_state_file_.empty()) return;
  const TreeNode* node = SelectedNode();
  if (node == nullptr || node->Data.Uid.empty()) return;
  StringList values;
  // The node key goes in first, then the window adds its own keys to the same list.
  WriteNameValue(values, kLastNodeKey, node->Data.Uid);
  if (window != nullptr) window->ExchangeLastState(values, true);
  SaveListRetrying(values, last_state_file_);
}

void TDDVSTHandler::RestoreLastState(const std::string& file, LastStateExchange* window) {
  last_state_file_ = file;
  StringList values;
  LoadListRetrying(values, file);
  // The window reads its keys before the node lookup, even when no Uid is stored.
  if (window != nullptr) window->ExchangeLastState(values, false);
  const std::string uid = ReadNameValue(values, kLastNodeKey);
  if (uid.empty()) return;
  // ForEach stops at the first node for which the lambda returns false and answers it: here the
  // first node with the stored Uid, or null, which leaves the selection alone.
  TreeNode* found = tree_.ForEach([&uid](TreeNode& node) { return node.Data.Uid != uid; });
  if (found != nullptr) SelectNode(found);
}

TreeNode* TDDVSTHandler::SelectNextVisible(bool towards_user) {
  // The focused node takes precedence over the selection; with neither, the first node is taken.
  const TreeNode* from = tree_.Focused() != nullptr ? tree_.Focused() : SelectedNode();
  TreeNode* to = nullptr;
  if (from == nullptr) {
    to = tree_.First();
  } else {
    to = towards_user ? tree_.NextVisible(from) : tree_.PreviousVisible(from);
  }
  // Past the last or before the first visible node to is null and the selection stays.
  if (to != nullptr) SelectNode(to);
  return to;
}

TreeNode* TDDVSTHandler::TypeAhead(std::u16string_view typed) {
  if (typed.empty()) return nullptr;
  // Same stopping rule as in RestoreLastState: the first node in tree order whose caption starts
  // with typed.
  TreeNode* found = tree_.ForEach(
      [typed](TreeNode& node) { return !CaptionStartsWith(node.Data.Caption, typed); });
  if (found != nullptr) SelectNode(found);
  return found;
}

void TDDVSTHandler::OpenNode(TreeNode* node) {
  if (on_open_node_) on_open_node_(node);
}

bool TDDVSTHandler::ActionAllowed(TreeAction action, std::string* caption_suffix) const {
  // When this decides, the handler is not asked and caption_suffix is left untouched.
  if (read_only_ || (permissions_ & ActionBit(action)) == 0) return false;
  if (!on_check_action_) return true;
  std::string suffix;
  const bool allowed = on_check_action_(SelectedNode(), suffix, action);
  if (caption_suffix != nullptr) *caption_suffix = std::move(suffix);
  return allowed;
}

std::optional<std::array<MenuItemState, kTreeActionCount>> TDDVSTHandler::PopupMenu(
    const TreeNode* under_mouse) const {
  // No node under the mouse means no menu at all.
  if (under_mouse == nullptr) return std::nullopt;
  std::array<MenuItemState, kTreeActionCount> items;
  for (int i = 0; i < kTreeActionCount; ++i) {
    const auto action = static_cast<TreeAction>(i);
    bool enabled = !read_only_ && (permissions_ & ActionBit(action)) != 0;
    // Matches DeleteSelected, which skips nodes with children.
    if (action == TreeAction::kDelete) enabled = enabled && !under_mouse->HasChildren();
    // Asked for every item: the answer may extend the caption.
    std::string suffix;
    // The handler call comes first in the &&, so it runs and fills the suffix even for an item
    // that is already disabled; it is asked about the selected node, not under_mouse.
    if (on_check_action_) enabled = on_check_action_(SelectedNode(), suffix, action) && enabled;
    // Items are indexed by action value, so they come in action order.
    items[static_cast<std::size_t>(i)] = {ActionCaption(action) + suffix, enabled};
  }
  return items;
}

}  // namespace av
