// The article grid's input and the rows as the row selection sees them:
// mouse and key events go to the selection handler (and to QTableView), the
// band is painted over the cells, links get the hand cursor and no hint.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "shell/grid_cell_rules.h"
#include "ui/grid/ansi_qstring.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"

namespace av::ui {

namespace {

// Rgb holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFFEAEA gives 255, 234,
// 234.
QColor ToQColor(Rgb rgb) {
  return QColor::fromRgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                         static_cast<int>(rgb & 0xFF));
}

// The band drawn on the viewport; the handler speaks grid coordinates, in
// which the title row sits above the viewport.
class ViewportBandCanvas : public TBandCanvas {
 public:
  ViewportBandCanvas(QPainter& painter, int header_height)
      : painter_(painter), header_height_(header_height) {}
  // Reports true because BlendRect fills with the alpha it is given.
  bool CanBlend() const override { return true; }
  void BlendRect(const GridRect& rect, Rgb colour, int alpha) override {
    QColor fill = ToQColor(colour);
    fill.setAlpha(alpha);
    painter_.fillRect(ToViewport(rect), fill);
  }
  void FrameRect(const GridRect& rect, Rgb colour) override {
    painter_.setPen(ToQColor(colour));
    painter_.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel on the right and bottom, so the one-pixel outline stays
    // within the band's extent.
    painter_.drawRect(ToViewport(rect).adjusted(0, 0, -1, -1));
  }

 private:
  QRect ToViewport(const GridRect& rect) const {
    // Grid y minus the title row height gives viewport y: with a 24-pixel title row, grid y 30
    // becomes viewport y 6.
    return QRect(QPoint(rect.left, rect.top - header_height_),
                 QPoint(rect.right, rect.bottom - header_height_));
  }
  QPainter& painter_;
  int header_height_;
};

// Shift, Ctrl and Alt each map onto the handler's flag; any other modifier is dropped.
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  ShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= kShiftKey;
  if (modifiers & Qt::ControlModifier) shift |= kCtrlKey;
  if (modifiers & Qt::AltModifier) shift |= kAltKey;
  return shift;
}

GridMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return GridMouseButton::kRight;
    case Qt::MiddleButton:
      return GridMouseButton::kMiddle;
    // Any other button, for example a side button, counts as left.
    default:
      return GridMouseButton::kLeft;
  }
}

// The handler's key numbers; keys it does not name keep a number of their own.
int KeyOf(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyReturn;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Down:
      return kKeyDown;
    case Qt::Key_A:
      return kKeyA;
    default:
      // Other keys pass on offset by 0x10000, each still distinct from the other unnamed keys.
      return 0x10000 + qt_key;
  }
}

}  // namespace

// --- TRubberGrid ------------------------------------------------------------------

bool ArticleGridView::ShowsTitles() const {
  return !header_->isHidden();
}

int ArticleGridView::HeaderHeight() const {
  // While titles show, the viewport's y is the height of the title row above it. Hidden titles
  // count as zero.
  return ShowsTitles() ? viewport()->y() : 0;
}

int ArticleGridView::TopRow() const {
  // The data row at the viewport's top edge, or -1 when there is none.
  return rowAt(0);
}

GridPoint ArticleGridView::ToGrid(const QPoint& viewport_pos) const {
  // Grid coordinates include the title row: viewport y 5 under a 24-pixel title row is grid y 29.
  return {viewport_pos.x(), viewport_pos.y() + HeaderHeight()};
}

bool ArticleGridView::HasCurrentColumn() const {
  return model_->columnCount() > 0;
}

int ArticleGridView::RowAt(GridPoint point) const {
  const int header = HeaderHeight();
  // A point inside a shown title row is visible row 0. A point above the grid is -1.
  if (point.y < header) return ShowsTitles() && point.y >= 0 ? 0 : -1;
  const int row = rowAt(point.y - header);
  if (row < 0) return -1;
  // Visible rows count from the top data row, and row 0 belongs to the titles when they show. With
  // top row 40, a point on data row 42 gives 3 with titles and 2 without.
  return row - TopRow() + (ShowsTitles() ? 1 : 0);
}

int ArticleGridView::VisibleRowCount() const {
  const int top = TopRow();
  if (top < 0) return 0;
  const int viewport_height = viewport()->height();
  int count = 0;
  for (int row = top; row < model_->rowCount(); ++row) {
    // Only rows that fit whole in the viewport count; a partly shown last row is left out.
    if (rowViewportPosition(row) + rowHeight(row) > viewport_height) break;
    ++count;
  }
  // A grid lower than one row still shows that row.
  return count == 0 && top < model_->rowCount() ? 1 : count;
}

int ArticleGridView::RecordOfVisibleRow(int row) const {
  const int top = TopRow();
  if (top < 0 || row < 0 || row >= VisibleRowCount()) return -1;
  // Record numbers start at 1, so with top row 40, visible row 0 is record 41.
  return top + row + 1;
}

GridRect ArticleGridView::RowExtent(int row) const {
  const int data_row = TopRow() + row;
  // The band starts at the current column, or at the leftmost shown column when there is no
  // current cell. An index of -1 falls back to column 0.
  const int column = currentIndex().isValid() ? currentIndex().column() : header_->logicalIndex(0);
  const int left = columnViewportPosition(column < 0 ? 0 : column);
  const int top = rowViewportPosition(data_row) + HeaderHeight();
  const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The band ends one scroll bar's width short of the widget's right edge, whether or not a scroll
  // bar is shown.
  return {left, top, width() - scroll_bar, top + rowHeight(data_row)};
}

void ArticleGridView::MakeVisibleRowCurrent(int row) {
  const int data_row = TopRow() + row;
  // Visible rows beyond the data are ignored.
  if (data_row < 0 || data_row >= model_->rowCount()) return;
  const int column = currentIndex().isValid() ? currentIndex().column() : header_->logicalIndex(0);
  setCurrentIndex(model_->index(data_row, column < 0 ? 0 : column));
}

void ArticleGridView::Repaint() {
  viewport()->update();
}

int ArticleGridView::DragThreshold() const {
  return QApplication::startDragDistance();
}

// --- events -----------------------------------------------------------------------

void ArticleGridView::paintEvent(QPaintEvent* event) {
  // An empty grid paints a message instead of cells, and no band.
  if (model_->rowCount() == 0) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    QFont font = painter.font();
    font.setPointSize(36);
    painter.setFont(font);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawText(QRect(10, 10, viewport()->width(), viewport()->height()),
                     Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Keine Daten hier"));
    return;
  }
  QTableView::paintEvent(event);
  QPainter painter(viewport());
  // The band is painted after the cells so it lies over them. The canvas converts the handler's
  // grid coordinates.
  ViewportBandCanvas canvas(painter, HeaderHeight());
  handler_->Paint(canvas);
}

void ArticleGridView::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const GridPoint at = ToGrid(pos);
  // The handler sees the press before QTableView moves the current cell. It takes the row
  // coordinate before the column coordinate.
  handler_->MouseDown(*this, ButtonOf(event->button()), at.y, at.x, ShiftOf(event->modifiers()));
  QTableView::mousePressEvent(event);
  // The context menu, below the titles only.
  if (event->button() == Qt::RightButton && at.y > 20) {
    popup_->popup(event->globalPosition().toPoint());
  }
}

void ArticleGridView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const GridPoint at = ToGrid(pos);
  handler_->MouseMove(*this, ShiftOf(event->modifiers()), at.y, at.x);
  // The cursor follows the cell under the mouse on every move, also during a drag.
  viewport()->setCursor(IsLinkCell(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // While a band is dragged the current cell stays where the band began.
  if (!handler_->Dragging()) QTableView::mouseMoveEvent(event);
}

void ArticleGridView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const GridPoint at = ToGrid(pos);
  // Here QTableView goes first, so the current cell is already updated when the handler sees the
  // release and when a link opens.
  QTableView::mouseReleaseEvent(event);
  handler_->MouseUp(*this, ButtonOf(event->button()), at.y, at.x, ShiftOf(event->modifiers()));
  const QModelIndex index = indexAt(pos);
  // A left click in the current column opens the current cell's link. OpenLink ignores cells that
  // hold no link.
  if (event->button() == Qt::LeftButton && index.isValid() &&
      index.column() == currentIndex().column()) {
    OpenLink();
  }
}

void ArticleGridView::keyPressEvent(QKeyEvent* event) {
  // Every key reaches the handler first, including those kept from QTableView below.
  handler_->KeyDown(*this, KeyOf(event->key()), ShiftOf(event->modifiers()));
  // Return and Enter open the current cell's link and never reach QTableView.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenLink();
    event->accept();
    return;
  }
  // Ctrl+A goes to the handler as kKeyA only and is kept from QTableView's own select-all.
  if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void ArticleGridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // The handler is told after Qt has updated the focus, so it sees the new state. The same holds
  // on focus loss.
  handler_->FocusChanged(*this);
}

void ArticleGridView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  handler_->FocusChanged(*this);
}

bool ArticleGridView::viewportEvent(QEvent* event) {
  // The hint of a cell is its whole text, where the cell cuts it off; no
  // hint over a link cell.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = CellHint(help->pos());
    if (hint.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      // The tip is bound to the cell's rectangle and goes away when the mouse leaves the cell.
      QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(indexAt(help->pos())));
    }
    // Returning true in both branches keeps QTableView's own tooltip handling out.
    return true;
  }
  return QTableView::viewportEvent(event);
}

QString ArticleGridView::CellHint(const QPoint& viewport_pos) const {
  const QModelIndex index = indexAt(viewport_pos);
  if (!index.isValid() || IsLinkCell(viewport_pos)) return {};
  const QString text = AnsiToQString(model_->CellText(index.row(), index.column()));
  if (text.isEmpty()) return {};
  QFont font = this->font();
  const std::string field = model_->FieldName(index.column());
  // Bold and non-zero columns are measured in bold, as the delegate draws them. A text that fits
  // only in the regular font therefore still gets a hint.
  font.setBold(rules_.IsBoldColumn(field) || rules_.IsNonZeroColumn(field));
  // 4 pixels are kept for the text's margins. A text that fits gets no hint.
  const int room = visualRect(index).width() - 4;
  if (QFontMetrics(font).horizontalAdvance(text) <= room) return {};
  // Rich text, so that long texts wrap.
  return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

bool ArticleGridView::IsLinkCell(const QPoint& viewport_pos) const {
  const QModelIndex index = indexAt(viewport_pos);
  if (!index.isValid()) return false;
  // A cell counts as a link by its text alone, whatever its column.
  return IsLinkText(model_->CellText(index.row(), index.column()));
}

}  // namespace av::ui
