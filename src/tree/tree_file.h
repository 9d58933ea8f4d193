// The tree file: a category tree as the tree view stores it, node by node in
// chunks. Little-endian; every chunk starts with an 8-byte header {type
// int32, size int32}, the size counting the bytes after the header.
//
//   magic       12 bytes: the UTF-16LE units U+2045 "V" "T" U+0002 " " U+2046
//               (the fourth unit is the format version)
//   count       uint32, the number of top-level nodes
//   nodes       one node chunk per top-level node
//
//   node chunk (1)     a base chunk, a user chunk, a caption chunk
//   base chunk (2)     17-byte body {child count uint32, height uint32,
//                      states uint16, align, check state, check type,
//                      reserved uint32}, then the children's node chunks
//   user chunk (4)     int32 N = caption length in UTF-16 units, then the
//                      first N bytes (not 2N) of the caption's UTF-16LE text;
//                      int32 length + bytes of Uid; int32 length + bytes of
//                      Query
//   caption chunk (3)  the caption in UTF-16LE; only for a non-empty caption
//
// docs/formats.md has a worked example. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "tree/tree_node.h"

namespace av {

inline constexpr std::string_view kTreeFileMagic{"\x45\x20\x56\x00\x54\x00\x02\x00\x20\x00\x46\x20",
                                                 12};
inline constexpr int kTreeFileVersion = 2;

enum TreeChunkType : std::int32_t {
  kNodeChunk = 1,
  kBaseChunk = 2,
  kCaptionChunk = 3,
  kUserChunk = 4,
};
inline constexpr std::size_t kChunkHeaderSize = 8;
inline constexpr std::size_t kBaseChunkBodySize = 17;

// A tree file that cannot be read: too short, wrong magic, a version above 2,
// truncated chunks, or nested deeper than kMaxTreeDepth.
class TreeFileError : public Exception {
 public:
  using Exception::Exception;
};

// The file of a tree: the children of root as its top-level nodes.
std::string WriteTreeFile(const TreeNode& root);
// The same for chosen nodes (each with its subtree) as top-level nodes: the
// tree's own clipboard format.
std::string WriteTreeFile(const std::vector<const TreeNode*>& nodes);

// The top-level nodes of a tree file with their subtrees, detached. Chunks
// of unknown types are skipped; the count of top-level nodes may promise
// more than the file holds (reading stops at its end). The selected bit is
// not taken over: selection belongs to the one who loads. Throws
// TreeFileError.
std::vector<std::unique_ptr<TreeNode>> ReadTreeFile(std::string_view bytes);

}  // namespace av
