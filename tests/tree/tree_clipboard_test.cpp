/*
 * Tests how tree captions become clipboard formats: CSV, plain text, UTF-16 text, HTML with its
 * offset header, and RTF. Also tests how selected nodes bring their subtrees along.
 */
#include "tree/tree_clipboard.h"

#include <gtest/gtest.h>

#include "support/dataset_fixtures.h"
#include "tree/caption_text.h"

namespace av {
namespace {

const std::vector<std::u16string> kCaptions = {u"Kabel \"rot\"", u"\u00D6l & <Fett>",
                                               u"Haken \u2713"};

TEST(TreeClipboardTest, CsvQuotesEachCaptionInWindows1252) {
  // Quotes inside a caption are doubled, and the text is in Windows-1252, where a character it
  // lacks becomes '?'.
  EXPECT_EQ(CaptionsAsCsv(kCaptions),
            "\"Kabel \"\"rot\"\"\"\r\n\"\xD6l & <Fett>\"\r\n\"Haken ?\"\r\n");
}

TEST(TreeClipboardTest, PlainAndUnicodeTextHaveOneLinePerCaption) {
  EXPECT_EQ(CaptionsAsPlainText(kCaptions), "Kabel \"rot\"\r\n\xD6l & <Fett>\r\nHaken ?\r\n");
  // Little-endian UTF-16 with CR LF after each caption; CaptionLines reads it back unchanged.
  EXPECT_EQ(test::Hex(CaptionsAsUnicodeText({u"\u00D6l", u"\u2713"})),
            "D6 00 6C 00 0D 00 0A 00 13 27 0D 00 0A 00");
  EXPECT_EQ(CaptionLines(Utf16FromLe(CaptionsAsUnicodeText(kCaptions))), kCaptions);
}

TEST(TreeClipboardTest, HtmlCarriesItsOffsets) {
  const std::string html = CaptionsAsHtml({u"\u00D6l & <Fett>", u"x"});
  const std::string fragment = "\xC3\x96l &amp; &lt;Fett&gt;<br>\r\nx<br>\r\n";
  // The header takes 105 bytes, and "<html><body>\r\n<!--StartFragment-->" adds 34 to give 139.
  // The 35-byte UTF-8 fragment ends at 174, and the closing part adds 34 to reach 208.
  const std::string expected =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000208\r\n"
      "StartFragment:0000000139\r\nEndFragment:0000000174\r\n"
      "<html><body>\r\n<!--StartFragment-->" +
      fragment + "<!--EndFragment-->\r\n</body></html>";
  EXPECT_EQ(html, expected);
  EXPECT_EQ(html.substr(139, 174 - 139), fragment);
  EXPECT_EQ(html.size(), 208u);
  EXPECT_EQ(html.substr(105, 6), "<html>");
}

TEST(TreeClipboardTest, RtfEscapesWhatItMust) {
  EXPECT_EQ(CaptionsAsRtf({u"a{b}\\c", u"\u00D6l \u2713"}),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n"
            "a\\{b\\}\\\\c\\par\r\n"
            "\\'d6l \\u10003?\\par\r\n"
            "}");
}

TEST(TreeClipboardTest, CaptionsOfNodesComeWithTheirSubtrees) {
  TreeNode folder(TNodeData{u"F", "Node1", ""});
  folder.AppendChild(std::make_unique<TreeNode>(TNodeData{u"a", "a.file", "/f/a.file"}));
  TreeNode other(TNodeData{u"G", "Node2", ""});
  // Captions come in pre-order: a node, then its subtree.
  EXPECT_EQ(ClipboardCaptions({&folder, &other}), (std::vector<std::u16string>{u"F", u"a", u"G"}));
  const ClipboardContent content = NodesToClipboard({&folder});
  ASSERT_NE(FindClipboardFormat(content, kRtfNoObjectsClipboardFormat), nullptr);
  EXPECT_EQ(FindClipboardFormat(content, kRtfNoObjectsClipboardFormat)->bytes,
            FindClipboardFormat(content, kRtfClipboardFormat)->bytes);
  EXPECT_EQ(FindClipboardFormat(content, "nix"), nullptr);
}

}  // namespace
}  // namespace av
