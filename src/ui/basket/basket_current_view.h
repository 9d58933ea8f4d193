// TBasketCurrentView: the basket window as the main window opens it. Each
// row is drawn as one bold line: the Description1, PartNumber and
// DescriptionLong texts and the price with, in square brackets, the price
// times the source's price factor.
//
// GUI thread only.
#pragma once

#include "basket/basket_rows.h"
#include "ui/basket/basket_custom_view.h"

namespace av::ui {

class TBasketCurrentView : public TBasketCustomView {
  Q_OBJECT
 public:
  explicit TBasketCurrentView(QWidget* owner);

  // The source setup's price factor and field lists (Description1,
  // DescriptionLong, PartNumber, Price, PartUnit).
  double PriceFactor = 0;
  TBasketFields Fields;

  // Fills the cell with the painter's brush and writes the current row's
  // line in bold, 2 pixels in, on one line cut with an ellipsis.
  bool DrawRow(QPainter& canvas, const QRect& rect) override;
  QString CurrentRowText() override;
};

}  // namespace av::ui
