// An item delegate that paints an item's display text as mini-HTML, for list,
// tree and table views whose texts carry markup. MiniHtmlItemSize and
// PaintMiniHtmlItem are the same steps for delegates that do more.
//
// GUI thread only.
#pragma once

#include <QStyledItemDelegate>

#include "ui/markup/mini_html_painter.h"

namespace av::ui {

// Paints the item's frame and background as the style does, then its text
// (Qt::DisplayRole) as mini-HTML in the style's text rectangle.
void PaintMiniHtmlItem(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index, const MiniHtmlOptions& html = {});
QSize MiniHtmlItemSize(const QStyleOptionViewItem& option, const QModelIndex& index,
                       const MiniHtmlOptions& html = {});

class MiniHtmlDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit MiniHtmlDelegate(QObject* parent = nullptr);

  MiniHtmlOptions& options() { return options_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  MiniHtmlOptions options_;
};

}  // namespace av::ui
