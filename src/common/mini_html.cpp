/*
 * Turns mini-HTML into a flat item list in two passes. PrepareMiniHtml rewrites the raw text (CR
 * to <BR>, LF dropped, early entities, accelerators, grey wrapping for disabled texts), then
 * Parser::Run splits the result into text runs and tags. Each tag either changes the parser's
 * current MiniHtmlStyle or emits a structural item, and every item carries a copy of the style in
 * force. FONT and A save the state they change on their own stacks so that closing tags restore
 * it. MiniHtmlPlainText flattens the items back to visible text.
 */
#include "common/mini_html.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <utility>

namespace av {
namespace {

// ASCII-only case mapping: bytes above 0x7F, whether Windows-1252 or UTF-8, pass through unchanged
// whatever the locale.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// Only text is lowered, so prefix must already be lower case, as all entity names are; at must not
// exceed text.size().
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerAscii(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

// Each entity carries both encodings, and ReplaceEntities picks one by the utf8 option.
struct Entity {
  std::string_view name;  // lower case, with '&' and ';'
  std::string_view ansi;
  std::string_view utf8;
};

// Replaced before the tags are recognised.
constexpr std::array<Entity, 8> kEarlyEntities = {{
    {"&quot;", "\"", "\""},
    {"&sect;", "\xA7", "\xC2\xA7"},
    {"&permil;", "\x89", "\xE2\x80\xB0"},
    {"&reg;", "\xAE", "\xC2\xAE"},
    {"&copy;", "\xA9", "\xC2\xA9"},
    {"&para;", "\xB6", "\xC2\xB6"},
    {"&trade;", "\x99", "\xE2\x84\xA2"},
    {"&euro;", "\x80", "\xE2\x82\xAC"},
}};

// Replaced in the text between tags only, so that "&lt;" never starts a tag.
constexpr std::array<Entity, 3> kLateEntities = {{
    {"&nbsp;", " ", " "},
    {"&lt;", "<", "<"},
    {"&gt;", ">", ">"},
}};

// Scans left to right and tries the listed names case-insensitively at each '&'; the first match
// is consumed whole. Unknown entities such as "&amp;" are copied byte by byte, and the output is
// never rescanned. With the late table, "A&LT;b" becomes "A<b".
template <std::size_t N>
std::string ReplaceEntities(std::string_view text, const std::array<Entity, N>& entities,
                            bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const Entity& e : entities) {
        if (StartsWithNoCase(text, i, e.name)) {
          out += utf8 ? e.utf8 : e.ansi;
          i += e.name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Lets the accelerator pass tell "&lt;" or "&nbsp;" apart from a mark.
bool IsLateEntityAt(std::string_view text, std::size_t at) {
  for (const Entity& e : kLateEntities) {
    if (StartsWithNoCase(text, at, e.name)) return true;
  }
  return false;
}

// Menu captions: an ampersand before a non-blank is an accelerator mark, and
// then every ampersand goes (the late entities stay, they are no marks).
std::string RemoveAccelerators(std::string text) {
  // The first pass only decides: "&File" has a mark, "Save & Exit" has none and is returned
  // unchanged, and "&Save & Exit" becomes "Save  Exit" because every ampersand then goes.
  bool has_mark = false;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '&' && text[i + 1] != ' ' && !IsLateEntityAt(text, i)) has_mark = true;
  }
  if (!has_mark) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && !IsLateEntityAt(text, i)) continue;
    out += text[i];
  }
  return out;
}

// Trims spaces only; from_chars accepts a leading minus but no plus. " 12 " gives 12, while
// "12px", "+3", an empty text or an overflow gives nullopt.
std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Attribute lookup is linear and returns the first of duplicate names.
struct Tag {
  std::string name;  // upper case
  bool closing = false;
  std::vector<std::pair<std::string, std::string>> attributes;  // names upper case

  const std::string* Attribute(std::string_view name_upper) const {
    for (const auto& [key, value] : attributes) {
      if (key == name_upper) return &value;
    }
    return nullptr;
  }
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Parses the bytes between "<" and ">": an optional "/" marks a closing tag, and the name is the
// run of ASCII letters and digits. Each attribute's value is quoted (up to the next quote, or the
// rest of the body when none follows), unquoted (up to a blank), or empty when there is no "=".
// For instance `font color="clred" size=3` gives FONT with COLOR=clred and SIZE=3.
Tag ParseTag(std::string_view body) {
  Tag tag;
  std::size_t i = 0;
  while (i < body.size() && IsBlank(body[i])) ++i;
  if (i < body.size() && body[i] == '/') {
    tag.closing = true;
    ++i;
  }
  const std::size_t name_start = i;
  while (i < body.size() &&
         ((body[i] >= 'A' && body[i] <= 'Z') || (body[i] >= 'a' && body[i] <= 'z') ||
          (body[i] >= '0' && body[i] <= '9'))) {
    ++i;
  }
  tag.name = UpperAscii(body.substr(name_start, i - name_start));
  while (i < body.size()) {
    while (i < body.size() && IsBlank(body[i])) ++i;
    const std::size_t key_start = i;
    while (i < body.size() && !IsBlank(body[i]) && body[i] != '=') ++i;
    std::string key = UpperAscii(body.substr(key_start, i - key_start));
    while (i < body.size() && IsBlank(body[i])) ++i;
    std::string value;
    if (i < body.size() && body[i] == '=') {
      ++i;
      while (i < body.size() && IsBlank(body[i])) ++i;
      if (i < body.size() && body[i] == '"') {
        const std::size_t close = body.find('"', i + 1);
        const std::size_t end = close == std::string_view::npos ? body.size() : close;
        value = std::string(body.substr(i + 1, end - i - 1));
        i = close == std::string_view::npos ? body.size() : close + 1;
      } else {
        const std::size_t value_start = i;
        while (i < body.size() && !IsBlank(body[i])) ++i;
        value = std::string(body.substr(value_start, i - value_start));
      }
    }
    // A value with no name in front of it is discarded rather than stored under an empty key.
    if (key.empty()) {
      if (i < body.size()) ++i;  // a stray character: skip it
      continue;
    }
    tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  return tag;
}

// Snapshot of the fields an opening FONT overrides, restored by its closing tag.
struct SavedFont {
  std::string face;
  int size;
  std::optional<MiniHtmlColor> color;
};

// Snapshot of the fields an opening A overrides, restored by its closing tag.
struct SavedLink {
  bool underline;
  bool in_link;
  std::string link;
};

// Run moves items_ out and never resets style_, so each Parser serves one text; ParseMiniHtml
// builds a fresh one per call.
class Parser {
 public:
  explicit Parser(bool utf8) : utf8_(utf8) {}

  std::vector<MiniHtmlItem> Run(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      // A ">" outside a tag is ordinary text, since only "<" starts a tag.
      const std::size_t open = text.find('<', i);
      const std::size_t text_end = open == std::string_view::npos ? text.size() : open;
      if (text_end > i) Text(text.substr(i, text_end - i));
      if (open == std::string_view::npos) break;
      // A tag runs to the next ">", whatever lies between; without one the
      // rest is an unfinished tag and shows nothing.
      const std::size_t close = text.find('>', open + 1);
      // Everything after an unclosed "<" is dropped: "a<b" yields only "a".
      if (close == std::string_view::npos) break;
      Apply(ParseTag(text.substr(open + 1, close - open - 1)));
      i = close + 1;
    }
    return std::move(items_);
  }

 private:
  // Structural items also copy the style, so the layout sees the state in force at their position.
  void Emit(MiniHtmlItem::Kind kind) {
    MiniHtmlItem item;
    item.kind = kind;
    item.style = style_;
    items_.push_back(std::move(item));
  }

  // Hidden text is dropped before entities are replaced. &nbsp; becomes a plain space here and so
  // separates words. Each item is a word plus its trailing spaces: "ab  cd" gives "ab  " and "cd",
  // and leading spaces form an item of their own.
  void Text(std::string_view raw) {
    if (style_.hidden) return;
    const std::string text = ReplaceEntities(raw, kLateEntities, utf8_);
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t start = i;
      while (i < text.size() && text[i] != ' ') ++i;
      while (i < text.size() && text[i] == ' ') ++i;
      MiniHtmlItem item;
      item.kind = MiniHtmlItem::Kind::kText;
      item.text = text.substr(start, i - start);
      item.style = style_;
      items_.push_back(std::move(item));
    }
  }

  // A missing attribute leaves target unchanged; a present but unknown colour becomes black
  // through ParseMiniHtmlColor.
  void SetColor(std::optional<MiniHtmlColor>& target, const std::string* value) {
    if (value) target = ParseMiniHtmlColor(*value);
  }

  // Simple tags set their flag to !closing without counting nesting, so in "<b><b>x</b>y" the "y"
  // is not bold. Only opening BR and HR emit anything.
  void Apply(const Tag& tag) {
    const std::string& n = tag.name;
    const bool on = !tag.closing;
    using Kind = MiniHtmlItem::Kind;
    if (n == "B") {
      style_.bold = on;
    } else if (n == "I") {
      style_.italic = on;
    } else if (n == "U") {
      style_.underline = on;
    } else if (n == "S") {
      style_.strike_out = on;
    } else if (n == "BR") {
      if (on) Emit(Kind::kBreak);
    } else if (n == "HR") {
      if (on) Emit(Kind::kRule);
    } else if (n == "FONT") {
      Font(tag);
    } else if (n == "A") {
      Link(tag);
    } else if (n == "SUB") {
      style_.subscript = on;
    } else if (n == "SUP") {
      style_.superscript = on;
    } else if (n == "P") {
      Emit(Kind::kEndLine);
      if (on) {
        if (const std::string* align = tag.Attribute("ALIGN")) {
          const std::string a = UpperAscii(*align);
          if (a == "LEFT") style_.align = MiniHtmlAlign::kLeft;
          if (a == "CENTER") style_.align = MiniHtmlAlign::kCenter;
          if (a == "RIGHT") style_.align = MiniHtmlAlign::kRight;
        }
        if (const std::string* indent = tag.Attribute("INDENT")) {
          if (auto v = ParseInt(*indent)) style_.indent = *v;
        }
        SetColor(style_.paragraph_background, tag.Attribute("BGCOLOR"));
        // The new paragraph's state belongs to its first line.
        items_.back().style = style_;
      } else {
        style_.align = MiniHtmlAlign::kLeft;
        style_.indent = 0;
        style_.paragraph_background.reset();
      }
    } else if (n == "UL") {
      Emit(Kind::kEndLine);
      // An unmatched </UL> cannot push the level below 0.
      style_.list_level = on ? style_.list_level + 1 : std::max(0, style_.list_level - 1);
    } else if (n == "LI") {
      Emit(Kind::kEndLine);
      // While hidden, the line still ends but no bullet is drawn.
      if (on && !style_.hidden) Emit(Kind::kBullet);
    } else if (n == "IND") {
      // Nothing is emitted unless X holds a valid integer.
      if (!on) return;
      if (const std::string* x = tag.Attribute("X")) {
        if (auto v = ParseInt(*x)) {
          Emit(Kind::kMoveTo);
          items_.back().x = *v;
        }
      }
    } else if (n == "IMG") {
      if (on && !style_.hidden) Image(tag);
    } else if (n == "HI") {
      style_.highlight = on;
    } else if (n == "E") {
      style_.error_mark = on;
    } else if (n == "SHAD") {
      style_.shadow = on;
    } else if (n == "Z") {
      // Only Text, LI and IMG check hidden; every other tag still applies inside <Z>, so a <BR>
      // there still emits a break.
      style_.hidden = on;
    } else if (n == "BODY") {
      // BODY changes no style; its colours travel on the kBody item only.
      if (!on) return;
      Emit(Kind::kBody);
      if (const std::string* bg = tag.Attribute("BGCOLOR")) {
        items_.back().body_color = ParseMiniHtmlColor(*bg);
      }
      if (const std::string* bg = tag.Attribute("BACKGROUND")) items_.back().body_background = *bg;
    }
    // Any other tag is dropped without effect.
  }

  // An opening tag saves face, size and colour, then overrides only the attributes present. A
  // closing tag restores them, or resets them to the canvas defaults when the stack is empty. The
  // background is never saved, so any </FONT> clears it.
  void Font(const Tag& tag) {
    if (tag.closing) {
      if (fonts_.empty()) {
        style_.face.clear();
        style_.size = 0;
        style_.color.reset();
      } else {
        style_.face = std::move(fonts_.back().face);
        style_.size = fonts_.back().size;
        style_.color = fonts_.back().color;
        fonts_.pop_back();
      }
      style_.background.reset();
      return;
    }
    fonts_.push_back({style_.face, style_.size, style_.color});
    if (const std::string* face = tag.Attribute("FACE")) style_.face = *face;
    SetColor(style_.color, tag.Attribute("COLOR"));
    SetColor(style_.background, tag.Attribute("BGCOLOR"));
    if (const std::string* size = tag.Attribute("SIZE")) {
      if (auto v = ParseInt(*size)) {
        static constexpr int kSizes[] = {8, 10, 12, 14, 16};
        // SIZE 1 to 5 maps to 8, 10, 12, 14 or 16 points, so SIZE=3 gives 12; any other integer
        // counts as points (9 gives 9, and 0 means the canvas's size).
        style_.size = (*v >= 1 && *v <= 5) ? kSizes[*v - 1] : *v;
      }
    }
  }

  // An opening tag saves underline, in_link and link, then underlines; without HREF the link is
  // empty. A closing tag with nothing saved clears all three.
  void Link(const Tag& tag) {
    if (tag.closing) {
      if (links_.empty()) {
        style_.underline = false;
        style_.in_link = false;
        style_.link.clear();
      } else {
        style_.underline = links_.back().underline;
        style_.in_link = links_.back().in_link;
        style_.link = std::move(links_.back().link);
        links_.pop_back();
      }
      return;
    }
    links_.push_back({style_.underline, style_.in_link, style_.link});
    style_.in_link = true;
    style_.underline = true;
    const std::string* href = tag.Attribute("HREF");
    style_.link = href ? *href : std::string();
  }

  // WIDTH or HEIGHT that is missing or not a number stays 0, the picture's own size; any ALIGN
  // other than MIDDLE (any case) means top.
  void Image(const Tag& tag) {
    Emit(MiniHtmlItem::Kind::kImage);
    MiniHtmlImage& image = items_.back().image;
    if (const std::string* v = tag.Attribute("SRC")) image.src = *v;
    if (const std::string* v = tag.Attribute("WIDTH")) image.width = ParseInt(*v).value_or(0);
    if (const std::string* v = tag.Attribute("HEIGHT")) image.height = ParseInt(*v).value_or(0);
    if (const std::string* v = tag.Attribute("ALIGN"))
      image.align_middle = UpperAscii(*v) == "MIDDLE";
    if (const std::string* v = tag.Attribute("ALT")) image.alt = *v;
  }

  const bool utf8_;
  MiniHtmlStyle style_;
  // Separate stacks, so FONT and A each restore their own state even when their tags interleave.
  std::vector<SavedFont> fonts_;
  std::vector<SavedLink> links_;
  std::vector<MiniHtmlItem> items_;
};

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

// Matched against the lower-cased value, so "clRed" gives 0xFF0000.
constexpr std::array<NamedColor, 16> kNamedColors = {{
    {"clred", 0xFF0000},
    {"clblack", 0x000000},
    {"clblue", 0x0000FF},
    {"clgreen", 0x008000},
    {"claqua", 0x00FFFF},
    {"clyellow", 0xFFFF00},
    {"clfuchsia", 0xFF00FF},
    {"clwhite", 0xFFFFFF},
    {"clgray", 0x808080},
    {"clolive", 0x808000},
    {"clnavy", 0x000080},
    {"clpurple", 0x800080},
    {"clteal", 0x008080},
    {"clmaroon", 0x800000},
    {"cllime", 0x00FF00},
    {"clsilver", 0xC0C0C0},
}};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = LowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Exactly "#" plus six hex digits is read as RGB ("#1A2b3C" gives 0x1A2B3C); a bad digit gives
// black without trying the names. Then the fixed names, then the system names, where "clhighlight"
// gives System(13); anything else is black.
MiniHtmlColor ParseMiniHtmlColor(std::string_view value) {
  if (value.size() == 7 && value[0] == '#') {
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
      const int d = HexDigit(value[i]);
      if (d < 0) return MiniHtmlColor::Rgb(0);
      rgb = rgb * 16 + static_cast<std::uint32_t>(d);
    }
    return MiniHtmlColor::Rgb(rgb);
  }
  const std::string name = LowerAscii(value);
  for (const NamedColor& c : kNamedColors) {
    if (c.name == name) return MiniHtmlColor::Rgb(c.rgb);
  }
  int index = 1;
  for (std::string_view system : kMiniHtmlSystemColors) {
    if (system == name) return MiniHtmlColor::System(index);
    ++index;
  }
  return MiniHtmlColor::Rgb(0);
}

// The order matters. CR becomes "<BR>" and LF is dropped, so "a\r\nb" gives "a<BR>b" and "a\nb"
// gives "ab". The grey wrapping is added before the entities and is matched case-insensitively by
// ParseTag. Early entities are replaced across tags too, so "&quot;" can delimit an attribute
// value. Accelerators are removed last, after "&copy;" has already become a byte that cannot count
// as a mark.
std::string PrepareMiniHtml(std::string_view text, const MiniHtmlParseOptions& options) {
  std::string out;
  out.reserve(text.size() + 16);
  if (options.disabled) out += "<FONT color=\"#808080\">";
  for (char c : text) {
    if (c == '\r') {
      out += "<BR>";
    } else if (c != '\n') {
      out += c;
    }
  }
  if (options.disabled) out += "</Font>";
  out = ReplaceEntities(out, kEarlyEntities, options.utf8);
  if (options.menu_caption) out = RemoveAccelerators(std::move(out));
  return out;
}

std::vector<MiniHtmlItem> ParseMiniHtml(std::string_view text,
                                        const MiniHtmlParseOptions& options) {
  return Parser(options.utf8).Run(PrepareMiniHtml(text, options));
}

// kBreak always adds a newline, while kEndLine and kRule only end a non-empty line, so
// "<p>a</p><p>b" gives "a\nb". Bullets, moves and bodies add nothing, and hidden text never
// reaches this loop.
std::string MiniHtmlPlainText(std::string_view text, const MiniHtmlParseOptions& options) {
  std::string out;
  bool line_empty = true;
  for (const MiniHtmlItem& item : ParseMiniHtml(text, options)) {
    switch (item.kind) {
      case MiniHtmlItem::Kind::kText:
        out += item.text;
        line_empty = false;
        break;
      case MiniHtmlItem::Kind::kBreak:
        out += '\n';
        line_empty = true;
        break;
      case MiniHtmlItem::Kind::kEndLine:
      case MiniHtmlItem::Kind::kRule:
        if (!line_empty) out += '\n';
        line_empty = true;
        break;
      case MiniHtmlItem::Kind::kImage:
        out += item.image.alt;
        // An image without alt text leaves an empty line empty.
        line_empty = line_empty && item.image.alt.empty();
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace av
