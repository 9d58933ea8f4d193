/*
 * Exercises ArticleGridView on its own over a six-row text dataset with the fields Nr, Text and
 * Preis. It covers sorting by header clicks, saving and restoring the sort key, and row selection
 * by drag, ctrl-click and keys. It also covers copying to the clipboard, CSV export of the view or
 * of the whole source, per-source column layouts, the empty-grid message, link cells and cell
 * hints. init builds the dataset and a shown grid for every test, and cleanup destroys the grid
 * before the dataset it points at. Source() places the grid's source in a folder named Quelle
 * inside the scratch directory.
 */
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "engine/stream_format.h"
#include "engine/virtual_dataset.h"
#include "shell/column_layout.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"
#include "ui/grid/article_grid_delegate.h"
#include "ui/grid/article_grid_header.h"
#include "ui/grid/article_grid_model.h"
#include "ui/grid/article_grid_view.h"

using av::GridPoint;
using av::SortIndicator;
using av::TLastDatasetIndex;
using av::TVirtualDataSet;
using av::ui::ArticleGridView;
using av::ui::ElidePath;
using av::ui::GridSource;

namespace {

// Short local name for the fixture helper that returns one field's values in the dataset's current
// record order.
std::vector<std::string> Column(TVirtualDataSet& dataset, int field) {
  return av::test::Column(dataset, field);
}

}  // namespace

class GridViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    scratch_ = std::make_unique<av::test::ScratchDir>();
    dataset_ = std::make_unique<TVirtualDataSet>();
    // Row 2's Text holds double quotes to test CSV escaping, and row 4 has an empty Preis.
    av::test::OpenTextDataset(*dataset_, {"Nr", "Text", "Preis"});
    av::test::AppendRows(*dataset_, {{"1", "Rohr", "1,50"},
                                     {"2", "Muffe \"3/4\"", "0,20"},
                                     {"3", "Bogen", "2,00"},
                                     {"4", "Kappe", ""},
                                     {"5", "Abzweig", "4,10"},
                                     {"6", "Nippel", "0,90"}});
    // Starts on the first record, so the RecNo checks below count from 1.
    dataset_->First();
    grid_ = std::make_unique<ArticleGridView>();
    grid_->resize(600, 300);
    // Dataset first, then columns, then showing the data: every grid in this file is set up in
    // this order.
    grid_->SetDataSet(dataset_.get());
    grid_->BuildColumns(Source());
    grid_->SetDataShown(true);
    grid_->show();
    // Waiting for the window to be exposed gives the header and cells real geometry, which the
    // click helpers rely on.
    QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
  }

  void cleanup() {
    // The grid goes first because it holds a raw pointer to the dataset.
    grid_.reset();
    dataset_.reset();
    scratch_.reset();
  }

  void TitleClicksSortAndCycleTheIndicator() {
    // The first click on Text sorts ascending; the quoted Muffe entry sorts by its text, between
    // Kappe and Nippel.
    ClickTitle(1);
    QCOMPARE(Column(*dataset_, 1), (std::vector<std::string>{"Abzweig", "Bogen", "Kappe",
                                                             "Muffe \"3/4\"", "Nippel", "Rohr"}));
    QCOMPARE(grid_->Header().IndicatorOf(1), SortIndicator::kAscending);
    QCOMPARE(grid_->SortKey().FieldName, std::string("Text"));
    // In the stored sort key, Direction 1 is ascending and 2 is descending.
    QCOMPARE(int(grid_->SortKey().Direction), 1);

    // A second click on the same title flips to descending, so Rohr comes first.
    ClickTitle(1);
    QCOMPARE(Column(*dataset_, 1).front(), std::string("Rohr"));
    QCOMPARE(grid_->Header().IndicatorOf(1), SortIndicator::kDescending);
    QCOMPARE(int(grid_->SortKey().Direction), 2);

    // Shift keeps the other column's indicator; a plain click resets it.
    ClickTitle(0, Qt::ShiftModifier);
    QCOMPARE(grid_->Header().IndicatorOf(0), SortIndicator::kAscending);
    QCOMPARE(grid_->Header().IndicatorOf(1), SortIndicator::kDescending);
    // A plain click on Preis clears both earlier indicators and starts a fresh ascending sort.
    ClickTitle(2);
    QCOMPARE(grid_->Header().IndicatorOf(0), SortIndicator::kNone);
    QCOMPARE(grid_->Header().IndicatorOf(1), SortIndicator::kNone);
    QCOMPARE(grid_->Header().IndicatorOf(2), SortIndicator::kAscending);
  }

  void SortKeyIsSavedAndRestored() {
    ClickTitle(1);
    // Two clicks leave Text descending, which gives Direction=2 below.
    ClickTitle(1);
    // Clicking a cell of the third column selects its field.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, CellCentre(0, 2));
    // An unrelated entry already in the list stays first; the exchange appends the three sort-key
    // entries after it.
    av::StringList values{"LastNode.UID=rohr.file"};
    // true writes the grid's key into values; the call with false below reads it back into another
    // grid.
    grid_->SortKeyExchange(values, true);
    QCOMPARE(values, (av::StringList{"LastNode.UID=rohr.file", "LastDatasetIndex.FieldName=Text",
                                     "LastDatasetIndex.Direction=2",
                                     "LastDatasetIndex.SelectedFieldName=Preis"}));

    // A new grid over unsorted data restores the descending sort.
    TVirtualDataSet fresh;
    av::test::OpenTextDataset(fresh, {"Nr", "Text", "Preis"});
    // The rows have no Preis and are unsorted as B, C, A, so the restored descending sort must
    // give C, B, A.
    av::test::AppendRows(fresh, {{"1", "B"}, {"2", "C"}, {"3", "A"}});
    ArticleGridView other;
    other.resize(600, 300);
    other.SetDataSet(&fresh);
    other.BuildColumns(Source());
    other.SetDataShown(true);
    // Reading the values only sets the key; ApplySortKey is what reorders the data.
    other.SortKeyExchange(values, false);
    other.ApplySortKey(other.SortKey());
    QCOMPARE(Column(fresh, 1), (std::vector<std::string>{"C", "B", "A"}));
    QCOMPARE(other.Header().IndicatorOf(1), SortIndicator::kDescending);
    QCOMPARE(other.SelectedFieldName(), std::string("Preis"));
  }

  void BandCtrlClickAndKeysSelectRows() {
    auto& selection = grid_->SelectionHandler().Selection();
    // Dragging from row index 1 to 3 selects records 2 to 4; the selection holds record numbers,
    // not row indices.
    Drag(1, 3);
    QCOMPARE(selection.Items(), (std::vector<std::int32_t>{2, 3, 4}));
    // Ctrl-click removes a selected row and adds another.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(2, 1));
    // Ctrl on row index 2 (record 3) removes it, and ctrl on index 5 adds record 6.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(5, 1));
    QCOMPARE(selection.Items(), (std::vector<std::int32_t>{2, 4, 6}));
    // A plain click ends the multi-selection.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    QVERIFY(selection.Empty());
    // The plain click also moved the current record to row index 0, which is record 1.
    QCOMPARE(dataset_->RecNo(), 1);

    // Ctrl+A selects all six records and Escape empties the selection.
    QTest::keyClick(grid_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selection.Count(), 6);
    QTest::keyClick(grid_.get(), Qt::Key_Escape);
    QVERIFY(selection.Empty());

    // Shift with the arrows adds the row the cursor leaves.
    grid_->setCurrentIndex(grid_->GridModel().index(1, 1));
    // Starting on record 2, each shift-down adds the row being left, so the selection is records 2
    // and 3 and the cursor ends on record 4.
    QTest::keyClick(grid_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(grid_.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selection.Items(), (std::vector<std::int32_t>{2, 3}));
    QCOMPARE(dataset_->RecNo(), 4);
  }

  void BandOverOneRowSelectsNothing() {
    // A drag that starts and ends in the same row leaves the selection empty.
    Drag(2, 2);
    QVERIFY(grid_->SelectionHandler().Selection().Empty());
  }

  void CopyRowsWithoutSelectionCopiesTheCurrentRow() {
    // Row index 1 is record 2, the one with quotes: each field is wrapped in double quotes, inner
    // quotes are doubled, a header line comes first and each line ends in CRLF.
    grid_->setCurrentIndex(grid_->GridModel().index(1, 0));
    grid_->CopyRows();
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral("\"Nr\",\"Text\",\"Preis\"\r\n\"2\",\"Muffe \"\"3/4\"\"\",\"0,20\"\r\n"));
    // The same lines in the registered "CSV" format, as the dataset holds them.
    QCOMPARE(QApplication::clipboard()->mimeData()->data(
                 QStringLiteral("application/x-artikelview;format=\"CSV\"")),
             QByteArray("\"Nr\",\"Text\",\"Preis\"\r\n\"2\",\"Muffe \"\"3/4\"\"\",\"0,20\"\r\n"));
  }

  void CopyRowsCopiesTheSelectionInOrderAndVisibleColumnsOnly() {
    // With Preis hidden and Text moved before Nr, the copy follows the visual order and skips
    // hidden columns.
    grid_->Header().setSectionHidden(2, true);
    grid_->Header().moveSection(1, 0);  // Text before Nr
    auto& selection = grid_->SelectionHandler().Selection();
    // Records 5 and then 1 are copied in that order, not in record order.
    selection.Add(5);
    selection.Add(1);
    grid_->setCurrentIndex(grid_->GridModel().index(3, 0));
    grid_->CopyRows();
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\"Text\",\"Nr\"\r\n\"Abzweig\",\"5\"\r\n\"Rohr\",\"1\"\r\n"));
    // The current record, row index 3 (record 4), is current again after the copy.
    QCOMPARE(dataset_->RecNo(), 4);
  }

  void CopyCellCopiesTheSelectedField() {
    // Column 1 is Text, and row index 2 is record 3.
    grid_->setCurrentIndex(grid_->GridModel().index(2, 1));
    grid_->CopyCellText();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Bogen"));
  }

  void SaveViewWritesTheVisibleColumnsOfTheView() {
    // With Nr hidden, only Text and Preis are written, for all six rows of the view in view order.
    grid_->Header().setSectionHidden(0, true);
    grid_->setCurrentIndex(grid_->GridModel().index(2, 1));
    QString target = QString::fromStdString(scratch_->path() + "ansicht.csv");
    // The asker captures target by reference, so clearing it below makes the next ask return an
    // empty name, which counts as cancelled.
    grid_->SetFileNameAsker([&] { return target; });
    grid_->SaveViewAsCsv();
    QCOMPARE(QString::fromStdString(scratch_->ReadFile("ansicht.csv")),
             QStringLiteral("\"Text\",\"Preis\"\r\n\"Rohr\",\"1,50\"\r\n"
                            "\"Muffe \"\"3/4\"\"\",\"0,20\"\r\n\"Bogen\",\"2,00\"\r\n"
                            "\"Kappe\",\"\"\r\n\"Abzweig\",\"4,10\"\r\n\"Nippel\",\"0,90\"\r\n"));
    // Record 3 is current again after the export has walked all the rows.
    QCOMPARE(dataset_->RecNo(), 3);
    // A cancelled dialog writes nothing.
    target.clear();
    grid_->SaveAllAsCsv();
    QVERIFY(!scratch_->Exists("alles.csv"));
  }

  void SaveAllWritesEveryRecordOfTheSource() {
    // The source holds a record the view does not show; the view is sorted.
    TVirtualDataSet source;
    av::test::OpenTextDataset(source, {"Nr", "Text", "Preis"});
    av::test::AppendRows(source, {{"1", "Rohr", "1,50"}, {"7", "Schelle", "0,35"}});
    scratch_->MakeFolder(Source().folder + "main");
    av::TBinaryStreamFormat format;
    // The file holds records 1 and 7, while the grid shows six others; Save All takes its rows
    // from this file, not from the grid's dataset.
    source.SaveToFile(Source().folder + "main/main.file", format);
    ClickTitle(1);
    grid_->Header().setSectionHidden(0, true);
    // Nr is hidden and Preis moved before Text; the output leaves out Nr but keeps Text before
    // Preis, so moving a column has no effect here.
    grid_->Header().moveSection(2, 1);

    const QString target = QString::fromStdString(scratch_->path() + "alles.csv");
    grid_->SetFileNameAsker([&] { return target; });
    grid_->SaveAllAsCsv();
    // The source's order and the fields' order, whatever the grid shows.
    QCOMPARE(QString::fromStdString(scratch_->ReadFile("alles.csv")),
             QStringLiteral("\"Text\",\"Preis\"\r\n\"Rohr\",\"1,50\"\r\n"
                            "\"Schelle\",\"0,35\"\r\n"));
  }

  void ColumnLayoutIsSavedPerSource() {
    // Nr widened to 77, Preis moved first, Text hidden and the current cell put on Preis.
    grid_->Header().resizeSection(0, 77);
    grid_->Header().moveSection(2, 0);
    grid_->Header().setSectionHidden(1, true);
    grid_->setCurrentIndex(grid_->GridModel().index(0, 2));
    grid_->SaveColumnLayout();
    // After the Selected line, each Column line holds width, visible flag and field name in visual
    // order; untouched columns keep the width 120.
    QCOMPARE(QString::fromStdString(scratch_->ReadFile("Quelle/CSVResponse.Quelle.columns")),
             QString::fromLatin1("Selected=Preis\r\nColumn=120,1,Preis\r\nColumn=77,1,Nr\r\n"
                                 "Column=120,0,Text\r\n"));

    // A second grid over the same dataset and source reads the layout back when its columns are
    // built.
    ArticleGridView other;
    other.resize(600, 300);
    other.SetDataSet(dataset_.get());
    other.BuildColumns(Source());
    QCOMPARE(other.VisibleFields(), (std::vector<std::string>{"Preis", "Nr"}));
    QCOMPARE(other.Header().sectionSize(0), 77);
  }

  void EmptyGridPaintsItsMessage() {
    // With the data not shown, the model has no rows and the vertical scroll bar is switched off.
    grid_->SetDataShown(false);
    QCOMPARE(grid_->GridModel().rowCount(), 0);
    QVERIFY(grid_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
    const QImage image = grid_->viewport()->grab().toImage();
    bool grey = false;
    // The message is painted in mid-grey (0x808080) somewhere in the top band, while the corner
    // pixel stays white.
    for (int y = 10; y < 70 && !grey; ++y) {
      for (int x = 10; x < 300 && !grey; ++x)
        grey = image.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
    }
    QVERIFY(grey);
    QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
  }

  void LinkCellsOpenTheirPictures() {
    dataset_->SetRecNo(3);
    dataset_->Edit();
    // Record 3's Text is given a value holding two picture links; Return on its cell (row index 2)
    // passes one file per link to the shower.
    dataset_->Fields(1).SetAsString("picture://a.jpg\xACpicture://b.jpg");
    dataset_->Post();
    std::vector<std::string> shown;
    grid_->SetFileShower([&](const std::string& file) { shown.push_back(file); });
    grid_->setCurrentIndex(grid_->GridModel().index(2, 1));
    QTest::keyClick(grid_.get(), Qt::Key_Return);
    QCOMPARE(shown.size(), std::size_t(2));
    // The first file passed is a fixed text file in the source's images folder, not a.jpg itself.
    QVERIFY(shown[0].ends_with(
        "Quelle/images/Bilder m\xFCssen in dieses Verzeichnis gelegt werden.txt"));
  }

  void HintsShowWhatTheCellCutsOff() {
    // The Text column is narrowed to 40 pixels so the long text is cut off.
    grid_->Header().resizeSection(1, 40);
    dataset_->SetRecNo(1);
    dataset_->Edit();
    dataset_->Fields(1).SetAsString("Rohr <DN 50> verzinkt, 2 m lang");
    dataset_->Post();
    const auto at = [this](int row, int column) {
      return grid_->visualRect(grid_->GridModel().index(row, column)).center();
    };
    // The hint is the full text as an HTML paragraph, with the angle brackets escaped.
    QCOMPARE(grid_->CellHint(at(0, 1)),
             QStringLiteral("<p>Rohr &lt;DN 50&gt; verzinkt, 2 m lang</p>"));
    QCOMPARE(grid_->CellHint(at(0, 0)), QString());  // "1" fits
    dataset_->Edit();
    dataset_->Fields(1).SetAsString("picture://ordner/unterordner/bild-mit-langem-namen.jpg");
    dataset_->Post();
    grid_->viewport()->update();
    QCOMPARE(grid_->CellHint(at(0, 1)), QString());  // links have none

    // Links are cut in their folders first, then at the end of the name.
    const QFontMetrics metrics(grid_->font());
    const QString link = QStringLiteral("Link: ordner/unterordner/bild.jpg");
    // The width of the name alone; adding the width of "Link: or" allows the prefix and the name
    // but not the folders, so the folders are shortened to an ellipsis.
    const int name = metrics.horizontalAdvance(QStringLiteral("/bild.jpg"));
    const QString cut =
        ElidePath(metrics, link, name + metrics.horizontalAdvance(QStringLiteral("Link: or")));
    QVERIFY(cut.startsWith(QStringLiteral("Link: ")));
    QVERIFY(cut.endsWith(QStringLiteral("\u2026/bild.jpg")));
    QCOMPARE(ElidePath(metrics, link, 10000), link);
    // When even the name does not fit, the result equals plain right-eliding of the name.
    QCOMPARE(ElidePath(metrics, link, name - 2),
             metrics.elidedText(QStringLiteral("/bild.jpg"), Qt::ElideRight, name - 2));
  }

 private:
  // Creates the Quelle folder on first use and returns the scratch root, the source name and that
  // folder with a trailing slash.
  GridSource Source() const {
    if (!scratch_->Exists("Quelle")) scratch_->MakeFolder("Quelle");
    return {scratch_->path(), "Quelle", scratch_->path() + "Quelle/"};
  }

  void ClickTitle(int logical, Qt::KeyboardModifiers modifiers = {}) {
    auto& header = grid_->Header();
    // Clicks 10 pixels into the section, at mid-height, so the click lands on the title rather
    // than on a resize edge.
    const QPoint at(header.sectionViewportPosition(logical) + 10, header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, modifiers, at);
  }

  QPoint CellCentre(int row, int column) const {
    // 20 pixels inside the column and at mid-height of the row.
    return {grid_->columnViewportPosition(column) + 20,
            grid_->rowViewportPosition(row) + grid_->rowHeight(row) / 2};
  }

  void Drag(int from_row, int to_row) {
    QWidget* viewport = grid_->viewport();
    const QPoint from = CellCentre(from_row, 1);
    // The end point lies 30 pixels further right, so the mouse really moves even when both rows
    // are the same.
    const QPoint to = CellCentre(to_row, 1) + QPoint(30, 0);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  }

  std::unique_ptr<av::test::ScratchDir> scratch_;
  std::unique_ptr<TVirtualDataSet> dataset_;
  std::unique_ptr<ArticleGridView> grid_;
};

QTEST_MAIN(GridViewTest)
#include "grid_view_test.moc"
