// What copy and cut of tree nodes put on the clipboard, and what paste takes
// from it. The window moves the bytes to and from the system clipboard under
// the format names below; the model produces and consumes them.
//
// "Virtual Tree Data", the tree's own format, carries the nodes with their
// data and subtrees: the bytes of a tree file whose top-level nodes are the
// copied nodes, so nodes travel between trees of this program. The text
// formats carry the captions of the copied nodes and their subtrees, one per
// line in tree order:
//   "CSV"                  each caption in double quotes (inner ones
//                          doubled), Windows-1252, lines ended by CR LF
//   "HTML Format"          the Windows clipboard HTML with its offset header;
//                          the captions as UTF-8, each followed by "<br>"
//   "Plain text"           Windows-1252, lines ended by CR LF
//   "Rich Text Format", "Rich Text Format Without Objects"
//                          one paragraph per caption
//   "Unicode text"         UTF-16LE, lines ended by CR LF
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tree/tree_node.h"

namespace av {

inline constexpr std::string_view kNodeClipboardFormat = "Virtual Tree Data";
inline constexpr std::string_view kCsvClipboardFormat = "CSV";
inline constexpr std::string_view kHtmlClipboardFormat = "HTML Format";
inline constexpr std::string_view kPlainTextClipboardFormat = "Plain text";
inline constexpr std::string_view kRtfClipboardFormat = "Rich Text Format";
inline constexpr std::string_view kRtfNoObjectsClipboardFormat = "Rich Text Format Without Objects";
inline constexpr std::string_view kUnicodeTextClipboardFormat = "Unicode text";

struct ClipboardItem {
  std::string format;
  std::string bytes;

  bool operator==(const ClipboardItem&) const = default;
};
// In the order the clipboard lists the formats.
using ClipboardContent = std::vector<ClipboardItem>;

// The seven formats for nodes (each with its subtree), in the order above.
ClipboardContent NodesToClipboard(const std::vector<const TreeNode*>& nodes);

// The captions of the nodes and their subtrees, in tree order.
std::vector<std::u16string> ClipboardCaptions(const std::vector<const TreeNode*>& nodes);

std::string CaptionsAsCsv(const std::vector<std::u16string>& captions);
std::string CaptionsAsHtml(const std::vector<std::u16string>& captions);
std::string CaptionsAsPlainText(const std::vector<std::u16string>& captions);
std::string CaptionsAsRtf(const std::vector<std::u16string>& captions);
std::string CaptionsAsUnicodeText(const std::vector<std::u16string>& captions);

// The first item of the format, or null.
const ClipboardItem* FindClipboardFormat(const ClipboardContent& content, std::string_view format);

}  // namespace av
