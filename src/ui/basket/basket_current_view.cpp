/*
 * Formats the current dataset record with the configured fields and price factor, then paints it
 * as a single bold line cut to the cell width.
 */
#include "ui/basket/basket_current_view.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/text_convert.h"

namespace av::ui {

TBasketCurrentView::TBasketCurrentView(QWidget* owner) : TBasketCustomView(owner) {}

QString TBasketCurrentView::CurrentRowText() {
  // Without a dataset the text is empty, so DrawRow leaves only the filled cell.
  if (DataSet() == nullptr) return {};
  return FromAnsi(BasketRowText(*DataSet(), Fields, PriceFactor));
}

bool TBasketCurrentView::DrawRow(QPainter& canvas, const QRect& rect) {
  canvas.fillRect(rect, canvas.brush());
  QFont bold = font();
  bold.setBold(true);
  canvas.setFont(bold);
  // The 2-pixel inset applies only on the left and top.
  const QRect text_rect = rect.adjusted(2, 2, 0, 0);
  const QString line =
      QFontMetrics(bold).elidedText(CurrentRowText(), Qt::ElideRight, text_rect.width());
  canvas.drawText(text_rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
  return true;
}

}  // namespace av::ui
