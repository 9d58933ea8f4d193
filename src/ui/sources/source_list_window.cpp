/*
 * Runs the source list window. Each list item keeps its raw list text in a user role and shows the
 * mini-HTML derived from it. Every import takes one queued path: the file dialog, a drop and a
 * paste all end in DeliverFiles, which sets busy_ and posts an ImportOrder. RunImportOrder then
 * converts the file, opens the field assignment window and starts the request's import job, whose
 * callback reaches ImportDone. The busy_, waiting_ and import_running_ flags keep out a second
 * order, pair each wait cursor with one restore, and block closing while the job runs.
 */
#include "ui/sources/source_list_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "common/code_page.h"
#include "common/file_naming.h"
#include "common/file_routines.h"
#include "common/paths.h"
#include "common/settings.h"
#include "jobs/custom_data_obj.h"
#include "platform/desktop_link.h"
#include "platform/file_browser.h"
#include "sources/convert/convert_to_csv.h"
#include "sources/csv_import.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "ui/clipboard_mime.h"
#include "ui/layout/window_layout.h"
#include "ui/markup/mini_html_label.h"
#include "ui/markup/mini_html_menu.h"
#include "ui/markup/mini_html_painter.h"
#include "ui/message_box.h"
#include "ui/open_save_dialog.h"
#include "ui/sources/field_assignment_window.h"
#include "ui/sources/file_name_edit.h"
#include "ui/text_convert.h"

namespace av::ui {
namespace {

// Each item keeps its raw list text under this role, while the display role holds only the
// converted mini-HTML.
constexpr int kItemRole = Qt::UserRole;
constexpr int kItemInset = 5;

// Answers the raw text stored by SetItemText, or an empty string for a null item.
std::string ItemText(const QListWidgetItem* item) {
  if (item == nullptr) return {};
  return item->data(kItemRole).toByteArray().toStdString();
}

// Both roles come from the same string: the raw text is stored and the Html part that ReadListItem
// derives from it is shown.
void SetItemText(QListWidgetItem* item, const std::string& text) {
  item->setData(kItemRole, QByteArray::fromStdString(text));
  item->setText(FromAnsi(ReadListItem(text).Html));
}

// The list's items: their mini-HTML 1.5 times as high as it lays out in 80 %
// of the list's width, drawn 5 pixels in from both sides.
class SourceItemDelegate : public QStyledItemDelegate {
 public:
  explicit SourceItemDelegate(QListWidget* list) : QStyledItemDelegate(list), list_(list) {}

  // The width is 80 % of the viewport, so 400 pixels give 320, and it is measured as at least 1
  // pixel. The height is the measured text height times 1.5, rounded, so 20 pixels become 30.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int width = static_cast<int>(std::lround(list_->viewport()->width() * 0.8));
    const QSize text =
        MeasureMiniHtml(option.font, index.data(Qt::DisplayRole).toString(), std::max(1, width))
            .size;
    return QSize(width, static_cast<int>(std::lround(text.height() * 1.5)));
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    // The painter state is saved and restored, so the font set here does not carry over to the
    // view's other items.
    painter->save();
    painter->fillRect(option.rect,
                      option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    painter->setFont(option.font);
    // The text is laid out in the rect narrowed by kItemInset on each side. It is shifted down by
    // half the spare height to centre it, and a text taller than the rect gets no negative offset.
    const QRect rect = option.rect.adjusted(kItemInset, 0, -kItemInset, 0);
    const QString html = index.data(Qt::DisplayRole).toString();
    const int height = MeasureMiniHtml(option.font, html, std::max(1, rect.width())).size.height();
    MiniHtmlOptions options;
    // Selected items draw their text in the palette's highlighted text colour; the others keep the
    // default of MiniHtmlOptions.
    if (selected) options.text_color = option.palette.color(QPalette::HighlightedText);
    DrawMiniHtml(*painter, html, rect.adjusted(0, std::max(0, (rect.height() - height) / 2), 0, 0),
                 options);
    painter->restore();
  }

 private:
  QListWidget* list_;
};

// The dialog's filters in the toolkit's form: "description (patterns)".
QStringList DialogFilters() {
  QStringList filters;
  // Each description with its patterns becomes one entry, with the patterns joined by spaces
  // inside the parentheses.
  for (const auto& [description, patterns] : SplitFileFilter(kSourceFileFilter)) {
    QStringList masks;
    for (const std::string& pattern : patterns) masks << FromAnsi(pattern);
    filters << FromAnsi(description) + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters;
}

}  // namespace

// The name is read after exec returns, so it holds the selection as it stood at close, whatever
// the result.
int ShowSourceList(QWidget* parent, TCSVRequest& request, std::string& name) {
  TDeliveryEdit window(parent, request);
  const int result = window.exec();
  name = window.SelectedName();
  return result;
}

TDeliveryEdit::TDeliveryEdit(QWidget* parent, TCSVRequest& request)
    : QDialog(parent),
      request_(request),
      header_(new MiniHtmlLabel(this)),
      list_(new QListWidget(this)),
      file_button_(new QPushButton(QStringLiteral("Datei \u00F6ffnen oder Drag && Drop"), this)),
      ok_(new QPushButton(QStringLiteral("Fertig!"), this)),
      progress_panel_(new QFrame(this)),
      progress_label_(new MiniHtmlLabel(QStringLiteral("Warten.."), progress_panel_)),
      menu_(new QMenu(this)) {
  setObjectName(QStringLiteral("TDeliveryEdit"));
  setWindowTitle(QStringLiteral("Name"));
  resize(300, 320);
  setMinimumSize(300, 300);
  setMaximumSize(900, 900);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  SetCenteredDesign(this, true);
  // Accepting drops on the dialog lets dropped files reach dragEnterEvent and dropEvent.
  setAcceptDrops(true);

  header_->setObjectName(QStringLiteral("HTMLabel1"));
  header_->setText(
      QStringLiteral("Quelle w\u00E4hlen: <a href=\"A\">Neue Quelle</a> "
                     "<a href=\"O\">Optionen</a>"));
  list_->setObjectName(QStringLiteral("LBList"));
  list_->setItemDelegate(new SourceItemDelegate(list_));
  list_->setUniformItemSizes(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  file_button_->setObjectName(QStringLiteral("FlatButton1"));
  ok_->setObjectName(QStringLiteral("FOK"));
  QFont bold = ok_->font();
  bold.setBold(true);
  ok_->setFont(bold);
  // Neither button becomes the default through focus, so Return alone does not press them.
  ok_->setAutoDefault(false);
  file_button_->setAutoDefault(false);
  progress_panel_->setObjectName(QStringLiteral("FlatPanel1"));
  progress_panel_->setAutoFillBackground(true);
  QPalette orange = progress_panel_->palette();
  orange.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x00));
  progress_panel_->setPalette(orange);
  progress_label_->setObjectName(QStringLiteral("HTMLabel2"));
  auto* panel_layout = new QVBoxLayout(progress_panel_);
  panel_layout->addWidget(progress_label_);
  // The orange panel stays hidden until an import's progress callback shows it.
  progress_panel_->hide();
  menu_->setObjectName(QStringLiteral("oxPopupMenuGrid"));
  UseMiniHtmlCaptions(*menu_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);
  layout->addWidget(progress_panel_);
  layout->addWidget(file_button_);
  layout->addWidget(ok_);

  connect(header_, &MiniHtmlLabel::linkActivated, this, &TDeliveryEdit::AnchorClicked);
  connect(list_, &QListWidget::itemSelectionChanged, this, &TDeliveryEdit::SelectionChanged);
  // A double click goes through the button, so it does nothing while "Fertig!" is disabled.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ok_->click(); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The menu is rebuilt for the current selection each time it opens.
    PrepareMenu();
    menu_->exec(list_->viewport()->mapToGlobal(at));
  });
  connect(file_button_, &QPushButton::clicked, this, &TDeliveryEdit::ChooseFile);
  connect(ok_, &QPushButton::clicked, this, &TDeliveryEdit::Finish);
  auto* paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_V), this);
  paste->setContext(Qt::WindowShortcut);
  connect(paste, &QShortcut::activated, this, &TDeliveryEdit::PasteCsv);
  // Sets the button state before any item exists, so "Fertig!" starts disabled.
  SelectionChanged();
}

TDeliveryEdit::~TDeliveryEdit() {
  // Drops a wait cursor that is still shown and clears the progress callback installed by
  // RunImportOrder.
  EndWait();
  SetProgressCallback({});
}

void TDeliveryEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The saved layout is restored and the list is filled only on the first show, after the base
  // class has shown the window.
  if (shown_) return;
  shown_ = true;
  RestoreLayout(this, std::string(kSourceListWindowKey), 1);
  FillList();
}

void TDeliveryEdit::FillList() {
  list_->clear();
  StringList names;
  int last = 0;
  try {
    // If this throws, the error is shown, last stays 0, and whatever names were collected are
    // still listed.
    last = request_.LoadSourceList(&names);
  } catch (const std::exception& error) {
    ShowMessage(this, FromAnsi(error.what()));
  }
  for (const std::string& name : names) {
    std::string org_file;
    try {
      // Only names that can be folders below the data root: reading a
      // setup creates the folder.
      CheckSourceName(name);
      org_file = ReadSetup(request_.Root() + name + "/").OrgFileName;
    } catch (const std::exception&) {
      // Listed without its file.
    }
    auto* item = new QListWidgetItem(list_);
    SetItemText(item, ListItemText(name, org_file));
  }
  // The stored last index is used only when it names an existing row; otherwise nothing is
  // preselected.
  if (last >= 0 && last < list_->count()) list_->setCurrentRow(last);
  // Makes the delegate's size hints be computed again now that all items exist.
  list_->doItemsLayout();
  SelectionChanged();
}

TLBText TDeliveryEdit::SelectedItem() const {
  const QListWidgetItem* item = list_->currentItem();
  // A current item that is not selected counts as no selection, so callers get an empty TLBText
  // with an empty Name.
  if (item == nullptr || !item->isSelected()) return {};
  return ReadListItem(ItemText(item));
}

void TDeliveryEdit::SelectionChanged() {
  // Caches the selected name; "Fertig!" is enabled exactly when that name is not empty.
  selected_name_ = SelectedItem().Name;
  ok_->setEnabled(!selected_name_.empty());
}

void TDeliveryEdit::Finish() {
  if (selected_name_.empty()) return;
  // Stores the current row as the last source index before closing with kDone, so the next
  // FillList preselects it.
  request_.SetLastSourceIndex(list_->currentRow());
  done(kDone);
}

void TDeliveryEdit::reject() {
  // The import's completion still needs this window.
  if (import_running_) return;
  done(kCancelled);
}

void TDeliveryEdit::done(int result) {
  // Every close, whatever its result, saves the layout under the key that showEvent restores.
  SaveLayout(this, std::string(kSourceListWindowKey));
  QDialog::done(result);
}

void TDeliveryEdit::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Item heights depend on the viewport width, so a resize lays the items out again and repaints
  // them.
  list_->doItemsLayout();
  list_->viewport()->update();
}

void TDeliveryEdit::AnchorClicked(const QString& anchor) {
  // Only "O" opens the options menu at the cursor; every other anchor, "A" included, starts a new
  // source.
  if (anchor == QStringLiteral("O")) {
    PrepareMenu();
    menu_->exec(QCursor::pos());
    return;
  }
  NewSource();
}

void TDeliveryEdit::NewSource() {
  TFileNameEdit dialog(this);
  // Any result other than kDone, such as kCancelled from Escape, adds nothing.
  if (dialog.exec() != TFileNameEdit::kDone) return;
  AddNamedSource(dialog.Edit()->text());
}

std::string TDeliveryEdit::AddNamedSource(const QString& typed) {
  try {
    // The typed text is trimmed, converted and made a safe file name, and UniqueSourceName then
    // derives the candidate; an empty candidate adds nothing. An exception from any of these steps
    // or from AddSource is shown, and the method answers empty.
    const std::string name = MakeSafeFileName(Trim(ToAnsi(typed)), false);
    const std::string candidate = request_.UniqueSourceName(name);
    if (candidate.empty()) return {};
    request_.AddSource(candidate);
    auto* item = new QListWidgetItem(list_);
    // The new item's text is the bare name, with no file yet.
    SetItemText(item, candidate);
    list_->setCurrentItem(item);
    SelectionChanged();
    return candidate;
  } catch (const std::exception& error) {
    ShowMessage(this, FromAnsi(error.what()));
    return {};
  }
}

QString TDeliveryEdit::AskFileName() {
  // The dialog keeps its state and folder under the two keys, offers the source filters and uses
  // "CSV" as its default suffix.
  OpenSaveDialog options;
  options.dialog_key = kSourceDialogKey;
  options.folder_key = kSourceDialogFolderKey;
  options.filters = DialogFilters();
  options.default_suffix = QStringLiteral("CSV");
  return ui::AskFileName(this, options);
}

void TDeliveryEdit::ChooseFile() {
  // A chooser set by SetFileChooser replaces the dialog, and an empty answer delivers nothing.
  const QString file = file_chooser_ ? file_chooser_() : AskFileName();
  if (!file.isEmpty()) DeliverFiles({file});
}

void TDeliveryEdit::DeliverFiles(const QStringList& files) {
  if (busy_ || files.isEmpty()) return;
  const TLBText selected = SelectedItem();
  if (selected.Name.empty()) return;
  // busy_ is set before posting, so further deliveries are ignored until ImportDone or a failure
  // in RunImportOrder clears it. Only the first file goes into the order.
  busy_ = true;
  PostImportOrder({selected.Name, ToAnsi(files.front())});
}

void TDeliveryEdit::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  bool files = false;
  if (mime->hasUrls()) {
    // The drag is accepted when at least one URL is a local file.
    for (const QUrl& url : mime->urls()) files = files || url.isLocalFile();
  }
  if (files) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void TDeliveryEdit::dropEvent(QDropEvent* event) {
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  // Non-local URLs are skipped, and a drop that leaves no local file is ignored.
  if (files.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The order is posted, so the drop is over before the import begins.
  DeliverFiles(files);
}

void TDeliveryEdit::PasteCsv() {
  const TLBText selected = SelectedItem();
  if (selected.Name.empty()) return;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  const QString format = RegisteredFormatMime(kCsvClipboardFormat);
  // Nothing happens without a selected source or without the registered "CSV" format on the
  // clipboard.
  if (mime == nullptr || !mime->hasFormat(format)) return;
  const QByteArray bytes = mime->data(format);
  if (!AskYesNo(this, FromAnsi(PasteQuestion(selected.Name)))) return;
  try {
    // The clipboard text is split into lines and saved to a fixed file name in the temp folder,
    // and that file then goes through DeliverFiles like any other.
    const std::string file = TempFolder("") + std::string(kClipFileName);
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    SaveListRetrying(SplitLines(ClipboardCsvText(text)), file);
    DeliverFiles({FromAnsi(file)});
  } catch (const std::exception& error) {
    ShowMessage(this, FromAnsi(error.what()));
  }
}

void TDeliveryEdit::Resync() {
  const TLBText selected = SelectedItem();
  // Imports again from the file recorded for the selected source; ignored while busy or when no
  // file is recorded.
  if (busy_ || selected.Name.empty() || selected.OrgFile.empty()) return;
  busy_ = true;
  PostImportOrder({selected.Name, selected.OrgFile});
}

void TDeliveryEdit::ShowSourceFile() {
  const TLBText selected = SelectedItem();
  if (!selected.OrgFile.empty()) platform::ShowInFileBrowser(selected.OrgFile);
}

void TDeliveryEdit::RemoveSelected() {
  const int row = list_->currentRow();
  const QListWidgetItem* item = list_->currentItem();
  if (row < 0 || item == nullptr || !item->isSelected()) return;
  const std::string name = ReadListItem(ItemText(item)).Name;
  // The item leaves the list before RemoveSource runs and stays gone even when the removal throws.
  // The wait cursor is lifted for the error message and then set again, so the single restore
  // after the try still balances it.
  delete list_->takeItem(row);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    request_.RemoveSource(name);
  } catch (const std::exception& error) {
    QGuiApplication::restoreOverrideCursor();
    ShowMessage(this, FromAnsi(error.what()));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  QGuiApplication::restoreOverrideCursor();
  const int count = list_->count();
  if (count > 0) {
    // The selection moves to the row that took the removed one's place, or to the new last row.
    // For example, removing row 2 of 3 leaves 2 items, and row 1 is selected.
    list_->setCurrentRow(row < count ? row : count - 1);
  } else {
    list_->setCurrentRow(-1);
  }
  SelectionChanged();
}

void TDeliveryEdit::CreateLink() {
  const std::string name = selected_name_;
  if (name.empty()) return;
  platform::DesktopLink link;
  link.name = DesktopLinkName(name);
  link.program = ToAnsi(QCoreApplication::applicationFilePath());
  // The link starts this program from its own folder, with the source name as its only argument.
  link.arguments = {name};
  link.working_folder = ToAnsi(QCoreApplication::applicationDirPath());
  link.description = name;
  std::string message;
  try {
    platform::CreateDesktopLink(link);
    message = DesktopLinkMessage(name);
  } catch (const std::exception& error) {
    // A link that is not there must not be reported as made.
    message = DesktopLinkFailedMessage(error.what());
  }
  raise();
  activateWindow();
  ShowMessage(this, FromAnsi(message));
}

void TDeliveryEdit::PrepareMenu() {
  // The menu is rebuilt on each call. The link and delete entries always appear but are disabled
  // without a selected source. The resync and show-file entries and their separators are visible
  // only when the source's file still exists.
  menu_->clear();
  const TLBText selected = SelectedItem();
  const bool named = !selected.Name.empty();
  const bool has_file = !selected.OrgFile.empty() && FileExists(selected.OrgFile);

  QAction* desktop =
      AddMiniHtmlAction(*menu_, named ? FromAnsi(DesktopMenuCaption(selected.Name))
                                      : QStringLiteral("Verkn\u00FCpfung erstellen"));
  desktop->setObjectName(QStringLiteral("MNU_DESKTOP"));
  desktop->setEnabled(named);
  // The desktop link is the menu's default action.
  menu_->setDefaultAction(desktop);
  connect(desktop, &QAction::triggered, this, &TDeliveryEdit::CreateLink);

  QAction* n2 = menu_->addSeparator();
  n2->setObjectName(QStringLiteral("N2"));
  n2->setVisible(has_file);
  QAction* resync =
      AddMiniHtmlAction(*menu_, has_file ? FromAnsi(ResyncMenuCaption(selected.OrgFile))
                                         : QStringLiteral("Aus letzer Quelle neu einlesen"));
  resync->setObjectName(QStringLiteral("MNU_RESYNC"));
  resync->setVisible(has_file);
  connect(resync, &QAction::triggered, this, &TDeliveryEdit::Resync);

  QAction* n3 = menu_->addSeparator();
  n3->setObjectName(QStringLiteral("N3"));
  n3->setVisible(has_file);
  QAction* source_file = AddMiniHtmlAction(*menu_, QStringLiteral("Diese Quelle anzeigen"));
  source_file->setObjectName(QStringLiteral("MNU_SOURCEFILE"));
  source_file->setVisible(has_file);
  connect(source_file, &QAction::triggered, this, &TDeliveryEdit::ShowSourceFile);

  menu_->addSeparator()->setObjectName(QStringLiteral("N1"));
  QAction* remove =
      AddMiniHtmlAction(*menu_, named ? FromAnsi(DeleteMenuCaption(selected.Name))
                                      : QStringLiteral("Entfernen und  l\u00F6schen"));
  remove->setObjectName(QStringLiteral("MNU_DELETE"));
  remove->setEnabled(named);
  connect(remove, &QAction::triggered, this, &TDeliveryEdit::RemoveSelected);
}

void TDeliveryEdit::PostImportOrder(ImportOrder order) {
  // The order runs later from the event loop, never inside the caller, and the QPointer drops it
  // if the window is destroyed first.
  QPointer<TDeliveryEdit> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, order = std::move(order)] {
        if (self) self->RunImportOrder(order);
      },
      Qt::QueuedConnection);
}

void TDeliveryEdit::EndWait() {
  // Restores the cursor only when this window set it, so repeated calls never unbalance the
  // override cursor stack.
  if (!waiting_) return;
  waiting_ = false;
  QGuiApplication::restoreOverrideCursor();
}

void TDeliveryEdit::RunImportOrder(const ImportOrder& order) {
  QPointer<TDeliveryEdit> self(this);
  // Progress updates come only while the window exists and only on its own thread; calls from
  // other threads are dropped.
  SetProgressCallback(
      [self](std::int64_t done_count, std::int64_t total, ProgressKind kind, double seconds) {
        if (!self || QThread::currentThread() != self->thread()) return;
        self->progress_panel_->show();
        self->progress_label_->setText(FromAnsi(ProgressText(done_count, total, kind, seconds)));
        // Conversions run on this thread; let the window repaint meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      });
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  waiting_ = true;
  try {
    const std::string folder = request_.Root() + order.name + "/";
    // converted starts as the chosen file and is handed to ConvertToCsv; what it holds afterwards
    // is read by the assignment window and the job, while order.file goes to OrgFileName.
    std::string converted = order.file;
    ConvertToCsv(converted);
    // The user works in the assignment window: no wait cursor there.
    EndWait();
    // The setup is captured before the assignment window writes setup.txt, and the snapshot goes
    // to StartImport.
    SetupSnapshot previous = CaptureSetup(folder);
    ShowFieldAssignment(this, folder, converted, order.file);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
    // From here the window is disabled and cannot be closed until ImportDone. selected_name_ is
    // read again so that ImportDone records the imported source.
    setEnabled(false);
    selected_name_ = SelectedItem().Name;
    import_running_ = true;
    request_.StartImport(
        order.name, converted,
        [self](TCustomDataObj& job, const std::string&) {
          if (self) self->ImportDone(job.Success, job.ErrorText);
        },
        std::move(previous));
  } catch (const std::exception& error) {
    // A failed conversion or assignment leaves the window usable for the
    // next file.
    EndWait();
    setEnabled(true);
    import_running_ = false;
    busy_ = false;
    SetProgressCallback({});
    progress_panel_->hide();
    ShowMessage(this, FromAnsi(error.what()));
    return;
  }
  // After StartImport returns, the callback and the panel are cleared. busy_, the wait cursor and
  // the disabled state are lifted only by ImportDone.
  SetProgressCallback({});
  progress_panel_->hide();
}

void TDeliveryEdit::ImportDone(bool success, const std::string& error_text) {
  // Lifts every state that RunImportOrder set. A success remembers the source and closes with
  // kImported; a failure shows the job's error and leaves the window open for another try.
  EndWait();
  setEnabled(true);
  import_running_ = false;
  busy_ = false;
  if (success) {
    request_.SetLastSource(selected_name_);
    done(kImported);
  } else {
    ShowMessage(this, FromAnsi(error_text));
  }
}

}  // namespace av::ui
