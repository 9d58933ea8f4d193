/*
 * Tests the modal message helpers and the markup item delegate. Each box test first arms a polling
 * timer through WhenBoxOpens and then calls the blocking ShowMessage or AskYesNo, so the timer's
 * callback reads and closes the box from inside its modal loop. MessageBoxCapture makes the calls
 * return with no box to click: it records their texts and gives a fixed answer. The delegate test
 * renders a tree view into an image and looks for red pixels, to check that markup colours reach
 * the painter.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "ui/main_window_texts.h"
#include "ui/markup/mini_html_delegate.h"
#include "ui/markup/mini_html_label.h"
#include "ui/text_convert.h"

using namespace av::ui;

namespace {

// Runs act on the modal box as soon as it is open.
void WhenBoxOpens(std::function<void(QDialog&)> act) {
  // The timer is heap-allocated and has no parent because it must outlive this function; it
  // removes itself with deleteLater once it has found a box.
  auto* timer = new QTimer();
  // Polling is needed because the box becomes the active modal widget only after the caller has
  // entered its blocking loop.
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Ticks before the box is open do nothing, so the timer keeps firing.
    if (!box) return;
    // Stopping before act runs means that a later modal window, perhaps opened by act, is never
    // handed to act a second time.
    timer->stop();
    timer->deleteLater();
    act(*box);
  });
  timer->start();
}

}  // namespace

class MessageBoxTest : public QObject {
  Q_OBJECT
 private slots:
  void InformationBoxCarriesTheTitleAndTheMarkup() {
    QString title;
    QString text;
    // Capturing by reference is fine because ShowMessage blocks until this callback has clicked
    // the button.
    WhenBoxOpens([&](QDialog& box) {
      title = box.windowTitle();
      text = box.findChild<MiniHtmlLabel*>()->plainText();
      // Without this click ShowMessage would never return and the test would hang.
      box.findChild<QPushButton*>()->click();
    });
    // The <b> tag is dropped from the plain text and <br> becomes a newline, as the last compare
    // checks.
    ShowMessage(nullptr, QStringLiteral("Kategorien <b>fehlen</b>.<br>Neu importieren"));
    QCOMPARE(title, FromAnsi(kApplicationTitle));
    QCOMPARE(title, QStringLiteral("CSV-DATANORM4/5-Excel Reverura & Zozozo"));
    QCOMPARE(text, QStringLiteral("Kategorien fehlen.\nNeu importieren"));
  }

  void QuestionAnswersYesOrNo() {
    // Each pass arms a fresh watcher, because the previous one deleted itself after the first box.
    for (const QString& answer : {QStringLiteral("Ja"), QStringLiteral("Nein")}) {
      WhenBoxOpens([answer](QDialog& box) {
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
          // Buttons are matched by their caption, so the captions must be exactly Ja and Nein.
          if (button->text() == answer) button->click();
        }
      });
      QCOMPARE(AskYesNo(nullptr, QStringLiteral("Weiter?")), answer == QStringLiteral("Ja"));
    }
  }

  void CaptureTakesTheTexts() {
    // false is the answer the capture gives to questions, so AskYesNo returns false below; both
    // texts are recorded in call order.
    MessageBoxCapture capture(false);
    ShowMessage(nullptr, QStringLiteral("eins"));
    QVERIFY(!AskYesNo(nullptr, QStringLiteral("zwei")));
    QCOMPARE(capture.texts(), QStringList({QStringLiteral("eins"), QStringLiteral("zwei")}));
  }

  void DelegatePaintsMarkup() {
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("<font color=\"clred\">MMMM</font>")));
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    // The delegate is parented to the view, so the view deletes it.
    view.setItemDelegate(new MiniHtmlDelegate(&view));
    view.resize(200, 100);
    const QImage image = view.grab().toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts as red when its red channel is high and its green and blue channels are
        // low, which tolerates antialiased edges.
        if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red = true;
      }
    }
    QVERIFY(red);
    // The raw tags are not drawn: the item is no wider than its text.
    const QSize hint = view.itemDelegate()->sizeHint(QStyleOptionViewItem(), model.index(0, 0));
    // If the tags were drawn literally, the hint would be at least the advance of the raw string.
    QVERIFY(hint.width() < QFontMetrics(view.font()).horizontalAdvance(model.item(0)->text()));
  }
};

QTEST_MAIN(MessageBoxTest)
#include "message_box_test.moc"
