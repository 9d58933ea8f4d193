/*
 * Turns mini-HTML text into positioned lines and runs for the painter. LayoutBuilder takes each
 * item from ParseMiniHtml in order and places text, bullets and images left to right at the pen
 * position x_. It breaks lines on breaks, rules and words that no longer fit in width_. current_
 * is the line being filled. FinishLine moves it into layout_, and NewLine must follow to reset
 * alignment, background and start position. ResolveImage turns image sources into pixmaps for the
 * runs and for the painter's body background. BuildLayout makes a fresh builder for each call.
 */
#include "ui/markup/mini_html_layout.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <algorithm>

namespace av::ui::markup_detail {
namespace {

constexpr int kListIndent = 12;

// Bold and italic are added to the base font's own and never removed, while underline and
// strike-out are taken from the style alone. An empty face or a size of zero or less keeps the
// base family or point size.
QFont FontFor(const QFont& base, const MiniHtmlStyle& style) {
  QFont font = base;
  if (!style.face.empty()) font.setFamily(QString::fromUtf8(style.face.c_str()));
  if (style.size > 0) font.setPointSize(style.size);
  font.setBold(style.bold || base.bold());
  font.setItalic(style.italic || base.italic());
  font.setUnderline(style.underline);
  font.setStrikeOut(style.strike_out);
  return font;
}

}  // namespace

QPixmap ResolveImage(const std::string& src, const MiniHtmlOptions& options, int width,
                     int height) {
  const QString s = QString::fromUtf8(src.c_str());
  QPixmap pixmap;
  // For example "IDX:2" picks images[2]; a non-number or an index outside the list leaves the
  // pixmap null.
  if (s.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) {
    bool ok = false;
    const int index = s.mid(4).toInt(&ok);
    if (ok && index >= 0 && index < options.images.size()) pixmap = options.images[index];
  } else if (s.startsWith(QLatin1String("SSYS:"), Qt::CaseInsensitive) ||
             s.startsWith(QLatin1String("LSYS:"), Qt::CaseInsensitive)) {
    // The prefix has already matched one of the two five-character forms, so its first letter
    // alone tells large from small, and mid(5) is the file path.
    const bool large = s.startsWith(QLatin1String("L"), Qt::CaseInsensitive);
    QFileIconProvider provider;
    // Logical pixels: Qt scales them to the screen's pixel density.
    pixmap = provider.icon(QFileInfo(s.mid(5))).pixmap(large ? 32 : 16);
  }
  // Only the given dimension changes and the aspect ratio is ignored: a 16x16 icon asked for width
  // 20 and height 0 becomes 20x16. A null pixmap, from an unknown prefix or a failed lookup, is
  // returned as it is.
  if (!pixmap.isNull() && (width > 0 || height > 0)) {
    pixmap =
        pixmap.scaled(width > 0 ? width : pixmap.width(), height > 0 ? height : pixmap.height(),
                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return pixmap;
}

namespace {

class LayoutBuilder {
 public:
  LayoutBuilder(const QFont& base, int width, const MiniHtmlOptions& options)
      : base_(base), width_(width), options_(options) {
    // The first line gets default alignment, no background and start position zero, before any
    // item is seen.
    NewLine(MiniHtmlStyle());
  }

  Layout Build(const QString& text) {
    MiniHtmlParseOptions parse;
    parse.utf8 = true;
    parse.disabled = options_.disabled;
    parse.menu_caption = options_.menu_caption;
    const QByteArray utf8 = text.toUtf8();
    for (const MiniHtmlItem& item : ParseMiniHtml(
             std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), parse)) {
      Add(item);
    }
    // A trailing empty line is dropped. If nothing at all was placed, one empty line in the base
    // font is added so the measured height is never zero.
    FinishLine(/*keep_empty=*/false);
    if (layout_.lines.empty()) {
      // At least one text line.
      Line line;
      QFontMetrics fm(base_);
      line.ascent = fm.ascent();
      line.descent = fm.descent();
      layout_.lines.push_back(line);
    }
    return std::move(layout_);
  }

 private:
  // Indent plus 12 pixels per list level: indent 0 at level 2 starts at 24.
  int LineStart(const MiniHtmlStyle& style) const {
    return style.indent + kListIndent * style.list_level;
  }

  void NewLine(const MiniHtmlStyle& style) {
    current_ = Line();
    current_.align = style.align;
    current_.background = style.paragraph_background;
    x_ = LineStart(style);
  }

  // keep_empty keeps a line with no runs and gives it the base font's height, so a break on an
  // empty line still leaves a blank line. x_ is not reset here; callers reset it through NewLine.
  void FinishLine(bool keep_empty) {
    if (current_.runs.empty() && !keep_empty) return;
    if (current_.runs.empty()) {
      QFontMetrics fm(base_);
      current_.ascent = fm.ascent();
      current_.descent = fm.descent();
    }
    layout_.lines.push_back(std::move(current_));
    current_ = Line();
  }

  void Place(Run run, int advance) {
    run.x = x_;
    current_.ascent = std::max(current_.ascent, run.ascent);
    current_.descent = std::max(current_.descent, run.descent);
    // Superscript and subscript runs reserve a quarter of their own height above or below the
    // line. For ascent 12 and descent 4 that is 4 pixels, the same shift Paint applies.
    const int quarter = (run.ascent + run.descent) / 4;
    if (run.style.superscript) current_.extra_above = std::max(current_.extra_above, quarter);
    if (run.style.subscript) current_.extra_below = std::max(current_.extra_below, quarter);
    x_ += advance;
    current_.runs.push_back(std::move(run));
  }

  void Add(const MiniHtmlItem& item) {
    using Kind = MiniHtmlItem::Kind;
    switch (item.kind) {
      case Kind::kText:
        AddText(item);
        break;
      // A break always yields a line, even an empty one, so two breaks in a row give a blank line;
      // an end of line only closes a line that has runs.
      case Kind::kBreak:
        FinishLine(/*keep_empty=*/true);
        NewLine(item.style);
        break;
      case Kind::kEndLine:
        if (!current_.runs.empty()) FinishLine(false);
        NewLine(item.style);
        break;
      // A rule becomes a line of its own with no runs, three pixels high, between the lines before
      // and after it.
      case Kind::kRule: {
        FinishLine(false);
        Line rule;
        rule.rule = true;
        layout_.lines.push_back(rule);
        NewLine(item.style);
        break;
      }
      case Kind::kBullet: {
        Run run;
        run.kind = Run::Kind::kBullet;
        run.style = item.style;
        run.font = FontFor(base_, item.style);
        run.text = QString(QChar(0x2022));
        QFontMetrics fm(run.font);
        run.width = fm.horizontalAdvance(run.text);
        run.ascent = fm.ascent();
        run.descent = fm.descent();
        // The bullet sits half an indent left of the list's start and advances at least half an
        // indent. At level 1 and indent 0 it goes at x 6; with a 5-pixel glyph it advances max(9,
        // 6) = 9, so the text follows at 15.
        x_ = std::max(0, LineStart(item.style) - kListIndent / 2);
        Place(run, std::max(run.width + 4, kListIndent / 2));
        break;
      }
      // Moves the pen to an absolute position without any wrap check.
      case Kind::kMoveTo:
        x_ = item.x;
        break;
      case Kind::kImage:
        AddImage(item);
        break;
      case Kind::kBody:
        // Later body items override earlier ones; an unset colour or empty background leaves the
        // previous value.
        if (item.body_color) layout_.body_color = item.body_color;
        if (!item.body_background.empty()) {
          layout_.body_background = QString::fromUtf8(item.body_background.c_str());
        }
        break;
    }
  }

  void AddText(const MiniHtmlItem& item) {
    Run run;
    run.style = item.style;
    run.font = FontFor(base_, item.style);
    run.text = QString::fromUtf8(item.text.data(), static_cast<qsizetype>(item.text.size()));
    QFontMetrics fm(run.font);
    // The wrap test uses the word without trailing blanks, so blanks may run past the right edge
    // without forcing a wrap.
    QString word = run.text;
    while (word.endsWith(QLatin1Char(' '))) word.chop(1);
    const int word_width = fm.horizontalAdvance(word);
    run.width = fm.horizontalAdvance(run.text);
    run.ascent = fm.ascent();
    run.descent = fm.descent();
    // A line only wraps if it already has runs, so a word wider than width_ stays on its own line
    // and overhangs.
    if (!current_.runs.empty() && x_ + word_width > width_) {
      FinishLine(false);
      NewLine(item.style);
      if (word.isEmpty()) return;  // blanks do not begin a wrapped line
    }
    // The first run of a line sets its alignment and background, also on a line begun by a wrap.
    if (current_.runs.empty()) {
      current_.align = item.style.align;
      current_.background = item.style.paragraph_background;
    }
    const int advance = run.width;
    // A run's ink is the word alone: trailing blanks are not underlined past
    // the end of a line, but they still advance.
    run.width = word.isEmpty() ? run.width : word_width;
    if (!word.isEmpty() && run.text.size() > word.size()) run.text = word;
    Place(run, advance);
  }

  void AddImage(const MiniHtmlItem& item) {
    Run run;
    run.kind = Run::Kind::kImage;
    run.style = item.style;
    run.pixmap = ResolveImage(item.image.src, options_, item.image.width, item.image.height);
    run.image_middle = item.image.align_middle;
    // An unresolved image is replaced by its alt text as an ordinary text run, or by nothing when
    // there is no alt text.
    if (run.pixmap.isNull()) {
      if (!item.image.alt.empty()) {
        MiniHtmlItem alt = item;
        alt.kind = MiniHtmlItem::Kind::kText;
        alt.text = item.image.alt;
        AddText(alt);
      }
      return;
    }
    // Logical size, so the run's width and height match layout units at any pixel density.
    const QSize size = run.pixmap.deviceIndependentSize().toSize();
    run.width = size.width();
    QFontMetrics fm(base_);
    // A middle-aligned image is centred half a font ascent above the baseline. For a 20-pixel
    // image and ascent 12: ascent 10 + 6 = 16, descent 4. Otherwise the image sits on the
    // baseline.
    if (run.image_middle) {
      run.ascent = size.height() / 2 + fm.ascent() / 2;
      run.descent = size.height() - run.ascent;
    } else {
      run.ascent = size.height();
      run.descent = 0;
    }
    if (!current_.runs.empty() && x_ + run.width > width_) {
      FinishLine(false);
      NewLine(item.style);
    }
    Place(run, run.width);
  }

  const QFont base_;
  const int width_;
  // A reference to the caller's options; the builder only lives for one BuildLayout call.
  const MiniHtmlOptions& options_;
  Layout layout_;
  Line current_;
  int x_ = 0;
};

}  // namespace

Layout BuildLayout(const QFont& base, int width, const MiniHtmlOptions& options,
                   const QString& text) {
  return LayoutBuilder(base, width, options).Build(text);
}

}  // namespace av::ui::markup_detail
