// Drawing and measuring mini-HTML texts (common/mini_html.h) with QPainter:
// the toolkit's DrawMiniHtml. Labels, item delegates, message boxes and the
// info bar all paint through it.
//
// GUI thread only (fonts, palettes and icons are GUI objects).
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

#include "common/mini_html.h"

class QPainter;

namespace av::ui {

struct MiniHtmlOptions {
  // Lay out only; nothing is painted.
  bool measure_only = false;
  // The whole text in grey.
  bool disabled = false;
  // Ampersands are accelerator marks (menu captions).
  bool menu_caption = false;
  QColor link_color = QColor(0, 0, 255);
  // The point to test for a link, in the rectangle's coordinates.
  std::optional<QPoint> hit_point;
  // The pictures "IDX:" + n refers to.
  QList<QPixmap> images;
  // System colours ("clhighlight" ...) and the default text colour; the
  // application's palette when not set.
  std::optional<QPalette> palette;
  // The colour of text without a colour of its own; the palette's text
  // colour when not set.
  std::optional<QColor> text_color;
};

struct MiniHtmlResult {
  // The widest line and the sum of the line heights (at least one line).
  QSize size;
  // Whether hit_point lies on a link, and its target.
  bool link_hit = false;
  QString link;
};

// Draws text into rect with the painter's font (or only measures it). Words
// wrap at the rectangle's right edge; lines below its bottom are cut off.
MiniHtmlResult DrawMiniHtml(QPainter& painter, const QString& text, const QRect& rect,
                            const MiniHtmlOptions& options = {});
// Measures without a painter: the lines wrap at width.
MiniHtmlResult MeasureMiniHtml(const QFont& font, const QString& text, int width,
                               const MiniHtmlOptions& options = {});
// The link under point (rectangle coordinates), or an empty string.
QString MiniHtmlLinkAt(const QFont& font, const QString& text, const QRect& rect,
                       const QPoint& point, const MiniHtmlOptions& options = {});

// A markup colour as the palette shows it (system colours) or as it stands.
QColor ToQColor(const MiniHtmlColor& color, const QPalette& palette);

}  // namespace av::ui
