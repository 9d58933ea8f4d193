/*
 * Turns copied tree nodes into the seven clipboard formats. ClipboardCaptions flattens the nodes
 * and their subtrees into one caption list, and each Captions* function encodes that list once.
 * NodesToClipboard adds the tree-file bytes of the nodes and orders the items. FindClipboardFormat
 * picks one item back out for paste.
 */
#include "tree/tree_clipboard.h"

#include <cstdio>

#include "common/code_page.h"
#include "tree/caption_text.h"
#include "tree/tree_file.h"

namespace av {
namespace {

// Pre-order: a node's caption comes before those of its children, depth first.
void AddCaptions(const TreeNode& node, std::vector<std::u16string>& out) {
  out.push_back(node.Data.Caption);
  for (std::size_t i = 0; i < node.ChildCount(); ++i) AddCaptions(*node.Child(i), out);
}

std::string HtmlEscaped(std::u16string_view caption) {
  std::string out;
  // Escaping runs on the UTF-8 bytes; multi-byte sequences pass through unchanged, since only the
  // four ASCII specials are replaced.
  for (char c : Utf16ToUtf8(caption)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RtfEscaped(std::u16string_view caption) {
  std::string out;
  for (char16_t c : caption) {
    // Backslash and braces are RTF control characters and get a backslash in front.
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (const int byte = CodePointToAnsi(c); byte >= 0x80) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\'";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      // Beyond the code page: the Unicode escape with "?" for old readers.
      out += "\\u" + std::to_string(static_cast<std::int16_t>(c)) + "?";
    }
  }
  return out;
}

}  // namespace

std::vector<std::u16string> ClipboardCaptions(const std::vector<const TreeNode*>& nodes) {
  std::vector<std::u16string> captions;
  // Every node's subtree is listed in full, so a node and its own descendant both in the list give
  // those captions twice.
  for (const TreeNode* node : nodes) AddCaptions(*node, captions);
  return captions;
}

std::string CaptionsAsCsv(const std::vector<std::u16string>& captions) {
  std::string out;
  for (const std::u16string& caption : captions) {
    out += '"';
    for (char c : Utf16ToAnsi(caption)) {
      // Inner quotes are doubled, so a caption such as say "hi" becomes "say ""hi""".
      if (c == '"') out += '"';
      out += c;
    }
    out += "\"\r\n";
  }
  return out;
}

std::string CaptionsAsHtml(const std::vector<std::u16string>& captions) {
  static constexpr char kHeader[] =
      "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
      "EndFragment:%010zu\r\n";
  static constexpr std::string_view kBefore = "<html><body>\r\n<!--StartFragment-->";
  static constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body></html>";
  std::string fragment;
  for (const std::u16string& caption : captions) fragment += HtmlEscaped(caption) + "<br>\r\n";
  // The numbers have a fixed width, so the header's length is known first.
  char header[160];
  // This first pass only measures the header. %010zu always prints 10 digits, so the real numbers
  // written next give a header of the same length.
  const auto header_size =
      static_cast<std::size_t>(std::snprintf(header, sizeof header, kHeader, std::size_t{0},
                                             std::size_t{0}, std::size_t{0}, std::size_t{0}));
  // Offsets count from the first byte of the header; StartHTML is therefore the header's own
  // length.
  const std::size_t start_fragment = header_size + kBefore.size();
  const std::size_t end_fragment = start_fragment + fragment.size();
  const std::size_t end_html = end_fragment + kAfter.size();
  std::snprintf(header, sizeof header, kHeader, header_size, end_html, start_fragment,
                end_fragment);
  return std::string(header) + std::string(kBefore) + fragment + std::string(kAfter);
}

std::string CaptionsAsPlainText(const std::vector<std::u16string>& captions) {
  std::string out;
  for (const std::u16string& caption : captions) out += Utf16ToAnsi(caption) + "\r\n";
  return out;
}

std::string CaptionsAsRtf(const std::vector<std::u16string>& captions) {
  // The header declares code page 1252, which the \' escapes in RtfEscaped refer to.
  std::string out =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
  for (const std::u16string& caption : captions) out += RtfEscaped(caption) + "\\par\r\n";
  out += "}";
  return out;
}

std::string CaptionsAsUnicodeText(const std::vector<std::u16string>& captions) {
  std::string out;
  for (const std::u16string& caption : captions) {
    // No byte-order mark is written; the text starts with the first caption's units.
    AppendUtf16Le(out, caption);
    AppendUtf16Le(out, u"\r\n");
  }
  return out;
}

ClipboardContent NodesToClipboard(const std::vector<const TreeNode*>& nodes) {
  const std::vector<std::u16string> captions = ClipboardCaptions(nodes);
  // Built once and used for both RTF formats.
  const std::string rtf = CaptionsAsRtf(captions);
  return {
      {std::string(kNodeClipboardFormat), WriteTreeFile(nodes)},
      {std::string(kCsvClipboardFormat), CaptionsAsCsv(captions)},
      {std::string(kHtmlClipboardFormat), CaptionsAsHtml(captions)},
      {std::string(kPlainTextClipboardFormat), CaptionsAsPlainText(captions)},
      {std::string(kRtfClipboardFormat), rtf},
      {std::string(kRtfNoObjectsClipboardFormat), rtf},
      {std::string(kUnicodeTextClipboardFormat), CaptionsAsUnicodeText(captions)},
  };
}

// Linear scan; the first item wins if a format occurs twice.
const ClipboardItem* FindClipboardFormat(const ClipboardContent& content, std::string_view format) {
  for (const ClipboardItem& item : content) {
    if (item.format == format) return &item;
  }
  return nullptr;
}

}  // namespace av
