/*
 * A horizontal header whose titles can be moved, resized and clicked. It paints its own sort arrow
 * per column from indicators_ and offers a checkable menu for hiding columns. sectionClicked
 * carries no modifiers, so the Shift state is captured in mouseReleaseEvent and sent with
 * TitleClicked. The chooser reports its changes through ColumnsChosen.
 */
#include "ui/grid/article_grid_header.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace av::ui {

ArticleGridHeader::ArticleGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  setSectionsClickable(true);
  setHighlightSections(false);
  // Qt's single sort indicator stays off; paintSection draws one arrow per column from indicators_
  // instead.
  setSortIndicatorShown(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
    emit TitleClicked(logical, (release_modifiers_ & Qt::ShiftModifier) != 0);
  });
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowColumnChooser(mapToGlobal(pos)); });
}

void ArticleGridHeader::ResetIndicators(int columns) {
  // A negative count is treated as zero.
  indicators_.assign(static_cast<std::size_t>(columns < 0 ? 0 : columns), SortIndicator::kNone);
  viewport()->update();
}

SortIndicator ArticleGridHeader::IndicatorOf(int logical) const {
  // Columns outside the vector, such as ones added since the last reset, draw no arrow.
  if (logical < 0 || logical >= static_cast<int>(indicators_.size())) return SortIndicator::kNone;
  return indicators_[static_cast<std::size_t>(logical)];
}

void ArticleGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
  painter->save();
  // The base paint runs between save and restore, so the arrow below starts from the painter state
  // this method was given.
  QHeaderView::paintSection(painter, rect, logical);
  painter->restore();
  const SortIndicator indicator = IndicatorOf(logical);
  if (indicator == SortIndicator::kNone) return;
  QStyleOption option;
  option.initFrom(this);
  // The arrow is at most 9 pixels square and sits 4 pixels in from the right edge. A 20-pixel
  // section gives a 9-pixel arrow; a 12-pixel section gives a 6-pixel arrow.
  const int size = qMin(rect.height() - 6, 9);
  option.rect = QRect(rect.right() - size - 4, rect.center().y() - size / 2, size, size);
  style()->drawPrimitive(indicator == SortIndicator::kAscending ? QStyle::PE_IndicatorArrowUp
                                                                : QStyle::PE_IndicatorArrowDown,
                         &option, painter, this);
}

void ArticleGridHeader::mouseReleaseEvent(QMouseEvent* event) {
  // QHeaderView tells a click from the end of a resize or a move and emits
  // sectionClicked from here; the modifiers travel with it.
  release_modifiers_ = event->modifiers();
  QHeaderView::mouseReleaseEvent(event);
  // The modifiers are reset so they apply only to a click emitted during this release.
  release_modifiers_ = Qt::NoModifier;
}

void ArticleGridHeader::ShowColumnChooser(const QPoint& global_pos) {
  if (model() == nullptr) return;
  QMenu menu(this);
  for (int logical = 0; logical < count(); ++logical) {
    QAction* action =
        menu.addAction(model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString());
    action->setCheckable(true);
    action->setChecked(!isSectionHidden(logical));
    connect(action, &QAction::toggled, this, [this, logical](bool on) {
      // The last visible column stays: a grid without columns cannot be
      // given any back through this menu's anchor.
      if (!on && count() - hiddenSectionCount() <= 1) return;
      setSectionHidden(logical, !on);
      emit ColumnsChosen();
    });
  }
  // exec blocks until the menu closes. The actions and their connections go with the local menu.
  menu.exec(global_pos);
}

}  // namespace av::ui
