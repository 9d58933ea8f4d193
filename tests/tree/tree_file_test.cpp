/*
 * Tests that ReadTreeFile and WriteTreeFile turn a tree into bytes and back, using byte images
 * built by hand. The helpers build the format from the bottom up. Le32 writes little-endian 32-bit
 * integers, and Chunk puts a type and a byte size in front of a body. BaseBody and UserBody build
 * the two bodies inside a node, LeafChunk wraps them in a node chunk, and File adds the magic and
 * the top-level node count. Fixed hex images check the exact output, and round trips check that
 * reading and then writing gives back the same bytes. A table of malformed inputs checks that each
 * one throws TreeFileError.
 */
#include "tree/tree_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dataset_fixtures.h"
#include "tree/virtual_tree.h"

namespace av {
namespace {

using test::Hex;
using test::Unhex;

// The twelve-byte header that the writer emits. The tests below accept or reject copies of it that
// differ in one 16-bit unit.
const std::string kMagic = "45 20 56 00 54 00 02 00 20 00 46 20";

// Writes the least significant byte first, so 73 becomes "49 00 00 00", the node chunk size in
// kHalloFile.
std::string Le32(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// The size field counts only the body, not the 8 header bytes. So Chunk(kBaseChunk, BaseBody(0))
// is 8 + 17 = 25 bytes long, but its header says 17.
std::string Chunk(std::int32_t type, const std::string& body) {
  return Le32(static_cast<std::uint32_t>(type)) + Le32(static_cast<std::uint32_t>(body.size())) +
         body;
}

// A base chunk body: child count, height 24, states, align 50, zeros.
std::string BaseBody(std::uint32_t children, std::uint16_t states = 0x81) {
  // The body is always 17 bytes: 4 for the child count, 4 for the height, 2 for the states (low
  // byte first) and 7 fixed bytes. Child node chunks are not part of it. Callers append them after
  // it inside the same base chunk, as the deep chains below do.
  return Le32(children) + Le32(24) + std::string{static_cast<char>(states & 0xFF)} +
         static_cast<char>(states >> 8) + Unhex("32 00 00 00 00 00 00");
}

std::string UserBody(const std::string& caption_bytes, std::uint32_t n, const std::string& uid,
                     const std::string& query) {
  // n is written as given, separately from caption_bytes. This lets a test make the stated length
  // and the bytes disagree. Uid and query each get their own 32-bit length prefix.
  return Le32(n) + caption_bytes + Le32(static_cast<std::uint32_t>(uid.size())) + uid +
         Le32(static_cast<std::uint32_t>(query.size())) + query;
}

// A node chunk with an ASCII caption, no children.
std::string LeafChunk(const std::string& caption, const std::string& uid,
                      const std::string& query = "") {
  std::string utf16;
  // Widens each ASCII character to UTF-16LE by adding a zero byte, so "ab" becomes "a\0b\0".
  for (char c : caption) utf16 += std::string{c, '\0'};
  // The user chunk gets only the first caption.size() bytes of the UTF-16 text, which is half of
  // it, as in kHalloFile. For "a" that is just "a", while the caption chunk holds "a\0".
  std::string body =
      Chunk(kBaseChunk, BaseBody(0)) +
      Chunk(kUserChunk, UserBody(utf16.substr(0, caption.size()),
                                 static_cast<std::uint32_t>(caption.size()), uid, query));
  // An empty caption gets no caption chunk at all.
  if (!caption.empty()) body += Chunk(kCaptionChunk, utf16);
  return Chunk(kNodeChunk, body);
}

// count is written as given, so a test can promise more nodes than follow.
std::string File(std::uint32_t count, const std::string& nodes) {
  return Unhex(kMagic) + Le32(count) + nodes;
}

// The field order is caption, Uid, Query, matching how the tests read Data back.
TNodeData Data(std::u16string caption, std::string uid, std::string query = "") {
  return {std::move(caption), std::move(uid), std::move(query)};
}

// One folder "Hallo" (5 characters): N = 5 and the first 5 bytes of its
// UTF-16LE text in the user chunk, all 10 bytes in the caption chunk.
const char* const kHalloFile =
    "45 20 56 00 54 00 02 00 20 00 46 20"                     // magic, version 2
    "01 00 00 00"                                             // one top-level node
    "01 00 00 00 49 00 00 00"                                 // node chunk, 73 bytes
    "02 00 00 00 11 00 00 00"                                 // base chunk, 17 bytes
    "00 00 00 00 18 00 00 00 81 00 32 00 00 00 00 00 00"      // no child, 24, states, align
    "04 00 00 00 16 00 00 00"                                 // user chunk, 22 bytes
    "05 00 00 00 48 00 61 00 6C"                              // N = 5, "H\0a\0l"
    "05 00 00 00 4E 6F 64 65 31"                              // Uid "Node1"
    "00 00 00 00"                                             // empty Query
    "03 00 00 00 0A 00 00 00 48 00 61 00 6C 00 6C 00 6F 00";  // caption chunk

// 97 = 12 magic + 4 count + 8 node header + 73 node body. The 73 bytes are the base chunk (8 +
// 17), the user chunk (8 + 22) and the caption chunk (8 + 10).
TEST(TreeFileTest, WritesTheCaptionOfFiveCharactersAsTheFormatSays) {
  VirtualTree tree;
  // A null parent attaches the node at the top level.
  tree.Attach(std::make_unique<TreeNode>(Data(u"Hallo", "Node1")), nullptr,
              AttachMode::kAddChildLast);
  const std::string bytes = WriteTreeFile(tree.Root());
  EXPECT_EQ(Hex(bytes), Hex(Unhex(kHalloFile)));
  EXPECT_EQ(bytes.size(), 97u);
}

// The caption comes back whole from the caption chunk, even though the user chunk holds only
// "H\0a\0l". Height and Align come from the base chunk.
TEST(TreeFileTest, ReadsTheCaptionOfFiveCharactersBack) {
  const auto nodes = ReadTreeFile(Unhex(kHalloFile));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Data.Caption, u"Hallo");
  EXPECT_EQ(nodes[0]->Data.Uid, "Node1");
  EXPECT_EQ(nodes[0]->Data.Query, "");
  EXPECT_EQ(nodes[0]->Height, 24u);
  EXPECT_EQ(nodes[0]->Align, 50);
  EXPECT_FALSE(nodes[0]->HasChildren());
}

// A selected, expanded folder "A.." with one category node "K": the base
// chunk's size covers the child's node chunk.
const char* const kNestedFile =
    "45 20 56 00 54 00 02 00 20 00 46 20 01 00 00 00"
    "01 00 00 00 8E 00 00 00"                             // node chunk, 142 bytes
    "02 00 00 00 60 00 00 00"                             // base chunk, 17 + 79
    "01 00 00 00 18 00 00 00 E1 01 32 00 00 00 00 00 00"  // one child; expanded, has
                                                          // children, visible, selected
    "01 00 00 00 47 00 00 00"                             // the child's node chunk, 71
    "02 00 00 00 11 00 00 00"
    "00 00 00 00 18 00 00 00 81 00 32 00 00 00 00 00 00"
    "04 00 00 00 1C 00 00 00 01 00 00 00 4B"  // user chunk: N = 1, "K"
    "06 00 00 00 6B 2E 66 69 6C 65"           // "k.file"
    "09 00 00 00 2F 66 2F 6B 2E 66 69 6C 65"  // "/f/k.file"
    "03 00 00 00 02 00 00 00 4B 00"
    "04 00 00 00 10 00 00 00 03 00 00 00 41 00 2E 01 00 00 00 4E 00 00 00 00"  // N = 3
    "03 00 00 00 06 00 00 00 41 00 2E 00 2E 00";

// The folder's base chunk size 0x60 = 96 is its own 17 bytes plus the child's 8 + 71. The expected
// states mark the folder as expanded and selected, although the test only calls SelectOnly.
TEST(TreeFileTest, WritesChildrenInsideTheBaseChunk) {
  VirtualTree tree;
  TreeNode* folder = tree.Attach(std::make_unique<TreeNode>(Data(u"A..", "N")), nullptr,
                                 AttachMode::kAddChildLast);
  tree.Attach(std::make_unique<TreeNode>(Data(u"K", "k.file", "/f/k.file")), folder,
              AttachMode::kAddChildLast);
  tree.SelectOnly(folder);
  EXPECT_EQ(Hex(WriteTreeFile(tree.Root())), Hex(Unhex(kNestedFile)));
}

// The same image as above. The reader keeps the expanded state but not the selection, and it links
// the child back to the folder through Parent.
TEST(TreeFileTest, ReadsChildrenAndStatesButNotTheSelection) {
  const auto nodes = ReadTreeFile(Unhex(kNestedFile));
  ASSERT_EQ(nodes.size(), 1u);
  const TreeNode& folder = *nodes[0];
  EXPECT_EQ(folder.Data.Caption, u"A..");
  EXPECT_TRUE(folder.Expanded());
  EXPECT_FALSE(folder.Selected());
  ASSERT_EQ(folder.ChildCount(), 1u);
  const TreeNode& child = *folder.Child(0);
  EXPECT_EQ(child.Parent(), &folder);
  EXPECT_EQ(child.Data.Caption, u"K");
  EXPECT_EQ(child.Data.Uid, "k.file");
  EXPECT_EQ(child.Data.Query, "/f/k.file");
  EXPECT_FALSE(child.Expanded());
}

// Writing, reading and writing again must give the same bytes. So the extra states, the height,
// the align and the caption with a surrogate pair and an unpaired surrogate all survive unchanged.
TEST(TreeFileTest, ACaptionOutsideWindows1252SurvivesByteForByte) {
  // A check mark, a clef (a surrogate pair) and a lone surrogate.
  const std::u16string caption = u"Stra\u00DFe \u2713 \U0001D11E \xD800!";
  VirtualTree tree;
  TreeNode* node = tree.Attach(std::make_unique<TreeNode>(Data(caption, "Node2")), nullptr,
                               AttachMode::kAddChildLast);
  node->States |= kStateMultiline | kStateDisabled;
  node->Height = 40;
  node->Align = 7;
  const std::string bytes = WriteTreeFile(tree.Root());
  const auto nodes = ReadTreeFile(bytes);
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Data.Caption, caption);
  EXPECT_EQ(WriteTreeFile({nodes[0].get()}), bytes);
}

// Versions 1 and 0 are read. A changed fifth 16-bit unit is also accepted, while the reject cases
// show that the first, third, fourth and last units are checked.
TEST(TreeFileTest, AcceptsOlderVersionsAndAnyFifthUnit) {
  for (const char* magic :
       {"45 20 56 00 54 00 01 00 20 00 46 20", "45 20 56 00 54 00 00 00 20 00 46 20",
        "45 20 56 00 54 00 02 00 21 00 46 20"}) {
    const auto nodes = ReadTreeFile(Unhex(magic) + Le32(1) + LeafChunk("a", "u"));
    ASSERT_EQ(nodes.size(), 1u) << magic;
    EXPECT_EQ(nodes[0]->Data.Caption, u"a");
  }
}

// The count is only an upper bound. Reading ends with the data, so a count of 1000000 with two
// nodes gives two nodes, and a count of 5 with no nodes gives an empty result rather than an
// error.
TEST(TreeFileTest, StopsAtTheEndWhenTheCountPromisesMore) {
  const auto nodes = ReadTreeFile(File(1000000, LeafChunk("a", "1") + LeafChunk("b", "2")));
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]->Data.Uid, "2");
  EXPECT_TRUE(ReadTreeFile(File(5, "")).empty());
}

// Chunks of types 9 and 77 are skipped, even one with an empty body. The bytes after Query in the
// user chunk are ignored, and the caption chunk's "xy" replaces the user chunk's "x".
TEST(TreeFileTest, SkipsUnknownChunksAndTheRestOfTheUserChunk) {
  const std::string body =
      Chunk(9, "whatever") + Chunk(kBaseChunk, BaseBody(0)) +
      Chunk(kUserChunk, UserBody("x", 1, "uid", "/q.file") + "trailing bytes") +
      Chunk(kCaptionChunk, std::string("x\0y\0", 4)) + Chunk(77, "");
  const auto nodes = ReadTreeFile(File(1, Chunk(kNodeChunk, body)));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Data.Caption, u"xy");
  EXPECT_EQ(nodes[0]->Data.Uid, "uid");
  EXPECT_EQ(nodes[0]->Data.Query, "/q.file");
}

TEST(TreeFileTest, WithoutCaptionChunkTheUserChunksBytesStand) {
  // N = 3 bytes, "A\0B", read as UTF-16LE give "A" plus one leftover byte. That byte forms no
  // character, so the expected caption is "A".
  const std::string body = Chunk(kUserChunk, UserBody(std::string("A\0B", 3), 3, "", ""));
  const auto nodes = ReadTreeFile(File(1, Chunk(kNodeChunk, body)));
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->Data.Caption, u"A");
}

// name labels the failing case in the test output.
struct RejectCase {
  const char* name;
  std::string bytes;
};

TEST(TreeFileTest, RejectsWhatCannotBeRead) {
  const std::string leaf = LeafChunk("a", "u");
  // The leaf plus kMaxTreeDepth wrappings gives kMaxTreeDepth + 1 levels, one more than
  // ReadsTheDeepestAllowedNesting uses.
  std::string deep = LeafChunk("x", "leaf");
  for (int level = 0; level < kMaxTreeDepth; ++level) {
    deep = Chunk(kNodeChunk, Chunk(kBaseChunk, BaseBody(1) + deep));
  }
  // Each case breaks exactly one rule. A short base body fails because it needs 17 bytes.
  // 0xFFFFFFF0 and 0xFFFFFFFF count as negative sizes, and 0x7FFFFFFF runs past the data. The
  // child counts claim more children than the chunk holds. Half a count fails, whereas a full
  // count with no nodes does not.
  const std::vector<RejectCase> cases = {
      {"empty", ""},
      {"shorter than the magic", Unhex("45 20 56 00 54 00 02 00 20 00 46")},
      {"wrong first unit", Unhex("46 20 56 00 54 00 02 00 20 00 46 20") + Le32(0)},
      {"wrong V", Unhex("45 20 57 00 54 00 02 00 20 00 46 20") + Le32(0)},
      {"wrong T", Unhex("45 20 56 00 74 00 02 00 20 00 46 20") + Le32(0)},
      {"wrong last unit", Unhex("45 20 56 00 54 00 02 00 20 00 47 20") + Le32(0)},
      {"version 3", Unhex("45 20 56 00 54 00 03 00 20 00 46 20") + Le32(1) + leaf},
      {"no count", Unhex(kMagic)},
      {"half a count", Unhex(kMagic) + "\x01\x00"},
      {"half a chunk header", File(1, leaf.substr(0, 5))},
      {"node cut short", File(1, leaf.substr(0, leaf.size() - 1))},
      {"negative chunk size", File(1, Le32(1) + Le32(0xFFFFFFF0) + std::string(64, 'x'))},
      {"chunk size past the end", File(1, Le32(1) + Le32(0x7FFFFFFF) + leaf)},
      {"top-level chunk not a node", File(1, Chunk(kBaseChunk, BaseBody(0)))},
      {"base body short", File(1, Chunk(kNodeChunk, Chunk(kBaseChunk, "1234")))},
      {"child count past the chunk",
       File(1, Chunk(kNodeChunk, Chunk(kBaseChunk, BaseBody(0xFFFFFFFF))))},
      {"child count past its one child",
       File(1, Chunk(kNodeChunk, Chunk(kBaseChunk, BaseBody(2) + leaf)))},
      {"caption length past the user chunk",
       File(1, Chunk(kNodeChunk, Chunk(kUserChunk, Le32(100) + "ab")))},
      {"negative Uid length",
       File(1, Chunk(kNodeChunk, Chunk(kUserChunk, Le32(0) + Le32(0xFFFFFFFF) + "abcd")))},
      {"user chunk without Query",
       File(1, Chunk(kNodeChunk, Chunk(kUserChunk, Le32(0) + Le32(0))))},
      {"deeper than allowed", File(1, deep)},
  };
  for (const RejectCase& c : cases) {
    EXPECT_THROW(ReadTreeFile(c.bytes), TreeFileError) << c.name;
  }
}

TEST(TreeFileTest, ReadsTheDeepestAllowedNesting) {
  std::string chain = LeafChunk("x", "leaf");
  // Starting at 1 gives exactly kMaxTreeDepth levels, the most the reader accepts.
  for (int level = 1; level < kMaxTreeDepth; ++level) {
    chain = Chunk(kNodeChunk, Chunk(kBaseChunk, BaseBody(1) + chain));
  }
  const auto nodes = ReadTreeFile(File(1, chain));
  ASSERT_EQ(nodes.size(), 1u);
  // The depth counts the top node too, so the chain of kMaxTreeDepth node chunks has exactly that
  // depth.
  EXPECT_EQ(nodes[0]->SubtreeDepth(), kMaxTreeDepth);
}

TEST(TreeFileTest, TheVersionMessageNamesTheVersion) {
  try {
    // The count of 0 shows that the version is checked before any node is looked at.
    ReadTreeFile(Unhex("45 20 56 00 54 00 03 00 20 00 46 20") + Le32(0));
    // Reached only if no exception was thrown.
    FAIL();
  } catch (const TreeFileError& error) {
    // The German message states the version found (3) and the highest version that can be read
    // (2).
    EXPECT_EQ(std::string(error.what()),
              "Die Baumdatei hat die Version 3; lesbar sind Versionen bis 2.");
  }
}

}  // namespace
}  // namespace av
