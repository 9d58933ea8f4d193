// The laid-out lines of a mini-HTML text: what DrawMiniHtml measures, tests
// for links and paints. Internal to the markup painter.
//
// GUI thread only.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <optional>
#include <vector>

#include "common/mini_html.h"
#include "ui/markup/mini_html_painter.h"

namespace av::ui::markup_detail {

struct Run {
  enum class Kind { kText, kImage, kBullet };
  Kind kind = Kind::kText;
  QString text;
  QFont font;
  MiniHtmlStyle style;
  QPixmap pixmap;
  bool image_middle = false;
  int x = 0;  // from the rectangle's left edge, before alignment
  int width = 0;
  int ascent = 0;
  int descent = 0;
};

struct Line {
  std::vector<Run> runs;
  MiniHtmlAlign align = MiniHtmlAlign::kLeft;
  std::optional<MiniHtmlColor> background;
  int ascent = 0;
  int descent = 0;
  int extra_above = 0;  // superscript room
  int extra_below = 0;  // subscript room
  bool rule = false;    // an HR line: one pixel drawn across
  int Height() const { return rule ? 3 : extra_above + ascent + descent + extra_below; }
  int Width() const {
    int w = 0;
    for (const Run& run : runs) w = std::max(w, run.x + run.width);
    return w;
  }
};

struct Layout {
  std::vector<Line> lines;
  std::optional<MiniHtmlColor> body_color;
  QString body_background;
};

// Lays text out for lines of at most width pixels in the base font.
Layout BuildLayout(const QFont& base, int width, const MiniHtmlOptions& options,
                   const QString& text);
// "IDX:" + n from the options' pictures, "SSYS:"/"LSYS:" + path the file's
// small or large icon; scaled to width and height when given.
QPixmap ResolveImage(const std::string& src, const MiniHtmlOptions& options, int width, int height);

}  // namespace av::ui::markup_detail
