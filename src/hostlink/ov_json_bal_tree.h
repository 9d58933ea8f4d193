// TlkBalTree: the name index of a JSON object, from member name to member
// position. An AA tree (a balanced binary search tree kept level by two small
// rotations), so that a document with many members stays fast to read.
// Names are ordered by UTF-16 code units, case-sensitively.
//
// The tree stores views of the names, not copies: the object keeps each name
// in its member, which lives as long as its entry. Nodes sit in one vector,
// linked by index, so building an index costs no allocation per name.
//
// Used by one thread at a time, like the tree of values it indexes.
#pragma once

#include <string_view>
#include <vector>

namespace av {

class TlkBalTree {
 public:
  // Records name at position unless the tree holds the name already (then the
  // earlier position stays: of two members with one name the first is found).
  // Answers whether it was recorded.
  bool Insert(std::u16string_view name, int position);
  // The position recorded for name, -1 when there is none.
  int Find(std::u16string_view name) const;
  void Clear();
  int Count() const { return static_cast<int>(nodes_.size()); }
  // Nodes on the longest path from the root; at most 2 log2(Count + 1).
  int Height() const;

 private:
  struct Node {
    std::u16string_view name;
    int position;
    int left;
    int right;
    int level;
  };

  int InsertBelow(int node, std::u16string_view name, int position, bool& inserted);
  int Skew(int node);
  int Split(int node);
  int HeightBelow(int node) const;

  std::vector<Node> nodes_;
  int root_ = -1;
};

}  // namespace av
