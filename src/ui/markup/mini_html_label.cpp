/*
 * A label widget that shows mini-HTML text. It sizes itself by measuring the markup and paints it
 * inside the contents rectangle, inset 2 pixels left and right and 1 top and bottom. Links are
 * found by running the same draw in measure-only mode with a hit point, onto a 1x1 scratch image.
 * Pointer moves switch the cursor over links, and a left release inside the widget emits
 * linkActivated for a hit link, then clicked.
 */
#include "ui/markup/mini_html_label.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/text_convert.h"

namespace av::ui {
namespace {
// Unlimited width for the natural size of one line.
constexpr int kNoWrap = 1 << 20;
}  // namespace

MiniHtmlLabel::MiniHtmlLabel(QWidget* parent) : QWidget(parent) {
  // Mouse tracking delivers move events without a pressed button, which the link cursor needs.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

MiniHtmlLabel::MiniHtmlLabel(const QString& text, QWidget* parent) : MiniHtmlLabel(parent) {
  setText(text);
}

void MiniHtmlLabel::setText(const QString& text) {
  // An unchanged text skips the relayout and repaint.
  if (text == text_) return;
  text_ = text;
  setAccessibleName(plainText());
  updateGeometry();
  update();
}

QString MiniHtmlLabel::plainText() const {
  MiniHtmlParseOptions parse;
  parse.utf8 = true;
  parse.menu_caption = options_.menu_caption;
  // The text goes through toStdString, which gives UTF-8, hence parse.utf8.
  return QString::fromStdString(MiniHtmlPlainText(text_.toStdString(), parse));
}

QRect MiniHtmlLabel::TextRect() const {
  return contentsRect().adjusted(2, 1, -2, -1);
}

QSize MiniHtmlLabel::sizeHint() const {
  const QSize size = MeasureMiniHtml(font(), text_, kNoWrap, options_).size;
  // The added 4 by 2 pixels matches the inset of TextRect.
  return size + QSize(4, 2);
}

QSize MiniHtmlLabel::minimumSizeHint() const {
  // Zero width lets the label shrink fully, while the height of an empty text keeps one line's
  // height.
  return QSize(0, MeasureMiniHtml(font(), QString(), kNoWrap, options_).size.height() + 2);
}

int MiniHtmlLabel::heightForWidth(int width) const {
  // The 4 pixels of horizontal inset are subtracted first; max keeps the width at least 1 for very
  // narrow labels.
  return MeasureMiniHtml(font(), text_, std::max(1, width - 4), options_).size.height() + 2;
}

void MiniHtmlLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  MiniHtmlOptions options = options_;
  options.palette = palette();
  // A disabled widget draws its markup disabled even when the options do not say so.
  options.disabled = options.disabled || !isEnabled();
  DrawMiniHtml(painter, text_, TextRect(), options);
}

bool MiniHtmlLabel::LinkAt(const QPoint& point, QString* target) const {
  MiniHtmlOptions options = options_;
  options.measure_only = true;
  options.hit_point = point;
  QImage scratch(1, 1, QImage::Format_ARGB32);
  QPainter painter(&scratch);
  painter.setFont(font());
  const MiniHtmlResult result = DrawMiniHtml(painter, text_, TextRect(), options);
  // The link target is written only on a hit and only when the caller asked for it.
  if (result.link_hit && target) *target = result.link;
  return result.link_hit;
}

void MiniHtmlLabel::mouseMoveEvent(QMouseEvent* event) {
  setCursor(LinkAt(event->position().toPoint(), nullptr) ? Qt::PointingHandCursor
                                                         : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void MiniHtmlLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the widget (after dragging away) triggers nothing. Inside, clicked is
  // emitted whether or not a link was hit.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    QString target;
    if (LinkAt(event->position().toPoint(), &target)) emit linkActivated(target);
    emit clicked();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace av::ui
