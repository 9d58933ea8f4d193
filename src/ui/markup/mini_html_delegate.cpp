/*
 * Paints item texts as mini-HTML in item views. The style first draws the item's frame, background
 * and icon with the text removed, then DrawMiniHtml writes the markup into the style's text
 * rectangle. The size hint adds the style's frame size, taken without text, to the markup's
 * natural one-line size. MiniHtmlDelegate fills the style option from the model and passes its own
 * MiniHtmlOptions to both free functions.
 */
#include "ui/markup/mini_html_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace av::ui {

void PaintMiniHtmlItem(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index, const MiniHtmlOptions& html) {
  QStyleOptionViewItem opt = option;
  const QString text = index.data(Qt::DisplayRole).toString();
  // Clearing the text keeps the style from drawing the raw markup under the rendered one.
  opt.text.clear();
  const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
  const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
  const bool selected = (opt.state & QStyle::State_Selected) != 0;
  // Disabled wins over active, so a disabled item in a focused window still takes the disabled
  // colours.
  const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
                                     : (opt.state & QStyle::State_Active) != 0 ? QPalette::Active
                                                                               : QPalette::Inactive;
  MiniHtmlOptions options = html;
  options.palette = opt.palette;
  // Selected items use the highlighted text colour so the markup stays readable on the selection
  // background.
  options.text_color =
      opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  painter->save();
  painter->setFont(opt.font);
  // Vertically centred like plain item text.
  const int height = MeasureMiniHtml(opt.font, text, text_rect.width(), options).size.height();
  QRect target = text_rect;
  // A text 16 pixels high in a 30-pixel rectangle starts 7 pixels down. A taller text keeps the
  // rectangle's top and may overflow below.
  if (height < text_rect.height())
    target.setTop(text_rect.top() + (text_rect.height() - height) / 2);
  DrawMiniHtml(*painter, text, target, options);
  painter->restore();
}

QSize MiniHtmlItemSize(const QStyleOptionViewItem& option, const QModelIndex& index,
                       const MiniHtmlOptions& html) {
  const QString text = index.data(Qt::DisplayRole).toString();
  // The huge width keeps the text on one line. The added 8 by 4 pixels is padding around the text.
  const QSize size = MeasureMiniHtml(option.font, text, 1 << 20, html).size;
  return size + QSize(8, 4);
}

MiniHtmlDelegate::MiniHtmlDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void MiniHtmlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  // initStyleOption supplies the font, state and palette from the model before painting.
  initStyleOption(&opt, index);
  PaintMiniHtmlItem(painter, opt, index, options_);
}

QSize MiniHtmlDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // The frame, icon and margins as the style has them, without the raw text.
  opt.text.clear();
  const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
  const QSize frame = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget);
  const QSize text = MiniHtmlItemSize(opt, index, options_);
  // Widths add because the text sits beside the frame's icon and margins; the height is the taller
  // of the two.
  return QSize(frame.width() + text.width(), std::max(frame.height(), text.height()));
}

}  // namespace av::ui
