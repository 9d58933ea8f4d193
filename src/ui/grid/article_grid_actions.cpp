// The row actions of the article grid's context menu and OpenLink.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>

#include "common/mini_html.h"
#include "engine/copy_rows_text.h"
#include "engine/csv_export.h"
#include "engine/virtual_dataset.h"
#include "shell/open_link.h"
#include "ui/clipboard_mime.h"
#include "ui/grid/ansi_qstring.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"
#include "ui/grid/csv_file_dialog.h"
#include "ui/markup/mini_html_menu.h"
#include "ui/message_box.h"
#include "ui/text_convert.h"

namespace av::ui {

namespace {

// Shows the wait cursor until the scope ends, however it ends.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void ArticleGridView::BuildPopupMenu() {
  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("oxPopupMenuGrid"));
  // Each entry gets a mini-HTML caption (hence the <b> tags), an object name, and a connection
  // that calls the given member function on this grid.
  const auto add = [this](const char* name, const char* caption, void (ArticleGridView::*slot)()) {
    QAction* action = AddMiniHtmlAction(*popup_, FromAnsi(caption));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
  };
  add("MNU_COPYTEXT", "Kopieren", &ArticleGridView::CopyCellText);
  add("Zeilekopieren1", "Zeile(n) kopieren", &ArticleGridView::CopyRows);
  popup_->addSeparator()->setObjectName(QStringLiteral("N1"));
  add("AlsCSVspeichern1", "<b>Alles</b> als CSV speichern", &ArticleGridView::SaveAllAsCsv);
  add("AnsichtalsCSVspeichern1", "<b>Aktuelle Ansicht</b> als CSV speichern",
      &ArticleGridView::SaveViewAsCsv);
}

void ArticleGridView::OpenLink() {
  const QModelIndex current = currentIndex();
  // This works only with an open source and a link in the current cell. The link is resolved
  // against that source's pictures folder.
  if (!current.isValid() || source_.name.empty()) return;
  const std::string text = model_->CellText(current.row(), current.column());
  if (!IsLinkText(text)) return;
  try {
    av::OpenLink(PicturesFolder(source_.root, source_.name), text, show_file_);
  } catch (const std::exception& error) {
    // A failure becomes a message and does not escape the menu or event handler that called this.
    ShowError(error);
  }
}

void ArticleGridView::CopyCellText() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  QApplication::clipboard()->setText(
      AnsiToQString(model_->CellText(current.row(), current.column())));
}

void ArticleGridView::CopyRows() {
  const TVirtualDataSet* dataset = DataSet();
  if (dataset == nullptr || !dataset->Active()) return;
  WaitCursor wait;
  std::vector<CopyColumn> columns;
  // Columns are taken in on-screen order and hidden ones are skipped, so the copied text follows
  // what the user sees after moving or hiding columns. Each column keeps its logical index for
  // reading the dataset.
  for (int visual = 0; visual < header_->count(); ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (header_->isSectionHidden(logical)) continue;
    columns.push_back({logical, model_->FieldName(logical)});
  }
  // The rows copied are the record numbers in the handler's selection.
  const std::string text = CopyRowsText(*dataset, columns, handler_->Selection().Items());
  // Plain text for other programs, the "CSV" format for the source list.
  auto* mime = new QMimeData();
  mime->setText(AnsiToQString(text));
  // The CSV format gets the bytes unconverted, while the plain text is converted to Unicode.
  mime->setData(RegisteredFormatMime(kCsvClipboardFormat),
                QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  // The clipboard takes ownership of mime.
  QApplication::clipboard()->setMimeData(mime);
}

void ArticleGridView::SaveAllAsCsv() {
  ExportCsv(true);
}

void ArticleGridView::SaveViewAsCsv() {
  ExportCsv(false);
}

void ArticleGridView::ExportCsv(bool all_records) {
  TVirtualDataSet* dataset = DataSet();
  if (dataset == nullptr || !dataset->Active()) return;
  // A file-name callback, when set, replaces the dialog. An empty name means the user cancelled,
  // and nothing is exported.
  const QString chosen = ask_file_name_ ? ask_file_name_() : AskCsvFileName(this);
  if (chosen.isEmpty()) return;
  WaitCursor wait;
  try {
    TToCSVStreamFormat format;
    for (int visual = 0; visual < header_->count(); ++visual) {
      const int logical = header_->logicalIndex(visual);
      if (header_->isSectionHidden(logical)) continue;
      // The export takes column numbers one above the logical index, so logical column 2 goes in
      // as 3.
      format.AddColumn(logical + 1, model_->FieldName(logical));
    }
    const std::string file = ToAnsi(chosen);
    if (all_records) {
      // All records are exported through the source's main/main.file rather than through the
      // dataset's current view.
      format.ExportRecordFile(*dataset, source_.folder + "main/main.file", file);
    } else {
      // The export walks the cursor; the grid looks on only at the end.
      const int rec_no = dataset->RecNo();
      // With views disabled, the grid does not repaint at each record the export visits. The
      // cursor returns to the saved record only if there was one (RecNo above 0). Views are
      // enabled again on both paths before an error reaches the outer catch.
      dataset->DisableViews();
      try {
        format.ExportDataset(*dataset, file);
        if (rec_no > 0) dataset->SetRecNo(rec_no);
      } catch (...) {
        dataset->EnableViews();
        throw;
      }
      dataset->EnableViews();
    }
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

void ArticleGridView::ShowError(const std::exception& error) {
  ShowMessage(this, FromAnsi(error.what()));
}

}  // namespace av::ui
