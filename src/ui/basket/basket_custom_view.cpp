/*
 * Shows the rows of a bound request's outgoing dataset in a frameless, always-on-top tool window
 * with a one-column grid. The model asks RowText for each row's text, and the delegate hands
 * painting to PaintRow. Both move the dataset cursor to that row with MakeCurrent and put it back
 * with RestoreCurrent, keeping the model quiet during the moves. FollowCursor and FollowGrid keep
 * the grid's current row and the dataset cursor in step, with following_ breaking the loop. The
 * header buttons and menu send, open, save or empty the basket, while closing or losing the owner
 * releases the window exactly once.
 */
#include "ui/basket/basket_custom_view.h"

#include <QCloseEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <string>

#include "basket/basket_files.h"
#include "basket/basket_rows.h"
#include "basket/basket_texts.h"
#include "common/error.h"
#include "common/settings.h"
#include "engine/virtual_dataset.h"
#include "sources/csv_request.h"
#include "ui/basket/basket_row_model.h"
#include "ui/layout/window_layout.h"
#include "ui/message_box.h"
#include "ui/open_save_dialog.h"
#include "ui/text_convert.h"

namespace av::ui {

namespace {

// The frame around the client area, which is 324 x 505.
constexpr int kBorder = 2;
// With the border on each side, the constructor makes the window 328 x 509.
constexpr int kClientWidth = 324;
constexpr int kClientHeight = 505;
constexpr int kHeaderHeight = 37;
// Used both by the delegate's size hint and by the grid's fixed vertical header, so every row is
// exactly this tall.
constexpr int kRowHeight = 18;
// The window appears this far up and left of its target and slides there over kSlideMs.
constexpr int kSlideDistance = 20;
constexpr int kSlideMs = 250;
constexpr int kFontPixels = 12;
constexpr int kHeaderFontPixels = 15;
const QColor kHeaderGrey(128, 128, 128);
const QColor kShadowGrey(200, 200, 200);
const QColor kBorderGrey(160, 160, 160);

QString Ansi(std::string_view text) {
  return FromAnsi(text);
}

// "Name|mask|Name|mask" as the name filters of a Qt file dialog.
QStringList QtFilters(std::string_view filter) {
  // "Text|*.a;*.b" becomes "Text (*.a *.b)". A trailing name without a mask is dropped because the
  // loop needs i + 1 in range.
  const QStringList parts = Ansi(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(';', ' ') +
                   QLatin1Char(')');
  }
  return filters;
}

// Replaces angle brackets with entities so error or file text passed to ShowMessage is not read as
// markup tags.
QString EscapeMarkup(QString text) {
  return text.replace(QLatin1Char('<'), QStringLiteral("&lt;"))
      .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

// The basket's grid: read-only, whole rows, no search as you type.
class BasketGrid : public QTableView {
 public:
  using QTableView::QTableView;
  // The empty override switches off type-ahead search in the grid.
  void keyboardSearch(const QString&) override {}
};

// Hands the drawing of every cell to the window's DrawRow.
class BasketRowDelegate : public QStyledItemDelegate {
 public:
  // The delegate is parented to the view, so it is deleted with it.
  BasketRowDelegate(TBasketCustomView* view) : QStyledItemDelegate(view), view_(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The whole cell rectangle, the row and the selected state go to PaintRow, and the index's
    // column and data are not used.
    view_->PaintRow(*painter, option.rect, index.row(),
                    (option.state & QStyle::State_Selected) != 0);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), kRowHeight};
  }

 private:
  TBasketCustomView* view_;
};

// NoFocus keeps the grid focused when a header button is clicked.
QToolButton* FlatButton(QWidget* parent, const QString& name) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// With no Qt parent the window is top-level; owner_ serves only for the transient parent and the
// destroyed signal.
TBasketCustomView::TBasketCustomView(QWidget* owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      owner_(owner) {
  setObjectName(Ansi(kBasketFormName));
  setWindowTitle(Ansi(kBasketCaption));
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(kFontPixels);
  setFont(tahoma);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Base, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  BuildControls();
  resize(kClientWidth + 2 * kBorder, kClientHeight + 2 * kBorder);
  // The owner's objects (the request and its rows) go before the owner's
  // QObject part: by then the basket must not touch them any more.
  if (owner != nullptr) connect(owner, &QObject::destroyed, this, [this] { OwnerGone(); });
}

TBasketCustomView::~TBasketCustomView() = default;

void TBasketCustomView::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  // The kBorder margins leave a strip free for the frame that paintEvent draws and for
  // mousePressEvent's resize grip.
  outer->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  outer->setSpacing(0);

  panel2_ = new QWidget(this);
  panel2_->setObjectName(QStringLiteral("Panel2"));
  panel2_->setFixedHeight(kHeaderHeight);
  panel2_->setAutoFillBackground(true);
  auto* header = new QHBoxLayout(panel2_);
  header->setContentsMargins(8, 0, 4, 0);
  header->setSpacing(2);

  hlc_ = new QLabel(Ansi(kBasketCaption), panel2_);
  hlc_->setObjectName(QStringLiteral("HLC"));
  QFont header_font(QStringLiteral("Tahoma"));
  header_font.setPixelSize(kHeaderFontPixels);
  header_font.setBold(true);
  hlc_->setFont(header_font);
  QPalette grey = hlc_->palette();
  grey.setColor(QPalette::WindowText, kHeaderGrey);
  hlc_->setPalette(grey);
  auto* shadow = new QGraphicsDropShadowEffect(hlc_);
  shadow->setOffset(1, 1);
  // A zero blur gives a hard one-pixel shadow under the caption.
  shadow->setBlurRadius(0);
  shadow->setColor(kShadowGrey);
  hlc_->setGraphicsEffect(shadow);

  send_button_ = FlatButton(panel2_, QStringLiteral("FlatSpeedButton1"));
  send_button_->setText(Ansi(kBasketSendCaption));
  menu_button_ = FlatButton(panel2_, QStringLiteral("FlatSpeedButton2"));
  menu_button_->setIcon(style()->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton));
  close_button_ = FlatButton(panel2_, QStringLiteral("FlatSpeedButton3"));
  close_button_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  header->addWidget(hlc_);
  header->addStretch(1);
  header->addWidget(send_button_);
  header->addWidget(menu_button_);
  header->addWidget(close_button_);

  grid_ = new BasketGrid(this);
  grid_->setObjectName(QStringLiteral("I_DBGrid1"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setDragEnabled(false);
  grid_->setShowGrid(false);
  grid_->setWordWrap(false);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->setFrameShape(QFrame::NoFrame);
  model_ = new BasketRowModel(this);
  // The model takes its text from RowText, which moves the dataset cursor.
  model_->SetRowText([this](int row) { return RowText(row); });
  grid_->setModel(model_);
  grid_->setItemDelegate(new BasketRowDelegate(this));

  outer->addWidget(panel2_);
  outer->addWidget(grid_, 1);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("oxPopupMenu"));
  open_action_ = menu_->addAction(Ansi(kBasketOpenCaption));
  open_action_->setObjectName(QStringLiteral("MNU_OPEN"));
  save_action_ = menu_->addAction(Ansi(kBasketSaveCaption));
  save_action_->setObjectName(QStringLiteral("MNU_SAVE"));
  menu_->addSeparator();
  empty_action_ = menu_->addAction(Ansi(kBasketEmptyCaption));
  empty_action_->setObjectName(QStringLiteral("MNU_EMPTY"));

  connect(send_button_, &QToolButton::clicked, this, &TBasketCustomView::SendClick);
  connect(menu_button_, &QToolButton::clicked, this, &TBasketCustomView::ShowMenu);
  connect(close_button_, &QToolButton::clicked, this, &QWidget::close);
  connect(open_action_, &QAction::triggered, this, &TBasketCustomView::OpenClick);
  connect(save_action_, &QAction::triggered, this, &TBasketCustomView::SaveClick);
  connect(empty_action_, &QAction::triggered, this, &TBasketCustomView::EmptyClick);
  // When the user picks a grid row, the dataset cursor follows it.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { FollowGrid(current.row()); });
  // After a refresh or a cursor move, the grid follows the dataset cursor.
  connect(model_, &BasketRowModel::refreshed, this, &TBasketCustomView::FollowCursor);
  connect(model_, &BasketRowModel::cursorMoved, this, &TBasketCustomView::FollowCursor);

  // The header and caption receive drags, and the grid receives resizes and the Delete key.
  panel2_->installEventFilter(this);
  hlc_->installEventFilter(this);
  grid_->installEventFilter(this);
}

// The request and its outgoing rows must outlive this window or be dropped through OwnerGone.
void TBasketCustomView::BindRequest(TCSVRequest& request) {
  request_ = &request;
  dataset_ = &request.OutgoingRows();
  model_->SetDataSet(dataset_);
}

// --- rows --------------------------------------------------------------------

int TBasketCustomView::MakeCurrent(int row) {
  // Returns -1 when the row cannot be made current: no dataset, an inactive dataset, a row out of
  // range, or a failing move.
  if (dataset_ == nullptr || !dataset_->Active() || row < 0 || row >= dataset_->RecordCount()) {
    return -1;
  }
  // Record numbers are 1-based. A negative RecNo is saved as 0, which RestoreCurrent ignores, so
  // success is never mistaken for the -1 failure.
  const int saved = std::max(dataset_->RecNo(), 0);
  const bool quiet = model_->Quiet();
  model_->SetQuiet(true);
  try {
    // Row 3 becomes record 4.
    dataset_->SetRecNo(row + 1);
  } catch (const Exception&) {
    // The earlier quiet state is put back on the failure path too.
    model_->SetQuiet(quiet);
    return -1;
  }
  model_->SetQuiet(quiet);
  return saved;
}

void TBasketCustomView::RestoreCurrent(int rec_no) {
  // Saved values of 0 or less mean there is no position to return to.
  if (rec_no <= 0 || dataset_ == nullptr) return;
  const bool quiet = model_->Quiet();
  model_->SetQuiet(true);
  try {
    dataset_->SetRecNo(rec_no);
  } catch (const Exception&) {
    // Drawing must not fail; the cursor stays where the row put it.
  }
  model_->SetQuiet(quiet);
}

QString TBasketCustomView::RowText(int row) {
  const int saved = MakeCurrent(row);
  // Rows that cannot be made current read as empty text.
  if (saved < 0) return {};
  const QString text = CurrentRowText();
  RestoreCurrent(saved);
  return text;
}

void TBasketCustomView::PaintRow(QPainter& painter, const QRect& rect, int row, bool selected) {
  painter.save();
  const QPalette& colors = palette();
  // The brush and pen are set before DrawRow, which paints with them.
  const QColor background =
      selected ? colors.color(QPalette::Active, QPalette::Highlight) : colors.color(QPalette::Base);
  painter.setBrush(background);
  painter.setPen(selected ? colors.color(QPalette::Active, QPalette::HighlightedText)
                          : colors.color(QPalette::Text));
  bool drawn = false;
  const int saved = MakeCurrent(row);
  if (saved >= 0) {
    drawn = DrawRow(painter, rect);
    RestoreCurrent(saved);
  }
  // If the row cannot be made current or DrawRow declines, the cell is still filled so no stale
  // pixels remain.
  if (!drawn) painter.fillRect(rect, background);
  painter.restore();
}

void TBasketCustomView::FitColumn() {
  const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
  // The single column takes the grid width less the scroll bar extent and 4 pixels, floored at 0.
  // A 324-pixel grid with a 17-pixel bar gives 303.
  grid_->setColumnWidth(0, std::max(0, grid_->width() - arrow - 4));
}

void TBasketCustomView::FollowCursor() {
  if (dataset_ == nullptr || !dataset_->Active()) return;
  // The 1-based record number maps to the 0-based grid row, and cursors outside the model's rows
  // are ignored.
  const int row = dataset_->RecNo() - 1;
  if (row < 0 || row >= model_->rowCount()) return;
  // setCurrentIndex emits currentRowChanged synchronously, and the flag stops FollowGrid from
  // moving the cursor back.
  following_ = true;
  grid_->setCurrentIndex(model_->index(row, 0));
  following_ = false;
}

void TBasketCustomView::FollowGrid(int row) {
  // A row of -1, when there is no current index, leaves the cursor alone.
  if (following_ || row < 0) return;
  // RestoreCurrent is reused because it moves the cursor with the model quiet and swallows
  // failures. Row 0 becomes record 1.
  RestoreCurrent(row + 1);
}

// --- commands ----------------------------------------------------------------

void TBasketCustomView::SendClick() {
  if (dataset_ == nullptr || !OnBasketSend) return;
  // The handler may close the basket; keep it alive for the call.
  const SendHandler handler = OnBasketSend;
  handler(*dataset_);
}

void TBasketCustomView::ShowMenu() {
  // The menu drops down from the button's lower-left corner.
  menu_->popup(menu_button_->mapToGlobal(QPoint(0, menu_button_->height())));
}

QString TBasketCustomView::ChooseFile(bool save, const QString& folder, const QString& proposed) {
  // An injected chooser replaces the dialog.
  if (choose_file_) return choose_file_(this, save, folder, proposed);
  OpenSaveDialog options;
  options.dialog_key = kBasketDialogKey;
  options.folder_key = kBasketDialogKey;
  options.filters = QtFilters(kBasketFilter);
  // An extension mask such as "*.abc" gives the suffix "abc".
  options.default_suffix = Ansi(kBasketDefaultExtension).remove(QStringLiteral("*."));
  options.mode = save ? OpenSaveDialog::Mode::kSave : OpenSaveDialog::Mode::kOpenExisting;
  // Baskets belong to the source: always start in its basket folder.
  options.folder = folder;
  options.proposed_name = proposed;
  return AskFileName(this, options);
}

void TBasketCustomView::OpenClick() {
  if (request_ == nullptr) return;
  std::string folder;
  try {
    // If the folder cannot be made, nothing opens and no message is shown.
    folder = EnsureBasketFolder(*request_);
  } catch (const Exception&) {
    // Without a source there are no baskets to open.
    return;
  }
  const QString file = ChooseFile(false, FromAnsi(folder), {});
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  OpenBasket(*request_, ToAnsi(file));
}

void TBasketCustomView::SaveClick() {
  if (request_ == nullptr || dataset_ == nullptr) return;
  std::string folder;
  try {
    folder = EnsureBasketFolder(*request_);
  } catch (const Exception& e) {
    // Failures are shown as the not-saved text, a line break and the exception message.
    ShowMessage(this, EscapeMarkup(Ansi(std::string(kBasketNotSaved) + "\r\n" + e.what())));
    return;
  }
  // An injected reader replaces ReadCurrentOrder, and the order's Address gives the proposed file
  // name.
  const TCurrentOrder order = read_order_ ? read_order_() : ReadCurrentOrder();
  const QString chosen =
      ChooseFile(true, FromAnsi(folder), FromAnsi(ProposedBasketName(order.Address)));
  if (chosen.isEmpty()) return;
  try {
    SaveBasket(*dataset_, BasketFileName(ToAnsi(chosen)));
  } catch (const Exception& e) {
    ShowMessage(this, EscapeMarkup(Ansi(std::string(kBasketNotSaved) + "\r\n" + e.what())));
  }
}

void TBasketCustomView::EmptyClick() {
  // An inactive dataset is left untouched.
  if (dataset_ != nullptr && dataset_->Active()) dataset_->ClearRecords();
}

void TBasketCustomView::DeleteCurrentRow() {
  if (dataset_ != nullptr) DeleteBasketRow(*dataset_);
}

// --- lifetime ----------------------------------------------------------------

void TBasketCustomView::Release() {
  // released_ is set first so a later closeEvent does not call OnBasketClose again.
  released_ = true;
  if (slide_) slide_->stop();
  hide();
  emit closed();
  // deleteLater defers deletion until control returns to the event loop, after the current call
  // chain ends.
  deleteLater();
}

void TBasketCustomView::OwnerGone() {
  // The dataset is dropped before Release so later paints or model queries do not reach the
  // owner's objects.
  model_->Abandon();
  dataset_ = nullptr;
  request_ = nullptr;
  // The handlers are cleared so nothing calls back into the departing owner.
  OnBasketClose = nullptr;
  OnBasketSend = nullptr;
  Release();
}

void TBasketCustomView::closeEvent(QCloseEvent* event) {
  event->accept();
  if (!released_) {
    // Only the first close reaches OnBasketClose.
    released_ = true;
    // The handler usually releases the window itself (CloseBasket).
    const CloseHandler handler = OnBasketClose;
    if (handler) handler(*this);
  }
  if (slide_) slide_->stop();
  emit closed();
  deleteLater();
}

// --- placing, sliding, moving, sizing -----------------------------------------

void TBasketCustomView::PlaceNear(const QPoint& corner) {
  // The target is offset by the slide distance and fitted onto the monitor nearest its centre.
  LayoutRect rect{corner.x() + kSlideDistance, corner.y() + kSlideDistance, width(), height()};
  const std::vector<Monitor> monitors = CurrentMonitors();
  if (!monitors.empty()) {
    const int target =
        NearestMonitor(rect.left + rect.width / 2, rect.top + rect.height / 2, monitors);
    rect = FitRect(rect, monitors, target, false);
  }
  slide_target_ = QPoint(rect.left, rect.top);
  // The window starts kSlideDistance up and left of the fitted target, so the slide ends exactly
  // there.
  move(slide_target_ - QPoint(kSlideDistance, kSlideDistance));
  placed_ = true;
}

void TBasketCustomView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The basket is made transient for the owner's top-level window once both have native handles.
  if (owner_ != nullptr && windowHandle() != nullptr &&
      owner_->window()->windowHandle() != nullptr) {
    windowHandle()->setTransientParent(owner_->window()->windowHandle());
  }
  FitColumn();
  // Only the first show slides; later shows just refit the column.
  if (slid_) return;
  slid_ = true;
  // Without PlaceNear, the window slides 20 pixels right and down from where it was shown.
  if (!placed_) slide_target_ = pos() + QPoint(kSlideDistance, kSlideDistance);
  slide_ = new QPropertyAnimation(this, "pos", this);
  slide_->setDuration(kSlideMs);
  slide_->setStartValue(pos());
  slide_->setEndValue(slide_target_);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  slide_->start(QAbstractAnimation::DeleteWhenStopped);
}

void TBasketCustomView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QPen(kBorderGrey, kBorder));
  painter.setBrush(Qt::NoBrush);
  // A 2-pixel pen centred on a rectangle inset by 1 keeps the whole stroke inside the widget.
  painter.drawRect(
      QRectF(rect()).adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0));
}

// Only the frame reaches the window itself: it sizes the window.
void TBasketCustomView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || windowHandle() == nullptr) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  // Presses within 6 pixels of an edge resize the window, and corners combine two edges: (3, 3)
  // gives Left | Top.
  const int grip = kBorder * 3;
  Qt::Edges edges;
  if (at.x() < grip) edges |= Qt::LeftEdge;
  if (at.x() >= width() - grip) edges |= Qt::RightEdge;
  if (at.y() < grip) edges |= Qt::TopEdge;
  if (at.y() >= height() - grip) edges |= Qt::BottomEdge;
  if (edges != Qt::Edges()) windowHandle()->startSystemResize(edges);
}

bool TBasketCustomView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_) {
    if (event->type() == QEvent::Resize) {
      FitColumn();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
      // The Delete key is consumed so the grid does not also handle it.
      DeleteCurrentRow();
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == panel2_ || watched == hlc_) {
    // The cast is read only under mouse event types.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) break;
        // Stopping the slide keeps the animation from fighting the drag.
        if (slide_) slide_->stop();
        dragging_ = true;
        // The press point's offset from the window corner is kept, so the window moves with the
        // cursor.
        drag_offset_ = mouse->globalPosition().toPoint() - pos();
        return true;
      case QEvent::MouseMove:
        if (!dragging_) break;
        move(mouse->globalPosition().toPoint() - drag_offset_);
        return true;
      case QEvent::MouseButtonRelease:
        if (!dragging_ || mouse->button() != Qt::LeftButton) break;
        dragging_ = false;
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace av::ui
