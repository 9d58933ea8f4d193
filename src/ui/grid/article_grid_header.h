// The title row of the article grid: flat title buttons, each with its own
// sort indicator (several columns may show one after Shift-clicks, which
// QHeaderView's single indicator cannot), and the column chooser, a menu of
// every field to show or hide its column.
//
// Main thread only.
#pragma once

#include <QHeaderView>
#include <vector>

#include "shell/grid_sorting.h"

namespace av::ui {

class ArticleGridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit ArticleGridHeader(QWidget* parent = nullptr);

  // Indicators by logical column; every column none after a resize.
  void ResetIndicators(int columns);
  std::vector<SortIndicator>& Indicators() { return indicators_; }
  const std::vector<SortIndicator>& Indicators() const { return indicators_; }
  SortIndicator IndicatorOf(int logical) const;

  // Shows the column chooser at a global position.
  void ShowColumnChooser(const QPoint& global_pos);

 signals:
  // A title was clicked; shift: Shift was held.
  void TitleClicked(int logical, bool shift);
  // Columns were shown or hidden through the chooser.
  void ColumnsChosen();

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::vector<SortIndicator> indicators_;
  Qt::KeyboardModifiers release_modifiers_;
};

}  // namespace av::ui
