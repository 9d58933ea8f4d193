// Mapping category files to tree nodes. The category list holds one full
// path per file in the source's category folder (decoded names); a category
// node is found again by its Uid, which is derived from the file's name
// relative to that folder.
//
// TQueryFileEnumerator keys on the whole relative name, lower-cased, so that
// a category whose name holds "/" or "\" finds its node. Two files whose
// names differ only in letter case (distinct files where the file system
// tells case apart) would share that key; for such names the Uid is the
// relative name as it stands, and a node stored under the lower-case Uid
// belongs to the file its Query names. So every category file is reachable
// through its own node, while trees of unambiguous names keep the
// lower-case Uids older tree files hold.
//
// Main thread only (it collects tree nodes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/file_routines.h"
#include "tree/tree_node.h"

namespace av {

class TCustomQueryEnumerator {
 public:
  explicit TCustomQueryEnumerator(std::string category_folder)
      : category_folder_(std::move(category_folder)) {}
  virtual ~TCustomQueryEnumerator() = default;

  const std::string& CategoryFolder() const { return category_folder_; }
  // The nodes Match accepted since the last SetKey.
  const std::vector<TreeNode*>& Matches() const { return matches_; }

  // Takes the key of a category list entry; forgets the matches.
  virtual void SetKey(std::string_view path) = 0;
  // Whether the node stands for the key's category; adds it to Matches.
  virtual bool Match(TreeNode& node) = 0;
  // The data of a new category node for list[index].
  virtual void FillNodeData(std::size_t index, const StringList& list, TNodeData& data) = 0;

 protected:
  std::vector<TreeNode*> matches_;

 private:
  std::string category_folder_;
};

class TQueryFileEnumerator : public TCustomQueryEnumerator {
 public:
  // list: the category list the keys and node data will come from; its
  // names decide which keys are ambiguous.
  TQueryFileEnumerator(std::string category_folder, const StringList& list);

  // path without the category folder (compared ignoring case), or path as
  // it stands when it lies elsewhere.
  std::string RelativeName(std::string_view path) const;

  void SetKey(std::string_view path) override;
  bool Match(TreeNode& node) override;
  void FillNodeData(std::size_t index, const StringList& list, TNodeData& data) override;

  // The key: the lower-case relative name.
  const std::string& Key() const { return key_; }
  // The relative name as it stands.
  const std::string& ExactName() const { return exact_; }
  // Another entry of the list has the same key.
  bool Ambiguous() const { return ambiguous_; }
  // The Uids a node of the key's category may carry: Key, and ExactName
  // when it differs. Match decides among the nodes that carry them.
  std::vector<std::string> CandidateUids() const;
  // The Uid a new node of the key's category gets.
  const std::string& NewUid() const { return ambiguous_ ? exact_ : key_; }

 private:
  // The keys several list entries share; mostly none.
  std::unordered_set<std::string> shared_keys_;
  std::string key_;
  std::string exact_;
  bool ambiguous_ = false;
};

}  // namespace av
