// Draws the article grid's data cells: the grid's own text, emphasised
// columns (bold; non-zero numbers bold in blue), search words in bold and
// link cells, with the row selection's colours. What to draw is decided by
// PlanCell (shell/grid_cell_rules.h); this class only paints, marked search
// words through the mini-HTML renderer. Laid-out lines are kept for the
// next repaint.
//
// Main thread only.
#pragma once

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace av::ui {

class ArticleGridView;

// Path and end ellipsis, for links: the folders give way before the file
// name, which is cut at its end only when it does not fit alone.
QString ElidePath(const QFontMetrics& metrics, const QString& text, int width);

class ArticleGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit ArticleGridDelegate(ArticleGridView& grid);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // A line of cell text laid out for drawing: the text cut behind what can
  // be seen, elided (Qt::ElideRight, Qt::ElideMiddle) or not
  // (Qt::ElideNone: cut off at the cell's edge). Repaints of the same rows
  // (cursor moves, hover, the band) find their lines here and shape no text.
  const QStaticText& Line(QPainter& painter, const QString& text, int width,
                          Qt::TextElideMode mode) const;
  void DrawLine(QPainter& painter, const QRect& rect, const QRect& cell, const QString& text,
                Qt::TextElideMode mode) const;

  ArticleGridView& grid_;
  // A few screens of lines; emptied when the font changes.
  mutable QCache<QString, QStaticText> lines_{4096};
  mutable QFont lines_font_;
};

}  // namespace av::ui
