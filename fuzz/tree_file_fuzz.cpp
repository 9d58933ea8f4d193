// Reads arbitrary bytes as a tree file. Failing with TreeFileError is the
// expected outcome; a crash, a hang, unbounded memory or recursion, or any
// of these disagreements is a finding:
//  - what was read writes a file that reads back to the same tree, and
//    writing that again gives the same bytes;
//  - the same bytes pasted as the tree's clipboard format go in or are
//    refused, and what went in saves to a readable file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tree/tree_clipboard.h"
#include "tree/tree_file.h"
#include "tree/tree_handler.h"
#include "tree/virtual_tree.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Written(std::vector<std::unique_ptr<av::TreeNode>> nodes) {
  av::VirtualTree tree;
  for (auto& node : nodes) {
    Check(node->SubtreeDepth() <= av::kMaxTreeDepth);
    tree.Attach(std::move(node), nullptr, av::AttachMode::kAddChildLast);
  }
  return av::WriteTreeFile(tree.Root());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::unique_ptr<av::TreeNode>> nodes;
  try {
    nodes = av::ReadTreeFile(bytes);
  } catch (const av::TreeFileError&) {
    return 0;
  }
  const std::size_t count = nodes.size();
  const std::string first = Written(std::move(nodes));
  std::vector<std::unique_ptr<av::TreeNode>> again = av::ReadTreeFile(first);
  Check(again.size() == count);
  Check(Written(std::move(again)) == first);

  av::TDDVSTHandler handler;
  handler.Tree().Attach(std::make_unique<av::TreeNode>(av::TNodeData{u"Ziel", "Node1", ""}),
                        nullptr, av::AttachMode::kAddChildLast);
  handler.SelectNode(handler.Tree().First());
  handler.Paste({{std::string(av::kNodeClipboardFormat), bytes}});
  handler.Tree().ForEach([](av::TreeNode& node) {
    Check(!node.Data.Caption.empty());
    return true;
  });
  handler.SelectNode(handler.Tree().First());
  const auto content = handler.CopySelected();
  Check(content.has_value());
  Check(!av::ReadTreeFile(content->front().bytes).empty());
  return 0;
}
