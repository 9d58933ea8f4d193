/*
 * Implements the search box as a QLineEdit with a separate frameless list window below it. Typed
 * text passes through keyPressEvent and TextChanged, which record typed_ and Rebuild the proposals
 * from the history store. navigating_ and user_typed_ tell user edits apart from text set by
 * moving through the list or taking a proposal. PlaceDropDown keeps the list sized and placed
 * under the box. The list closes on Escape, on empty text, on a click and when focus leaves for
 * anything but the list. The history's view-reset handler clears the text, the proposals and the
 * list together.
 */
#include "ui/search/suggest_combo_box.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "search/proposals.h"
#include "search/suggest_box_rules.h"
#include "ui/markup/mini_html_menu.h"
#include "ui/markup/mini_html_painter.h"
#include "ui/text_convert.h"

namespace av::ui {

namespace {

// Caps, in pixels, the width a long proposal can demand. The box's own width still wins when it is
// wider, in both Rebuild and PlaceDropDown.
constexpr int kMaxDropDownWidth = 800;
// Base colour of the disabled box, applied by ApplyBackground.
const QColor kDisabledBackground(0xE9, 0xE7, 0xE2);
const QColor kGrey(0x80, 0x80, 0x80);

// Takes the font by value, so the caller's font is not changed.
QFont BoldOf(QFont font) {
  font.setBold(true);
  return font;
}

// A proposal: a grey line on the left edge, then the entry as mini-HTML
// with the part after the typed text in bold.
class ProposalDelegate : public QStyledItemDelegate {
 public:
  // typed refers to the box's typed_ member, so painting always marks proposals against the
  // current typed text. height is called on each sizeHint, so rows follow font changes.
  ProposalDelegate(const std::string& typed, std::function<int()> height, QObject* parent)
      : QStyledItemDelegate(parent), typed_(typed), height_(std::move(height)) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Every row reports the same height. This matches setUniformItemSizes on the list and
    // PlaceDropDown's row count times ItemHeight.
    return {option.rect.width(), height_()};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->fillRect(option.rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setPen(kGrey);
    painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
    MiniHtmlOptions html;
    html.palette = palette;
    html.text_color = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->setFont(option.font);
    const QString markup =
        FromAnsi(ProposalMarkup(ToAnsi(index.data(Qt::DisplayRole).toString()), typed_));
    // The markup is measured 4 pixels narrower than the row to allow for the left inset, then
    // centred vertically. Text taller than the row starts at the top because the offset is clamped
    // at 0.
    const QSize size = MeasureMiniHtml(option.font, markup, option.rect.width() - 4, html).size;
    QRect rect = option.rect.adjusted(4, 0, 0, 0);
    rect.setTop(rect.top() + std::max(0, (rect.height() - size.height()) / 2));
    DrawMiniHtml(*painter, markup, rect, html);
    painter->restore();
  }

 private:
  // A reference into the box. The delegate is parented to the list, which the box deletes in its
  // destructor.
  const std::string& typed_;
  std::function<int()> height_;
};

// The drop-down: a list in a window of its own that never takes the focus,
// so that typing goes on in the box.
class DropDownList : public QListView {
 public:
  DropDownList() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // With no focus and no activation on show, key presses stay with the box, which turns
    // navigation keys into MoveHighlight calls.
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
};

}  // namespace

TSuggestComboBox::TSuggestComboBox(QWidget* parent, SearchHistoryGroup& group)
    : QLineEdit(parent), history_(group) {
  // Saved before any disabled colour is applied, so ApplyBackground can restore it.
  normal_colour_ = palette().color(QPalette::Base);
  // The history calls ResetView when its view must be reset. The destructor clears this handler so
  // it is never called on a destroyed box.
  history_.SetViewResetHandler([this] { ResetView(); });
  model_ = new QStringListModel(this);
  // The list has no parent, which makes it a top-level tool window. The box deletes it explicitly
  // in its destructor.
  list_ = new DropDownList();
  list_->setModel(model_);
  list_->setItemDelegate(new ProposalDelegate(
      typed_, [this] { return ItemHeight(); }, list_));
  list_->setFont(font());
  // any is read before TakeProposal; enterPressed is emitted only when the list had rows.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    const bool any = model_->rowCount() > 0;
    TakeProposal(index.row());
    CloseDropDown(false);
    if (any) emit enterPressed();
  });
  QAction* button =
      addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  button->setObjectName(QStringLiteral("DropDownButton"));
  connect(button, &QAction::triggered, this, [this] {
    if (DropDownVisible()) {
      CloseDropDown(false);
    } else {
      ShowDropDown();
    }
  });
  connect(this, &QLineEdit::textChanged, this, &TSuggestComboBox::TextChanged);
  setDragEnabled(true);
}

TSuggestComboBox::~TSuggestComboBox() {
  history_.SetViewResetHandler({});
  delete list_;
}

void TSuggestComboBox::SetPrompt(const QString& prompt) {
  if (prompt == prompt_) return;
  prompt_ = prompt;
  update();
}

bool TSuggestComboBox::DropDownVisible() const {
  return list_->isVisible();
}

int TSuggestComboBox::ItemHeight() const {
  // Row height is 1.3 times the bold bounding height of "Wg", which covers ascenders and
  // descenders. For example, a 15-pixel bounding box gives int(19.5) = 19.
  return static_cast<int>(
      1.3 * QFontMetrics(BoldOf(list_->font())).boundingRect(QStringLiteral("Wg")).height());
}

QStringList TSuggestComboBox::Proposals() const {
  return model_->stringList();
}

int TSuggestComboBox::DropDownRowCount() const {
  // The visible height in rows is derived by DropDownRows from the number of proposals.
  return static_cast<int>(DropDownRows(static_cast<std::size_t>(model_->rowCount())));
}

void TSuggestComboBox::ShowDropDown() {
  // The history is loaded the first time the list opens.
  if (!history_.Loaded()) history_.LoadHistory();
  if (!DropDownVisible()) {
    list_->show();
  }
  // On unchanged text with an empty list the last proposals come back.
  if (model_->rowCount() == 0 && !last_proposals_.isEmpty() && ToAnsi(text()) == typed_) {
    model_->setStringList(last_proposals_);
  } else {
    Rebuild();
  }
  // Rebuild places the list itself, so this call matters mainly for the restored-proposals path.
  PlaceDropDown();
}

void TSuggestComboBox::CloseDropDown(bool take_proposal) {
  // A proposal is taken only when a row is highlighted; otherwise the box text stays as it is.
  if (take_proposal && list_->currentIndex().isValid()) TakeProposal(list_->currentIndex().row());
  list_->hide();
}

void TSuggestComboBox::ResetView() {
  const bool was = navigating_;
  // clear emits textChanged. navigating_ keeps TextChanged from rebuilding or touching typed_, and
  // restoring the old value keeps a reset during navigation from ending it early.
  navigating_ = true;
  clear();
  navigating_ = was;
  typed_.clear();
  last_proposals_.clear();
  model_->setStringList({});
  list_->hide();
}

void TSuggestComboBox::Rebuild() {
  // Proposals come from the history store for the current text. The width starts at the box width
  // and grows to the widest bold entry plus 20, capped at kMaxDropDownWidth. For example, a
  // 300-pixel box and a 350-pixel entry give 370; a 900-pixel entry gives 800.
  const std::vector<std::string> words = ProposeWords(history_.Store(), ToAnsi(text()));
  QStringList entries;
  entries.reserve(static_cast<qsizetype>(words.size()));
  int width = this->width();
  const QFontMetrics bold(BoldOf(list_->font()));
  for (const std::string& word : words) {
    entries.push_back(FromAnsi(word));
    width =
        std::max(width, std::min(bold.horizontalAdvance(entries.back()) + 20, kMaxDropDownWidth));
  }
  drop_width_ = width;
  model_->setStringList(entries);
  // Kept for ShowDropDown's restore path.
  last_proposals_ = entries;
  PlaceDropDown();
}

void TSuggestComboBox::PlaceDropDown() {
  if (!DropDownVisible()) return;
  const int frame = list_->frameWidth() * 2;
  // The height is the row count times ItemHeight plus the frame on both sides. The list sits just
  // under the box, in screen coordinates.
  const int height = DropDownRowCount() * ItemHeight() + frame;
  list_->setFixedSize(std::max(drop_width_, width()), height);
  list_->move(mapToGlobal(QPoint(0, this->height())));
}

void TSuggestComboBox::TextChanged(const QString& text) {
  // Changes made by navigating or by taking a proposal leave typed_ and the list alone.
  if (navigating_) return;
  // typed_ follows only text the user typed or erased (user_typed_ is set in keyPressEvent) and
  // empty text. Any other change keeps the earlier typed_, while an open list is still rebuilt for
  // the new text.
  if (user_typed_ || text.isEmpty()) typed_ = ToAnsi(text);
  user_typed_ = false;
  if (text.isEmpty()) {
    CloseDropDown(false);
  } else if (DropDownVisible()) {
    Rebuild();
  }
}

void TSuggestComboBox::TakeProposal(int row) {
  const QModelIndex index = model_->index(row);
  if (!index.isValid()) return;
  const QString proposal = index.data(Qt::DisplayRole).toString();
  navigating_ = true;
  // setText runs only when the text differs, so an unchanged proposal emits no textChanged.
  if (proposal != text()) setText(proposal);
  deselect();
  navigating_ = false;
}

void TSuggestComboBox::MoveHighlight(int delta) {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  const QModelIndex current = list_->currentIndex();
  // Without a current row any step starts at row 0. Otherwise the row is clamped; for example,
  // PageDown by 9 from row 5 of 8 rows gives row 7.
  const int row = current.isValid() ? std::clamp(current.row() + delta, 0, rows - 1) : 0;
  list_->setCurrentIndex(model_->index(row));
  list_->scrollTo(model_->index(row));
  // Each step writes the highlighted proposal into the box.
  TakeProposal(row);
}

void TSuggestComboBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool open = DropDownVisible();
  if (open) {
    // A page is one row less than the visible rows, and at least 1.
    const int page = std::max(1, DropDownRowCount() - 1);
    switch (key) {
      case Qt::Key_Up:
        return MoveHighlight(-1);
      case Qt::Key_Down:
        return MoveHighlight(1);
      case Qt::Key_PageUp:
        return MoveHighlight(-page);
      case Qt::Key_PageDown:
        return MoveHighlight(page);
      case Qt::Key_Escape:
        CloseDropDown(false);
        return;
      default:
        break;
    }
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Taken into the box first; the search goes with what the box holds
    // then. The box's own Enter handling is not wanted.
    if (open) CloseDropDown(true);
    emit enterPressed();
    return;
  }
  // Reached only with the list closed, because an open list's Up and Down return above.
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    emit stepRequested(key == Qt::Key_Up ? -1 : 1);
    return;
  }
  // Pasting goes through PasteText so the result becomes one line.
  if (event->matches(QKeySequence::Paste)) return PasteText();

  const QString typed = event->text();
  // Only a single character from 32 to 122, without Control or Alt, counts as typing. Characters
  // above 'z', such as umlauts, neither open the list nor update typed_ by themselves.
  const bool character = typed.size() == 1 && typed.at(0).unicode() >= 32 &&
                         typed.at(0).unicode() <= 122 &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  // Erasing counts only when there was text to erase.
  const bool erase = (key == Qt::Key_Backspace || key == Qt::Key_Delete) && !text().isEmpty();
  // user_typed_ is set only around the base handler, whose textChanged reaches TextChanged
  // synchronously.
  user_typed_ = character || erase;
  QLineEdit::keyPressEvent(event);
  user_typed_ = false;
  // The list opens on typing only when it is closed and the text is not empty; an open list has
  // already been rebuilt by TextChanged.
  if ((character || erase) && !open && !text().isEmpty()) ShowDropDown();
}

void TSuggestComboBox::PasteText() {
  const QString clip = QApplication::clipboard()->text();
  navigating_ = true;
  // insert replaces any selection. The whole result is then made one line by NormalizePastedText,
  // and typed_ is set to it because no key press recorded it.
  insert(clip);
  const QString one_line = FromAnsi(NormalizePastedText(ToAnsi(text())));
  if (one_line != text()) setText(one_line);
  navigating_ = false;
  typed_ = ToAnsi(text());
  if (text().isEmpty()) return CloseDropDown(false);
  ShowDropDown();
}

void TSuggestComboBox::PasteAndSearch() {
  // Selecting everything first makes the paste replace the whole text.
  selectAll();
  PasteText();
  // Closes the list that PasteText opened, then asks the window to search.
  CloseDropDown(false);
  emit enterPressed();
}

void TSuggestComboBox::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // Coming back from another window or from a menu is not entering the box.
  const Qt::FocusReason reason = event->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  // Entered by key (F3) the whole text is taken, ready to be typed over; a
  // click selects it in mousePressEvent.
  if (reason != Qt::MouseFocusReason) selectAll();
  emit focusEntered();
}

void TSuggestComboBox::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Some window systems activate the drop-down when it shows: the focus
  // comes back to the box then. Anything else closes it.
  QTimer::singleShot(0, this, [this] {
    if (hasFocus() || !DropDownVisible()) return;
    if (QApplication::activeWindow() == list_) {
      window()->activateWindow();
      setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
    CloseDropDown(false);
  });
}

void TSuggestComboBox::mousePressEvent(QMouseEvent* event) {
  const bool had_focus = hasFocus();
  QLineEdit::mousePressEvent(event);
  // A click into the box from elsewhere takes the whole text, ready to be
  // typed over.
  if (!had_focus) selectAll();
}

void TSuggestComboBox::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  // The prompt is drawn only on an empty, unfocused box that has a prompt.
  if (!text().isEmpty() || hasFocus() || prompt_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The empty search: a magnifier, greyed when the box is disabled.
  const int icon = 14;
  const QRect area = rect().adjusted(4, 0, 0, 0);
  // The 14-pixel square sits 3 pixels above the vertical centre.
  const QRect glass(area.left(), (height() - icon) / 2 - 3, icon, icon);
  QColor ink = isEnabled() ? QColor(0x40, 0x60, 0x90) : kGrey.lighter(130);
  painter.setPen(QPen(ink, 2));
  // The lens is 8 by 8 pixels (1 in at the top left, 5 short at the bottom right). The handle runs
  // from 2 pixels past the centre to 1 pixel inside the corner.
  painter.drawEllipse(glass.adjusted(1, 1, -5, -5));
  painter.drawLine(glass.center() + QPoint(2, 2), glass.bottomRight() - QPoint(1, 1));

  QFont font(QStringLiteral("Tahoma"));
  // Uses the point size, or converts it from pixels for a pixel-sized font. For example, 16 px at
  // 96 dpi is 12 pt, which gives floor(9.6) = 9; the result is never under 8.
  const qreal size = this->font().pointSizeF() > 0
                         ? this->font().pointSizeF()
                         : this->font().pixelSize() * 72.0 / logicalDpiY();
  font.setPointSizeF(std::max<qreal>(8, std::floor(0.8 * size)));
  painter.setFont(font);
  painter.setPen(kGrey);
  const int left = glass.left() + icon + 10;
  // 24 pixels are kept free at the right edge, and the prompt is elided to fit what remains.
  QRect prompt_rect(left, 0, width() - left - 24, height());
  const QString shown = QFontMetrics(font).elidedText(prompt_, Qt::ElideRight, prompt_rect.width());
  painter.drawText(prompt_rect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void TSuggestComboBox::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // popup does not block, so the menu deletes itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QFont small = menu->font();
  small.setPointSize(9);
  menu->setFont(small);
  // The toolkit's paste goes through ours, which makes the text one line.
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste")) {
      // Found by the standard action's object name; disconnect removes the toolkit's own handler
      // before ours is attached.
      action->disconnect();
      connect(action, &QAction::triggered, this, &TSuggestComboBox::PasteText);
    }
  }
  const QString clip = QApplication::clipboard()->text();
  // Paste and search is offered only for non-empty clipboard text in an enabled box.
  if (!clip.isEmpty() && isEnabled()) {
    menu->addSeparator();
    QAction* search = AddMiniHtmlAction(*menu, FromAnsi(PasteAndSearchCaption(ToAnsi(clip))));
    search->setObjectName(QStringLiteral("PasteAndSearch"));
    connect(search, &QAction::triggered, this, &TSuggestComboBox::PasteAndSearch);
  }
  menu->popup(event->globalPos());
}

void TSuggestComboBox::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) ApplyBackground();
  // Keeps the list's font, and with it ItemHeight and the proposal widths, in step with the box.
  if (event->type() == QEvent::FontChange) list_->setFont(font());
}

void TSuggestComboBox::ApplyBackground() {
  QPalette colours = palette();
  const QColor background = isEnabled() ? normal_colour_ : kDisabledBackground;
  // All three colour groups get the same Base, so a change of focus or activation does not change
  // the background.
  colours.setColor(QPalette::Active, QPalette::Base, background);
  colours.setColor(QPalette::Inactive, QPalette::Base, background);
  colours.setColor(QPalette::Disabled, QPalette::Base, background);
  setPalette(colours);
}

void TSuggestComboBox::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  // Moving or resizing the box re-places the list; PlaceDropDown returns at once while the list is
  // hidden.
  PlaceDropDown();
}

void TSuggestComboBox::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceDropDown();
}

}  // namespace av::ui
