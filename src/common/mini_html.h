// The mini-HTML of the interface texts: plain text with a small set of tags
// (<b>, <br>, <font color="clblue"> ...) and entities. ParseMiniHtml turns a
// text into a flat list of items (words with the drawing state in force,
// line breaks, rules, images ...); the window toolkit lays them out and
// paints them (ui/markup). Kept free of any toolkit so the markup rules can
// be tested on their own.
//
// Texts are bytes: tags and entities are ASCII, so the parser works on
// Windows-1252 and UTF-8 text alike; the option `utf8` picks the encoding of
// the characters that entities stand for. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace av {

struct MiniHtmlColor {
  enum class Kind : std::uint8_t { kRgb, kSystem };
  Kind kind = Kind::kRgb;
  std::uint32_t rgb = 0;  // 0xRRGGBB
  int system_index = 0;   // 1 ... 24, the order of kMiniHtmlSystemColors

  bool operator==(const MiniHtmlColor&) const = default;
  static MiniHtmlColor Rgb(std::uint32_t rgb) { return {Kind::kRgb, rgb, 0}; }
  static MiniHtmlColor System(int index) { return {Kind::kSystem, 0, index}; }
};

// The platform's system colours by name, in the order of their indexes 1 to
// 24 (index = position + 1).
inline constexpr std::string_view kMiniHtmlSystemColors[] = {"clbackground",
                                                             "clactivecaption",
                                                             "clinactivecaption",
                                                             "clmenu",
                                                             "clwindow",
                                                             "clwindowframe",
                                                             "clmenutext",
                                                             "clwindowtext",
                                                             "clcaptiontext",
                                                             "clactiveborder",
                                                             "clinactiveborder",
                                                             "clappworkspace",
                                                             "clhighlight",
                                                             "clhighlighttext",
                                                             "clbtnface",
                                                             "clbtnshadow",
                                                             "clgraytext",
                                                             "clbtntext",
                                                             "clinactivecaptiontext",
                                                             "clbtnhighlight",
                                                             "cl3ddkshadow",
                                                             "cl3dlight",
                                                             "clinfotext",
                                                             "clinfobk"};
inline constexpr int kSystemColorHighlight = 13;
inline constexpr int kSystemColorHighlightText = 14;
inline constexpr int kSystemColorBtnShadow = 16;

// "#RRGGBB" or a colour name (compared after lower-casing); anything else is
// black.
MiniHtmlColor ParseMiniHtmlColor(std::string_view value);

enum class MiniHtmlAlign : std::uint8_t { kLeft, kCenter, kRight };

// The drawing state in force for an item.
struct MiniHtmlStyle {
  std::string face;  // empty: the canvas's face
  int size = 0;      // points; 0: the canvas's size
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  std::optional<MiniHtmlColor> color;       // none: the canvas's colour
  std::optional<MiniHtmlColor> background;  // none: clear
  bool in_link = false;
  std::string link;  // HREF of the link
  bool subscript = false;
  bool superscript = false;
  bool shadow = false;
  bool highlight = false;
  bool error_mark = false;
  bool hidden = false;
  // Paragraph state.
  MiniHtmlAlign align = MiniHtmlAlign::kLeft;
  int indent = 0;
  std::optional<MiniHtmlColor> paragraph_background;
  int list_level = 0;

  bool operator==(const MiniHtmlStyle&) const = default;
};

struct MiniHtmlImage {
  std::string src;  // "IDX:" + n, "SSYS:" + path, "LSYS:" + path
  int width = 0;    // 0: the picture's own
  int height = 0;
  bool align_middle = false;  // ALIGN=MIDDLE; otherwise TOP
  std::string alt;
};

struct MiniHtmlItem {
  enum class Kind : std::uint8_t {
    kText,     // one word with the blanks that follow it (or blanks alone)
    kBreak,    // BR: a new line, also after an empty one
    kEndLine,  // P, /P, UL, /UL, LI: a new line unless the line is empty
    kRule,     // HR: ends the line, draws a line across below it
    kBullet,   // LI: the item's bullet, indented 12 pixels per list level
    kMoveTo,   // IND: the drawing position goes to `x` from the left edge
    kImage,    // IMG
    kBody,     // BODY: background of the whole rectangle
  };
  Kind kind = Kind::kText;
  std::string text;
  MiniHtmlStyle style;
  int x = 0;
  MiniHtmlImage image;
  std::optional<MiniHtmlColor> body_color;
  std::string body_background;  // BODY BACKGROUND, an image source
};

struct MiniHtmlParseOptions {
  // Entities give UTF-8 characters instead of Windows-1252 ones.
  bool utf8 = false;
  // A menu caption: an ampersand followed by a non-blank marks an
  // accelerator, and then every ampersand goes.
  bool menu_caption = false;
  // Shown disabled: the whole text in grey.
  bool disabled = false;
};

// The text after the first preparing step: CR becomes "<BR>", LF goes, the
// entities other than &nbsp; &lt; &gt; are replaced, menu accelerators go,
// and a disabled text is wrapped in grey.
std::string PrepareMiniHtml(std::string_view text, const MiniHtmlParseOptions& options = {});

std::vector<MiniHtmlItem> ParseMiniHtml(std::string_view text,
                                        const MiniHtmlParseOptions& options = {});

// The visible characters of the text (words joined as they stand, a line
// break as "\n", hidden text left out): for places that cannot draw
// markup (a window caption, an accessible name) and for tests.
std::string MiniHtmlPlainText(std::string_view text, const MiniHtmlParseOptions& options = {});

}  // namespace av
