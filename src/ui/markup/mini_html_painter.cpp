/*
 * Paints, measures and hit-tests mini-HTML through one shared layout. Each public call first
 * builds a Layout with BuildLayout, using the given width. Measure, HitTest and Paint then read
 * it: Measure needs only the lines, while HitTest and Paint walk them through ForEachRun, which
 * places each line below the previous one starting at the rectangle's top. Alignment is applied at
 * this stage, not in the layout, by offsetting each line within the rectangle. ToQColor turns
 * markup colours into QColors, taking system colours from the options' palette or else the
 * application's.
 */
#include "ui/markup/mini_html_painter.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <vector>

#include "ui/markup/mini_html_layout.h"

namespace av::ui {
namespace {

using markup_detail::Layout;
using markup_detail::Line;
using markup_detail::ResolveImage;
using markup_detail::Run;

// Centre width 100 with a 60-pixel line gives offset 20; a line wider than the rectangle is not
// shifted left.
int AlignOffset(const Line& line, int width) {
  switch (line.align) {
    case MiniHtmlAlign::kCenter:
      return std::max(0, (width - line.Width()) / 2);
    case MiniHtmlAlign::kRight:
      return std::max(0, width - line.Width());
    default:
      return 0;
  }
}

QPalette PaletteOf(const MiniHtmlOptions& options) {
  return options.palette ? *options.palette : QApplication::palette();
}

// A red line that steps up and down every two pixels, from left to right at y; save and restore
// leave the caller's pen and brush as they were.
void DrawZigzag(QPainter& painter, int left, int right, int y) {
  QPainterPath path;
  path.moveTo(left, y);
  bool up = true;
  for (int x = left + 2; x <= right; x += 2) {
    path.lineTo(x, up ? y - 2 : y);
    up = !up;
  }
  painter.save();
  painter.setPen(QPen(QColor(255, 0, 0), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

// Walks the laid-out lines with their positions; stops below the rectangle.
template <typename Visit>
void ForEachRun(const Layout& layout, const QRect& rect, Visit&& visit) {
  int y = rect.top();
  for (const Line& line : layout.lines) {
    // A line that starts inside the rectangle is visited even if it extends below it; only lines
    // starting below the bottom are skipped.
    if (y > rect.bottom()) break;
    const int offset = rect.left() + AlignOffset(line, rect.width());
    visit(line, y, offset);
    y += line.Height();
  }
}

// Independent of any rectangle: the widest line and the sum of all line heights, including rule
// lines at three pixels each.
MiniHtmlResult Measure(const Layout& layout) {
  MiniHtmlResult result;
  int width = 0;
  int height = 0;
  for (const Line& line : layout.lines) {
    width = std::max(width, line.Width());
    height += line.Height();
  }
  result.size = QSize(width, height);
  return result;
}

void HitTest(const Layout& layout, const QRect& rect, const QPoint& point, MiniHtmlResult& result) {
  ForEachRun(layout, rect, [&](const Line& line, int top, int offset) {
    for (const Run& run : line.runs) {
      if (!run.style.in_link) continue;
      // The box spans the run's ink width and the full line height. Trailing blanks of a link are
      // not part of it, and if boxes overlap the last run visited wins.
      const QRect box(offset + run.x, top, run.width, line.Height());
      if (box.contains(point)) {
        result.link_hit = true;
        result.link = QString::fromUtf8(run.style.link.c_str());
      }
    }
  });
}

void Paint(QPainter& painter, const Layout& layout, const QRect& rect,
           const MiniHtmlOptions& options) {
  const QPalette palette = PaletteOf(options);
  // Text without its own colour falls back to the painter's current pen colour when
  // options.text_color is unset.
  const QColor default_color = options.text_color ? *options.text_color : painter.pen().color();
  painter.save();
  // Clipping is intersected with any existing clip and undone by restore, so lines cut at the
  // bottom do not spill outside the rectangle.
  painter.setClipRect(rect, Qt::IntersectClip);
  if (layout.body_color) painter.fillRect(rect, ToQColor(*layout.body_color, palette));
  if (!layout.body_background.isEmpty()) {
    // The tiled background image is drawn over the body colour fill.
    const QPixmap background = ResolveImage(layout.body_background.toStdString(), options, 0, 0);
    if (!background.isNull()) painter.drawTiledPixmap(rect, background);
  }
  ForEachRun(layout, rect, [&](const Line& line, int top, int offset) {
    // A rule is a black one-pixel line one pixel below the line's top, across the whole rectangle
    // regardless of alignment.
    if (line.rule) {
      painter.setPen(QPen(QColor(0, 0, 0), 1));
      painter.drawLine(rect.left(), top + 1, rect.right(), top + 1);
      return;
    }
    if (line.background) {
      painter.fillRect(QRect(rect.left(), top, rect.width(), line.Height()),
                       ToQColor(*line.background, palette));
    }
    // The baseline leaves the superscript room above the line's ascent.
    const int baseline = top + line.extra_above + line.ascent;
    for (const Run& run : line.runs) {
      const int x = offset + run.x;
      if (run.kind == Run::Kind::kImage) {
        painter.drawPixmap(x, baseline - run.ascent, run.pixmap);
        continue;
      }
      // The same quarter of the run's height that Place reserved: subscripts move down by it,
      // superscripts up.
      const int quarter = (run.ascent + run.descent) / 4;
      int y = baseline;
      if (run.style.subscript) y += quarter;
      if (run.style.superscript) y -= quarter;
      QColor color = run.style.color ? ToQColor(*run.style.color, palette) : default_color;
      std::optional<QColor> background;
      if (run.style.background) background = ToQColor(*run.style.background, palette);
      // Colour precedence: a run's own colour, then highlight, which also replaces its background,
      // then the link colour above all.
      if (run.style.highlight) {
        color = ToQColor(MiniHtmlColor::System(kSystemColorHighlightText), palette);
        background = ToQColor(MiniHtmlColor::System(kSystemColorHighlight), palette);
      }
      if (run.style.in_link) color = options.link_color;
      painter.setFont(run.font);
      if (background) {
        painter.fillRect(QRect(x, y - run.ascent, run.width, run.ascent + run.descent),
                         *background);
      }
      // The shadow is drawn one pixel down and right before the text, so the text covers it.
      if (run.style.shadow) {
        painter.setPen(ToQColor(MiniHtmlColor::System(kSystemColorBtnShadow), palette));
        painter.drawText(QPoint(x + 1, y + 1), run.text);
      }
      painter.setPen(color);
      painter.drawText(QPoint(x, y), run.text);
      if (run.style.error_mark) DrawZigzag(painter, x, x + run.width, y + run.descent);
    }
  });
  painter.restore();
}

}  // namespace

QColor ToQColor(const MiniHtmlColor& color, const QPalette& palette) {
  // The value packs red, green and blue into the bits above 16, 8 and 0.
  if (color.kind == MiniHtmlColor::Kind::kRgb) {
    return QColor(static_cast<int>((color.rgb >> 16) & 0xFF),
                  static_cast<int>((color.rgb >> 8) & 0xFF), static_cast<int>(color.rgb & 0xFF));
  }
  using P = QPalette;
  // system_index picks a palette role; any index outside 1 to 24 gives black.
  switch (color.system_index) {
    case 1:
      return palette.color(P::Window);  // clbackground
    case 2:
      return palette.color(P::Highlight);  // clactivecaption
    case 3:
      return palette.color(P::Mid);  // clinactivecaption
    case 4:
      return palette.color(P::Window);  // clmenu
    case 5:
      return palette.color(P::Base);  // clwindow
    case 6:
      return palette.color(P::Shadow);  // clwindowframe
    case 7:
      return palette.color(P::WindowText);  // clmenutext
    case 8:
      return palette.color(P::Text);  // clwindowtext
    case 9:
      return palette.color(P::HighlightedText);  // clcaptiontext
    case 10:
      return palette.color(P::Window);  // clactiveborder
    case 11:
      return palette.color(P::Window);  // clinactiveborder
    case 12:
      return palette.color(P::Dark);  // clappworkspace
    case 13:
      return palette.color(P::Highlight);  // clhighlight
    case 14:
      return palette.color(P::HighlightedText);  // clhighlighttext
    case 15:
      return palette.color(P::Button);  // clbtnface
    case 16:
      return palette.color(P::Dark);  // clbtnshadow
    case 17:
      return palette.color(P::Disabled, P::Text);  // clgraytext
    case 18:
      return palette.color(P::ButtonText);  // clbtntext
    case 19:
      return palette.color(P::Disabled, P::WindowText);  // clinactivecaptiontext
    case 20:
      return palette.color(P::Light);  // clbtnhighlight
    case 21:
      return palette.color(P::Shadow);  // cl3ddkshadow
    case 22:
      return palette.color(P::Midlight);  // cl3dlight
    case 23:
      return palette.color(P::ToolTipText);  // clinfotext
    case 24:
      return palette.color(P::ToolTipBase);  // clinfobk
    default:
      return QColor(0, 0, 0);
  }
}

MiniHtmlResult DrawMiniHtml(QPainter& painter, const QString& text, const QRect& rect,
                            const MiniHtmlOptions& options) {
  const Layout layout = markup_detail::BuildLayout(painter.font(), rect.width(), options, text);
  MiniHtmlResult result = Measure(layout);
  // The hit point is tested against boxes offset by the rectangle's top-left, so it must be in the
  // same coordinates as rect.
  if (options.hit_point) HitTest(layout, rect, *options.hit_point, result);
  if (!options.measure_only) Paint(painter, layout, rect, options);
  return result;
}

MiniHtmlResult MeasureMiniHtml(const QFont& font, const QString& text, int width,
                               const MiniHtmlOptions& options) {
  return Measure(markup_detail::BuildLayout(font, width, options, text));
}

// options.hit_point plays no part here; point alone is tested, and no link under it gives an empty
// string.
QString MiniHtmlLinkAt(const QFont& font, const QString& text, const QRect& rect,
                       const QPoint& point, const MiniHtmlOptions& options) {
  const Layout layout = markup_detail::BuildLayout(font, rect.width(), options, text);
  MiniHtmlResult result;
  HitTest(layout, rect, point, result);
  return result.link_hit ? result.link : QString();
}

}  // namespace av::ui
