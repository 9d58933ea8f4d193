/*
 * Checks the mini-HTML parser. ParseMiniHtml turns marked-up text into MiniHtmlItem values, each
 * with a kind and the style in force; MiniHtmlPlainText keeps only the visible text;
 * PrepareMiniHtml rewrites the source before parsing. Tags switch style fields on and off, and
 * nested font tags give back the outer style when closed. MiniHtmlParseOptions selects UTF-8
 * output for entities, menu caption handling of "&" and the grey form for disabled text. Words and
 * OnlyText pick the text items out of a parse result.
 */
#include "common/mini_html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace av {
namespace {

using Kind = MiniHtmlItem::Kind;

// Collects the text of the text items in order, skipping line ends, bullets, rules and the other
// kinds.
std::vector<std::string> Words(const std::vector<MiniHtmlItem>& items) {
  std::vector<std::string> words;
  for (const MiniHtmlItem& item : items) {
    if (item.kind == Kind::kText) words.push_back(item.text);
  }
  return words;
}

// Returns the first text item. If there is none, the test is marked failed and a static default
// item comes back, so callers can still read its fields.
const MiniHtmlItem& OnlyText(const std::vector<MiniHtmlItem>& items) {
  static const MiniHtmlItem none;
  for (const MiniHtmlItem& item : items) {
    if (item.kind == Kind::kText) return item;
  }
  ADD_FAILURE() << "no text item";
  return none;
}

TEST(MiniHtmlTest, BoldNumberFollowedByRegularWords) {
  // Text is split after each blank, with the blank staying on the word before it, so "Objekte
  // gefunden" becomes "Objekte " and "gefunden". The blank right after </b> is an item of its own,
  // with bold already off.
  const auto items = ParseMiniHtml("<b>1.234</b> Objekte gefunden");
  ASSERT_EQ(Words(items), (std::vector<std::string>{"1.234", " ", "Objekte ", "gefunden"}));
  EXPECT_TRUE(items[0].style.bold);
  for (std::size_t i = 1; i < items.size(); ++i) EXPECT_FALSE(items[i].style.bold) << i;
}

TEST(MiniHtmlTest, FontColours) {
  struct Case {
    const char* text;
    std::string visible;
    MiniHtmlColor colour;
  };
  // Colour names and tag names ignore case, and "#RRGGBB" is read as hex in either case. An
  // unknown name or a hex value with too few digits still sets a colour, black. Some cl names give
  // system colour indexes instead of RGB values.
  const Case cases[] = {
      {"<font color=\"clblue\">|</font>", "|", MiniHtmlColor::Rgb(0x0000FF)},
      {"<FONT color=\"#FF0000\">(empfohlen)</FONT>", "(empfohlen)", MiniHtmlColor::Rgb(0xFF0000)},
      {"<font color=\"CLBLUE\">x</font>", "x", MiniHtmlColor::Rgb(0x0000FF)},
      {"<font color=\"#00ff80\">x</font>", "x", MiniHtmlColor::Rgb(0x00FF80)},
      {"<font color=\"rosa\">x</font>", "x", MiniHtmlColor::Rgb(0x000000)},
      {"<font color=\"#12345\">x</font>", "x", MiniHtmlColor::Rgb(0x000000)},
      {"<font color=\"clInfoBk\">x</font>", "x", MiniHtmlColor::System(24)},
      {"<font color=\"clbackground\">x</font>", "x", MiniHtmlColor::System(1)},
      {"<font color=\"clHighlight\">x</font>", "x", MiniHtmlColor::System(kSystemColorHighlight)},
      // The opening tag ends at the first ">", whatever comes before it.
      {"<font color=\"clnavy\" </Font>x", "x", MiniHtmlColor::Rgb(0x000080)},
  };
  for (const Case& c : cases) {
    const auto items = ParseMiniHtml(c.text);
    EXPECT_EQ(MiniHtmlPlainText(c.text), c.visible) << c.text;
    const MiniHtmlItem& item = OnlyText(items);
    ASSERT_TRUE(item.style.color.has_value()) << c.text;
    EXPECT_EQ(*item.style.color, c.colour) << c.text;
  }
}

TEST(MiniHtmlTest, BlueBarBetweenPlainWords) {
  // The blank before "|" is its own item, and "| " keeps its trailing blank. After </font> the
  // colour is unset again rather than black.
  const auto items = ParseMiniHtml("a<font color=\"clblue\"> | </font>b");
  ASSERT_EQ(Words(items), (std::vector<std::string>{"a", " ", "| ", "b"}));
  EXPECT_FALSE(items[0].style.color.has_value());
  EXPECT_EQ(items[2].style.color, MiniHtmlColor::Rgb(0x0000FF));
  EXPECT_FALSE(items[3].style.color.has_value());
}

TEST(MiniHtmlTest, Entities) {
  struct Case {
    const char* text;
    std::string ansi;
    std::string utf8;
  };
  // Entity names ignore case. With utf8 set, the same entities give multi-byte sequences instead
  // of single bytes, and &nbsp; is a plain blank in both modes. &amp; and unknown entities are
  // left as written.
  const Case cases[] = {
      {"a&nbsp;b", "a b", "a b"},
      {"&lt;b&gt;fett", "<b>fett", "<b>fett"},
      {"&LT;&Gt;", "<>", "<>"},
      {"&quot;x&quot;", "\"x\"", "\"x\""},
      {"&sect;&permil;&reg;&copy;", "\xA7\x89\xAE\xA9", "\xC2\xA7\xE2\x80\xB0\xC2\xAE\xC2\xA9"},
      {"&para;&trade;&EURO;", "\xB6\x99\x80", "\xC2\xB6\xE2\x84\xA2\xE2\x82\xAC"},
      {"&amp; &foo;", "&amp; &foo;", "&amp; &foo;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MiniHtmlPlainText(c.text), c.ansi) << c.text;
    MiniHtmlParseOptions utf8;
    utf8.utf8 = true;
    EXPECT_EQ(MiniHtmlPlainText(c.text, utf8), c.utf8) << c.text;
  }
  // An escaped tag is text, not bold.
  for (const MiniHtmlItem& item : ParseMiniHtml("&lt;b&gt;fett")) EXPECT_FALSE(item.style.bold);
}

TEST(MiniHtmlTest, LineEndsAndBreaks) {
  // A CR becomes <BR> while a lone LF is dropped. <br> in any case gives "\n" in the plain text,
  // and <hr> yields a rule item between two text items.
  EXPECT_EQ(PrepareMiniHtml("a\r\nb\nc"), "a<BR>bc");
  EXPECT_EQ(MiniHtmlPlainText("a<br>b<BR><br>c"), "a\nb\n\nc");
  const auto items = ParseMiniHtml("x<hr>y");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].kind, Kind::kRule);
}

TEST(MiniHtmlTest, UnknownAndUnfinishedTagsShowNothing) {
  // <blink> and its closing tag vanish but its content stays. A tag cut off at the end hides the
  // rest, and the content of <z> is hidden.
  EXPECT_EQ(MiniHtmlPlainText("a<blink>b</blink>c"), "abc");
  EXPECT_EQ(MiniHtmlPlainText("a<b"), "a");
  EXPECT_EQ(MiniHtmlPlainText("a<z>versteckt</z>b"), "ab");
}

TEST(MiniHtmlTest, StyleTagsSwitchOnAndOff) {
  const auto items = ParseMiniHtml(
      "<i>1</i><u>2</u><s>3</s><sub>4</sub><sup>5</sup>"
      "<hi>6</hi><e>7</e><shad>8</shad>9");
  // Every item here is text, so index i is the i-th word. Each tag sets one flag for its word
  // only, and "9", after all the closings, has the default style.
  ASSERT_EQ(Words(items).size(), 9u);
  EXPECT_TRUE(items[0].style.italic);
  EXPECT_TRUE(items[1].style.underline);
  EXPECT_TRUE(items[2].style.strike_out);
  EXPECT_TRUE(items[3].style.subscript);
  EXPECT_TRUE(items[4].style.superscript);
  EXPECT_TRUE(items[5].style.highlight);
  EXPECT_TRUE(items[6].style.error_mark);
  EXPECT_TRUE(items[7].style.shadow);
  EXPECT_EQ(items[8].style, MiniHtmlStyle());
}

TEST(MiniHtmlTest, FontSizeFaceAndRestore) {
  struct Case {
    const char* size;
    int points;
  };
  // Sizes 1 to 5 map to 8 to 16 points in steps of 2, and any other number is taken as points.
  const Case cases[] = {{"1", 8}, {"2", 10}, {"3", 12}, {"4", 14}, {"5", 16}, {"9", 9}, {"20", 20}};
  for (const Case& c : cases) {
    const std::string text = std::string("<font size=\"") + c.size + "\">x</font>";
    EXPECT_EQ(OnlyText(ParseMiniHtml(text)).style.size, c.points) << c.size;
  }
  // The outer font sets face, size (given without quotes), colour and background. The inner font
  // changes only the colour, so "b" keeps Arial, and after both closings "d" has the default
  // style.
  const auto items = ParseMiniHtml(
      "<font face=\"Arial\" size=4 color=\"clred\" bgcolor=\"clyellow\">a"
      "<font color=\"clgreen\">b</font>c</font>d");
  ASSERT_EQ(Words(items), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(items[0].style.face, "Arial");
  EXPECT_EQ(items[0].style.size, 14);
  EXPECT_EQ(items[0].style.background, MiniHtmlColor::Rgb(0xFFFF00));
  EXPECT_EQ(items[1].style.color, MiniHtmlColor::Rgb(0x008000));
  EXPECT_EQ(items[1].style.face, "Arial");
  // The inner closing tag restores red and clears the background.
  EXPECT_EQ(items[2].style.color, MiniHtmlColor::Rgb(0xFF0000));
  EXPECT_FALSE(items[2].style.background.has_value());
  EXPECT_EQ(items[3].style, MiniHtmlStyle());
}

TEST(MiniHtmlTest, Links) {
  // The info bar's form: a link without underline.
  const auto items = ParseMiniHtml("<A href=\"xx\"></U>Sie suchen</A> danach");
  ASSERT_EQ(Words(items), (std::vector<std::string>{"Sie ", "suchen", " ", "danach"}));
  EXPECT_TRUE(items[0].style.in_link);
  EXPECT_EQ(items[0].style.link, "xx");
  EXPECT_FALSE(items[0].style.underline);
  EXPECT_FALSE(items[2].style.in_link);
  const MiniHtmlItem plain = OnlyText(ParseMiniHtml("<a HREF=\"ziel\">x</a>"));
  EXPECT_TRUE(plain.style.underline);
  EXPECT_EQ(plain.style.link, "ziel");
}

TEST(MiniHtmlTest, ParagraphsListsAndPositions) {
  // Each <p>, </p>, <ul>, <li> and </ul> adds an end-of-line item, and each <li> then adds a
  // bullet whose list_level is the nesting depth. Closing both lists brings the level back to 0
  // and the alignment from <p> back to left. <ind> gives a move-to item with its x, <img> an image
  // item with its attributes, and <body> a body item.
  const auto items = ParseMiniHtml(
      "<p align=\"right\" indent=\"5\" bgcolor=\"clsilver\">r</p><ul><li>a<ul><li>b"
      "</ul></ul><ind x=\"40\">c<img src=\"IDX:3\" width=\"16\" height=\"12\" "
      "align=\"middle\" alt=\"Bild\"><body bgcolor=\"#010203\" background=\"IDX:1\">");
  std::vector<Kind> kinds;
  for (const MiniHtmlItem& item : items) kinds.push_back(item.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kEndLine, Kind::kText, Kind::kEndLine, Kind::kEndLine,
                                      Kind::kEndLine, Kind::kBullet, Kind::kText, Kind::kEndLine,
                                      Kind::kEndLine, Kind::kBullet, Kind::kText, Kind::kEndLine,
                                      Kind::kEndLine, Kind::kMoveTo, Kind::kText, Kind::kImage,
                                      Kind::kBody}));
  EXPECT_EQ(items[1].style.align, MiniHtmlAlign::kRight);
  EXPECT_EQ(items[1].style.indent, 5);
  EXPECT_EQ(items[1].style.paragraph_background, MiniHtmlColor::Rgb(0xC0C0C0));
  EXPECT_EQ(items[5].style.list_level, 1);
  EXPECT_EQ(items[9].style.list_level, 2);
  EXPECT_EQ(items[14].style.list_level, 0);
  EXPECT_EQ(items[14].style.align, MiniHtmlAlign::kLeft);
  EXPECT_EQ(items[13].x, 40);
  EXPECT_EQ(items[15].image.src, "IDX:3");
  EXPECT_EQ(items[15].image.width, 16);
  EXPECT_EQ(items[15].image.height, 12);
  EXPECT_TRUE(items[15].image.align_middle);
  EXPECT_EQ(items[15].image.alt, "Bild");
  EXPECT_EQ(items[16].body_color, MiniHtmlColor::Rgb(0x010203));
  EXPECT_EQ(items[16].body_background, "IDX:1");
}

TEST(MiniHtmlTest, MenuCaptionsAndDisabledTexts) {
  MiniHtmlParseOptions menu;
  menu.menu_caption = true;
  // With menu_caption set, the "&" before "D" and the one in "& mehr" are removed while "A & B"
  // keeps its "&". Without the option, "&Datei" stays as written.
  EXPECT_EQ(MiniHtmlPlainText("&Datei & mehr", menu), "Datei  mehr");
  EXPECT_EQ(MiniHtmlPlainText("A & B", menu), "A & B");
  EXPECT_EQ(MiniHtmlPlainText("A&nbsp;& B", menu), "A & B");
  EXPECT_EQ(MiniHtmlPlainText("&Datei"), "&Datei");

  MiniHtmlParseOptions disabled;
  disabled.disabled = true;
  // The disabled option wraps the prepared text in a grey font. A colour set inside still applies
  // to its own text, and everything else turns grey.
  EXPECT_EQ(PrepareMiniHtml("a\rb", disabled), "<FONT color=\"#808080\">a<BR>b</Font>");
  for (const MiniHtmlItem& item : ParseMiniHtml("<font color=\"clred\">x</font>y", disabled)) {
    if (item.kind != Kind::kText) continue;
    const std::uint32_t expected = item.text == "x" ? 0xFF0000 : 0x808080;
    EXPECT_EQ(item.style.color, MiniHtmlColor::Rgb(expected)) << item.text;
  }
}

}  // namespace
}  // namespace av
