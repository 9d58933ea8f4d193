/*
 * Builds the field assignment window: a list of CSV columns and a grid of role lists. Each list is
 * an AssignmentList that drags its entries as an id and a row, and reports drops and Delete
 * presses by signal. The window keeps a FieldAssignment model. Every drop or delete is applied to
 * the model by DropEntry or RemoveRoleEntry, and then ShowLists refills all lists, so the widgets
 * only mirror the model. ShowFieldAssignment reads the columns and the stored setup, runs the
 * window and writes back what it holds, with the factor text and the word box read at the end by
 * Assignment.
 */
#include "ui/sources/field_assignment_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "common/mini_html.h"
#include "ui/markup/mini_html_label.h"
#include "ui/markup/mini_html_painter.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

// Left and top inset of entry text in pixels, used by both paint and sizeHint.
constexpr int kTextInset = 5;
// Lower bound on an entry's height in pixels.
constexpr int kMinimumEntryHeight = 20;

QString DragMime() {
  // Built from the view's data and size, so kFieldDragMime need not be NUL-terminated.
  return QString::fromLatin1(kFieldDragMime.data(), static_cast<qsizetype>(kFieldDragMime.size()));
}

// A design caption: "&&" shows one ampersand.
QString Caption(std::string_view text) {
  // For example, "Drag && Drop" is shown as "Drag & Drop".
  return FromAnsi(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Entries as mini-HTML, even ones on the tooltip colour, black text (white
// when selected).
class EntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = option.palette.color(QPalette::Base);
    if (selected) {
      background = option.palette.color(QPalette::Highlight);
    } else if (index.row() % 2 == 0) {
      background = option.palette.color(QPalette::ToolTipBase);
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setFont(option.font);
    MiniHtmlOptions html;
    html.text_color = selected ? QColor(Qt::white) : QColor(Qt::black);
    // The text is trimmed before drawing and inset from both the left and the top.
    DrawMiniHtml(*painter, index.data(Qt::DisplayRole).toString().trimmed(),
                 option.rect.adjusted(kTextInset, kTextInset, 0, 0), html);
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize text =
        MeasureMiniHtml(option.font, index.data(Qt::DisplayRole).toString().trimmed(),
                        std::max(1, option.rect.width() - kTextInset))
            .size;
    // The height is twice the text height, and at least 20. For example, 12-pixel text gives 24,
    // and 8-pixel text gives 20.
    return QSize(text.width() + kTextInset, std::max(kMinimumEntryHeight, 2 * text.height()));
  }
};

// A role's label as markup: its "<>" is text, not a tag.
QString LabelMarkup(std::string_view label) {
  // Only "<>" is escaped, so it is drawn literally; any other markup in a label stays active.
  return FromAnsi(label).replace(QStringLiteral("<>"), QStringLiteral("&lt;&gt;"));
}

}  // namespace

AssignmentList::AssignmentList(const QString& id, QWidget* parent) : QListWidget(parent), id_(id) {
  // The column list is named "LB", and role lists are named "Role" plus their number, for example
  // "Role4".
  setObjectName(id == QStringLiteral("LB") ? QStringLiteral("LB") : QStringLiteral("Role") + id);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Drops arrive at the viewport.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setItemDelegate(new EntryDelegate(this));
}

void AssignmentList::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  // Recorded after the base handler. press_row_ is -1 unless a left press hit an entry, and only
  // that allows a drag to start.
  press_point_ = event->position().toPoint();
  const QModelIndex index = indexAt(press_point_);
  press_row_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
}

void AssignmentList::mouseMoveEvent(QMouseEvent* event) {
  // A drag starts only from a recorded left-press row, once the pointer has moved the start
  // distance; otherwise the list behaves normally.
  if (press_row_ < 0 || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - press_point_).manhattanLength() <
          QApplication::startDragDistance()) {
    QListWidget::mouseMoveEvent(event);
    return;
  }
  const int row = press_row_;
  // Cleared so that one press starts at most one drag.
  press_row_ = -1;
  auto* mime = new QMimeData();
  // The payload is the list id, a newline and the row, in Latin-1; for example "LB\n3" or "2\n0".
  // dropEvent splits it again.
  mime->setData(DragMime(), (id_ + QLatin1Char('\n') + QString::number(row)).toLatin1());
  // The drag image: the entry's text without tags.
  const QString text =
      FromAnsi(MiniHtmlPlainText(ToAnsi(item(row)->text().trimmed()))).simplified();
  const QFontMetrics metrics(font());
  QPixmap image(std::max(1, metrics.horizontalAdvance(text) + 8), metrics.height() + 4);
  image.fill(palette().color(QPalette::ToolTipBase));
  {
    QPainter painter(&image);
    painter.setFont(font());
    painter.drawText(image.rect(), Qt::AlignCenter, text);
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->setPixmap(image);
  // exec blocks until the drop ends. The list that receives the drop reports it, and this list
  // does nothing further.
  drag->exec(Qt::MoveAction);
}

void AssignmentList::dragEnterEvent(QDragEnterEvent* event) {
  // Only this window's own drag format is accepted, both on entering and while moving.
  if (event->mimeData()->hasFormat(DragMime())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void AssignmentList::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(DragMime())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void AssignmentList::dropEvent(QDropEvent* event) {
  const QStringList parts =
      QString::fromLatin1(event->mimeData()->data(DragMime())).split(QLatin1Char('\n'));
  bool number = false;
  // A payload that is not exactly two parts with a numeric row is refused. The source id is
  // checked later by ListOf.
  const int index = parts.size() == 2 ? parts[1].toInt(&number) : -1;
  if (!number) {
    event->ignore();
    return;
  }
  // The target row is the entry under the pointer, or -1 for empty space below the entries.
  const QModelIndex under = indexAt(event->position().toPoint());
  event->acceptProposedAction();
  emit EntryDropped(parts[0], index, id_, under.isValid() ? under.row() : -1);
}

void AssignmentList::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
    // Passes -1 when no entry is selected.
    emit DeletePressed(currentItem() && currentItem()->isSelected() ? currentRow() : -1);
    return;
  }
  QListWidget::keyPressEvent(event);
}

TVisualDeliverySetup::TVisualDeliverySetup(QWidget* parent, const std::vector<std::string>& columns,
                                           const TCSVSetup& setup)
    : QDialog(parent),
      assignment_(FillAssignment(columns, setup)),
      column_list_(new AssignmentList(QStringLiteral("LB"), this)),
      factor_edit_(new QLineEdit(this)),
      word_box_(new QCheckBox(QStringLiteral("Bestes Wort nehmen"), this)),
      next_button_(new QPushButton(QStringLiteral("Weiter"), this)) {
  setWindowTitle(QStringLiteral("Einstellen"));
  setObjectName(QStringLiteral("TVisualDeliverySetup"));
  resize(760, 620);

  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(Caption("Felder einfach per Drag && Drop zuweisen oder entfernen"), this);
  hint->setObjectName(QStringLiteral("Hint"));
  layout->addWidget(hint);

  auto* body = new QHBoxLayout();
  body->addWidget(column_list_, 1);
  auto* roles = new QGridLayout();
  for (int role = 0; role < kRoleCount; ++role) {
    auto* list = new AssignmentList(QString::number(role), this);
    role_lists_[static_cast<std::size_t>(role)] = list;
    auto* label =
        new MiniHtmlLabel(LabelMarkup(kRoles[static_cast<std::size_t>(role)].label), this);
    label->setObjectName(QStringLiteral("RoleLabel") + QString::number(role));
    // Three roles fill each row, and each role takes two grid rows, label above list. For example,
    // role 4 has its label at (2, 1) and its list at (3, 1).
    const int row = (role / 3) * 2;
    const int column = role % 3;
    roles->addWidget(label, row, column);
    if (role == kCategoryRole) {
      // The word rule belongs to the category: its box sits under that list.
      auto* cell = new QVBoxLayout();
      cell->addWidget(list, 1);
      cell->addWidget(word_box_);
      roles->addLayout(cell, row + 1, column);
    } else {
      roles->addWidget(list, row + 1, column);
    }
    connect(list, &AssignmentList::EntryDropped, this,
            [this](const QString& source, int index, const QString& target, int target_row) {
              Drop(ToAnsi(source), index, ToAnsi(target), target_row);
            });
    // role is captured by value, so each list deletes from its own role.
    connect(list, &AssignmentList::DeletePressed, this, [this, role](int row_index) {
      if (RemoveRoleEntry(assignment_, role, row_index)) ShowLists();
    });
  }
  // The column list connects only EntryDropped; its DeletePressed is not connected, so Delete
  // there has no effect.
  connect(column_list_, &AssignmentList::EntryDropped, this,
          [this](const QString& source, int index, const QString& target, int target_row) {
            Drop(ToAnsi(source), index, ToAnsi(target), target_row);
          });
  for (int column = 0; column < 3; ++column) roles->setColumnStretch(column, 1);
  // The role grid gets three shares of the width to the column list's one.
  body->addLayout(roles, 3);
  layout->addLayout(body, 1);

  auto* bottom = new QHBoxLayout();
  bottom->addWidget(new QLabel(QStringLiteral("Preisfaktor"), this));
  factor_edit_->setObjectName(QStringLiteral("EditFac"));
  bottom->addWidget(factor_edit_);
  bottom->addStretch(1);
  bottom->addWidget(next_button_);
  layout->addLayout(bottom);

  // The factor text and the word choice live only in their widgets while the window is open;
  // Assignment reads them back.
  factor_edit_->setText(FromAnsi(assignment_.factor_text));
  word_box_->setObjectName(QStringLiteral("sCheckBox1"));
  word_box_->setChecked(assignment_.first_word);
  next_button_->setDefault(true);
  connect(next_button_, &QPushButton::clicked, this, &QDialog::accept);
  ShowLists();
}

FieldAssignment TVisualDeliverySetup::Assignment() const {
  // A copy of the model, with the factor text and the word choice taken from the widgets at call
  // time.
  FieldAssignment assignment = assignment_;
  assignment.factor_text = ToAnsi(factor_edit_->text());
  assignment.first_word = word_box_->isChecked();
  return assignment;
}

AssignmentList* TVisualDeliverySetup::ListOf(std::string_view id) const {
  if (id == kColumnListId) return column_list_;
  // Role ids are the single digits from '0' to kRoleCount - 1; any other id yields null, and Drop
  // then refuses the drop.
  if (id.size() == 1 && id[0] >= '0' && id[0] < '0' + kRoleCount) return RoleList(id[0] - '0');
  return nullptr;
}

bool TVisualDeliverySetup::Drop(std::string_view source, int index, std::string_view target,
                                int target_row) {
  const AssignmentList* source_list = ListOf(source);
  if (source_list == nullptr || ListOf(target) == nullptr) return false;
  const QListWidgetItem* current = source_list->currentItem();
  // The source list's selected row, or -1, is passed to DropEntry along with the dragged row.
  const int selected = current && current->isSelected() ? source_list->currentRow() : -1;
  if (!DropEntry(assignment_, source, index, selected, target, target_row)) return false;
  // The lists are refilled only when DropEntry changed the model.
  ShowLists();
  // A moved entry stays selected at its new place.
  if (source == target && target_row >= 0) ListOf(target)->setCurrentRow(target_row);
  return true;
}

void TVisualDeliverySetup::ShowLists() {
  auto fill = [](AssignmentList* list, const std::vector<std::string>& names) {
    // Each list keeps its current row across the refill if that row still exists. For example, row
    // 5 is dropped when a 6-row list shrinks to 5.
    const int row = list->currentRow();
    list->clear();
    for (const std::string& name : names) list->addItem(FromAnsi(name));
    if (row >= 0 && row < list->count()) list->setCurrentRow(row);
  };
  fill(column_list_, assignment_.columns);
  for (int role = 0; role < kRoleCount; ++role) {
    fill(RoleList(role), assignment_.roles[static_cast<std::size_t>(role)]);
  }
}

void ShowFieldAssignment(QWidget* parent, const std::string& source_folder,
                         const std::string& csv_file, const std::string& chosen_file) {
  const std::vector<std::string> columns = ReadColumnNames(csv_file);
  const TCSVSetup setup = ReadSetup(source_folder);
  TVisualDeliverySetup window(parent, columns, setup);
  // No cancel: closing the window in any way takes its contents.
  window.exec();
  // TakeAssignment combines the window's assignment with the setup read above and the chosen file,
  // and the result is written to the source folder.
  WriteSetup(source_folder, TakeAssignment(window.Assignment(), setup, chosen_file));
}

}  // namespace av::ui
