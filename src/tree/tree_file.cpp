/*
 * Writes and reads the binary tree file, which also serves as the tree's clipboard format. The
 * file holds a magic block carrying the version, a node count, then one node chunk per top-level
 * node. A node chunk nests a base chunk with its fixed fields and child node chunks, a user chunk
 * with caption, Uid and Query, and an optional UTF-16LE caption chunk. Writing fills each chunk's
 * size after its body with BeginChunk and EndChunk. Reading checks every header and length against
 * the enclosing chunk and throws TreeFileError on damage.
 */
#include "tree/tree_file.h"

#include <cstring>
#include <limits>

#include "common/code_page.h"
#include "tree/caption_text.h"

namespace av {
namespace {

// --- writing -----------------------------------------------------------------

void PutU32(std::string& out, std::uint32_t value) {
  // Little-endian, lowest byte first, so 0x01020304 is written as 04 03 02 01.
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF),
                         static_cast<char>((value >> 24) & 0xFF)};
  out.append(bytes, 4);
}

void PutI32(std::string& out, std::int32_t value) {
  PutU32(out, static_cast<std::uint32_t>(value));
}

std::int32_t SizeField(std::size_t size) {
  // The format stores sizes as signed 32-bit numbers; anything above INT32_MAX cannot be
  // represented, so writing fails.
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw TreeFileError("Der Baum ist zu gro\xDF f\xFCr eine Baumdatei.");
  }
  return static_cast<std::int32_t>(size);
}

// Starts a chunk whose size is filled in by EndChunk; answers its position.
std::size_t BeginChunk(std::string& out, TreeChunkType type) {
  const std::size_t start = out.size();
  // The size is written as 0 for now and patched by EndChunk once the body is complete.
  PutI32(out, type);
  PutI32(out, 0);
  return start;
}

void EndChunk(std::string& out, std::size_t start) {
  // The size counts only the body, not the header, and is patched into the header's second 4-byte
  // field, little-endian.
  const auto size = static_cast<std::uint32_t>(SizeField(out.size() - start - kChunkHeaderSize));
  for (int i = 0; i < 4; ++i) out[start + 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

void PutText(std::string& out, std::string_view text) {
  PutI32(out, SizeField(text.size()));
  out.append(text);
}

std::uint16_t StoredStates(const TreeNode& node) {
  std::uint16_t states = node.States & kStoredStates;
  // Children and selection are taken from the node itself rather than from its stored bits, so
  // stale flags are not carried into the file.
  states &= static_cast<std::uint16_t>(~(kStateHasChildren | kStateSelected));
  // Every node is initialised before it is saved.
  states |= kStateInitialized;
  if (node.HasChildren()) states |= kStateHasChildren;
  if (node.Selected()) states |= kStateSelected;
  return states;
}

void WriteNode(std::string& out, const TreeNode& node) {
  const std::size_t node_chunk = BeginChunk(out, kNodeChunk);

  const std::size_t base_chunk = BeginChunk(out, kBaseChunk);
  // The reader creates exactly this many child chunks, so the count must match the children
  // written below.
  PutU32(out, static_cast<std::uint32_t>(node.ChildCount()));
  PutU32(out, node.Height);
  const std::uint16_t states = StoredStates(node);
  // States take two little-endian bytes, then one byte each for align, check state and check type,
  // then four zero bytes; the reader finds states at offset 8 and align at offset 10.
  out += static_cast<char>(states & 0xFF);
  out += static_cast<char>(states >> 8);
  out += static_cast<char>(node.Align);
  out += '\0';  // check state
  out += '\0';  // check type: no check boxes
  PutU32(out, 0);
  // Children are written inside the base chunk, so its size covers the whole subtree.
  for (std::size_t i = 0; i < node.ChildCount(); ++i) WriteNode(out, *node.Child(i));
  EndChunk(out, base_chunk);

  const std::u16string& caption = node.Data.Caption;
  const std::size_t user_chunk = BeginChunk(out, kUserChunk);
  // The length is the caption's count of UTF-16 units, and that many bytes follow.
  const std::int32_t length = SizeField(caption.size());
  PutI32(out, length);
  // N bytes, not 2N: the first half of the caption's text (the caption
  // chunk carries all of it).
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char16_t unit = caption[i / 2];
    out += static_cast<char>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
  }
  PutText(out, node.Data.Uid);
  PutText(out, node.Data.Query);
  EndChunk(out, user_chunk);

  // An empty caption gets no caption chunk; the reader then keeps the empty caption from the user
  // chunk.
  if (!caption.empty()) {
    const std::size_t caption_chunk = BeginChunk(out, kCaptionChunk);
    AppendUtf16Le(out, caption);
    EndChunk(out, caption_chunk);
  }
  EndChunk(out, node_chunk);
}

std::string WriteNodes(const TreeNode* const* nodes, std::size_t count) {
  std::string out(kTreeFileMagic);
  // The count of top-level nodes follows the magic block directly.
  PutU32(out, static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) WriteNode(out, *nodes[i]);
  return out;
}

// --- reading -----------------------------------------------------------------

[[noreturn]] void Damaged() {
  throw TreeFileError(
      "Die Baumdatei ist unvollst\xE4ndig oder besch\xE4"
      "digt.");
}

class TreeFileReader {
 public:
  explicit TreeFileReader(std::string_view bytes) : bytes_(bytes) {}

  std::uint32_t U32(std::size_t pos) const {
    // Assembles four bytes little-endian; the caller must have checked that they lie inside the
    // data.
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = (value << 8) | static_cast<unsigned char>(bytes_[pos + static_cast<std::size_t>(i)]);
    }
    return value;
  }
  std::uint16_t Unit(std::size_t index) const {
    // The 2-byte little-endian unit at byte 2*index.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[2 * index]) |
                                      (static_cast<unsigned char>(bytes_[2 * index + 1]) << 8));
  }

  // A chunk header at pos inside [pos, end): its type, and the end of its
  // body, which must lie inside too.
  std::int32_t ChunkAt(std::size_t& pos, std::size_t end, std::size_t& chunk_end) const {
    // The subtraction cannot wrap, because callers keep pos at or below end.
    if (end - pos < kChunkHeaderSize) Damaged();
    const auto type = static_cast<std::int32_t>(U32(pos));
    const auto size = static_cast<std::int32_t>(U32(pos + 4));
    pos += kChunkHeaderSize;
    // A negative size, or one that runs past the enclosing chunk, marks the file as damaged.
    if (size < 0 || static_cast<std::size_t>(size) > end - pos) Damaged();
    chunk_end = pos + static_cast<std::size_t>(size);
    return type;
  }

  // A node chunk's body [pos, end) into node, which sits at level.
  void ReadNode(std::size_t pos, std::size_t end, TreeNode& node, int level) const {
    while (pos < end) {
      std::size_t chunk_end = 0;
      switch (ChunkAt(pos, end, chunk_end)) {
        case kBaseChunk:
          ReadBase(pos, chunk_end, node, level);
          break;
        case kUserChunk:
          ReadUser(pos, chunk_end, node.Data);
          break;
        case kCaptionChunk:
          // The caption chunk comes after the user chunk, so its full text replaces the shorter
          // caption the user chunk gave.
          node.Data.Caption = Utf16FromLe(bytes_.substr(pos, chunk_end - pos));
          break;
        default:
          break;  // a chunk this program does not know
      }
      // Jumping to the chunk's end skips unknown chunks and any unread bytes inside known ones.
      pos = chunk_end;
    }
  }

  // The node chunk at pos (header included) inside [pos, end), as a new node.
  std::unique_ptr<TreeNode> ReadNodeChunk(std::size_t& pos, std::size_t end, int level) const {
    // Limits recursion, so a deeply nested file cannot exhaust the stack.
    if (level > kMaxTreeDepth) {
      throw TreeFileError("Die Baumdatei ist tiefer als " + std::to_string(kMaxTreeDepth) +
                          " Ebenen verschachtelt.");
    }
    std::size_t chunk_end = 0;
    // Anything but a node chunk where a node is expected means the file is damaged.
    if (ChunkAt(pos, end, chunk_end) != kNodeChunk) Damaged();
    auto node = std::make_unique<TreeNode>();
    ReadNode(pos, chunk_end, *node, level);
    pos = chunk_end;
    return node;
  }

 private:
  void ReadBase(std::size_t pos, std::size_t end, TreeNode& node, int level) const {
    // The fixed fields must fit before any offset is read.
    if (end - pos < kBaseChunkBodySize) Damaged();
    const std::uint32_t children = U32(pos);
    node.Height = U32(pos + 4);
    const auto states = static_cast<std::uint16_t>(U32(pos + 8) & 0xFFFF);
    // Only the stored state bits survive, and selection is always dropped on reading.
    node.States = states & kStoredStates & static_cast<std::uint16_t>(~kStateSelected);
    node.Align = static_cast<std::uint8_t>(bytes_[pos + 10]);
    pos += kBaseChunkBodySize;
    // Each child needs at least a chunk header, so a count that runs past the
    // chunk fails before anything large is allocated.
    for (std::uint32_t i = 0; i < children; ++i) {
      node.AppendChild(ReadNodeChunk(pos, end, level + 1));
    }
  }

  // Length-prefixed bytes inside [pos, end).
  std::string_view Text(std::size_t& pos, std::size_t end) const {
    if (end - pos < 4) Damaged();
    const auto length = static_cast<std::int32_t>(U32(pos));
    pos += 4;
    // Same bounds rule as chunk sizes: the length may not be negative or run past end.
    if (length < 0 || static_cast<std::size_t>(length) > end - pos) Damaged();
    const std::string_view text = bytes_.substr(pos, static_cast<std::size_t>(length));
    pos += static_cast<std::size_t>(length);
    return text;
  }

  void ReadUser(std::size_t pos, std::size_t end, TNodeData& data) const {
    // The caption's first N bytes stand in until the caption chunk follows.
    data.Caption = Utf16FromLe(Text(pos, end));
    data.Uid = std::string(Text(pos, end));
    data.Query = std::string(Text(pos, end));
  }

  std::string_view bytes_;
};

}  // namespace

std::string WriteTreeFile(const TreeNode& root) {
  std::vector<const TreeNode*> nodes;
  // The root itself is not written; its children become the file's top-level nodes.
  nodes.reserve(root.ChildCount());
  for (std::size_t i = 0; i < root.ChildCount(); ++i) nodes.push_back(root.Child(i));
  return WriteTreeFile(nodes);
}

std::string WriteTreeFile(const std::vector<const TreeNode*>& nodes) {
  return WriteNodes(nodes.data(), nodes.size());
}

std::vector<std::unique_ptr<TreeNode>> ReadTreeFile(std::string_view bytes) {
  // Ensures the magic block is present before the unit comparisons below read it.
  if (bytes.size() < kTreeFileMagic.size()) throw TreeFileError("Die Baumdatei ist zu kurz.");
  const TreeFileReader reader(bytes);
  const auto magic = [](std::size_t unit) {
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(kTreeFileMagic[2 * unit]) |
        (static_cast<unsigned char>(kTreeFileMagic[2 * unit + 1]) << 8));
  };
  // Units 0, 1, 2 and 5 must match the magic block; unit 3 holds the version and is compared
  // separately.
  for (std::size_t unit : {0, 1, 2, 5}) {
    if (reader.Unit(unit) != magic(unit)) throw TreeFileError("Die Datei ist keine Baumdatei.");
  }
  const std::uint16_t version = reader.Unit(3);
  // Older and equal versions are read; only a newer one is refused.
  if (version > kTreeFileVersion) {
    throw TreeFileError("Die Baumdatei hat die Version " + std::to_string(version) +
                        "; lesbar sind Versionen bis " + std::to_string(kTreeFileVersion) + ".");
  }
  std::size_t pos = kTreeFileMagic.size();
  if (bytes.size() - pos < 4) Damaged();
  const std::uint32_t count = reader.U32(pos);
  pos += 4;
  std::vector<std::unique_ptr<TreeNode>> nodes;
  // Reading also stops at the end of the data, so a count larger than the nodes present gives
  // fewer nodes without an error.
  for (std::uint32_t i = 0; i < count && pos < bytes.size(); ++i) {
    // Top-level nodes start at level 1 for the depth limit.
    nodes.push_back(reader.ReadNodeChunk(pos, bytes.size(), 1));
  }
  return nodes;
}

}  // namespace av
