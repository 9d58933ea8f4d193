/*
 * Tests the suggest combo box, a search field that proposes words from its search history in a
 * drop-down. Each test gets a fresh box built on a history group in a scratch folder and seeded
 * with five words, then drives it with keys, mouse clicks, the clipboard and focus events. The
 * checks cover which proposals appear and in what order, how keys move between proposals or ask
 * the grid to step, pasting, the prompt and colours, and clearing when the group's history name
 * changes.
 */
#include "ui/search/suggest_combo_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "search/search_history.h"
#include "support/scratch_dir.h"

using av::SearchHistoryGroup;
using av::ui::TSuggestComboBox;

// Each test slot runs between init and cleanup, so no state carries from one test to the next.
class SuggestComboBoxTest : public QObject {
  Q_OBJECT
 private:
  std::unique_ptr<av::test::ScratchDir> dir_;
  std::unique_ptr<SearchHistoryGroup> group_;
  std::unique_ptr<TSuggestComboBox> box_;

 private slots:
  // Seeds history 1 before showing the box, then waits until the window is exposed so that the key
  // clicks reach a shown, focused widget.
  void init() {
    dir_ = std::make_unique<av::test::ScratchDir>();
    group_ = std::make_unique<SearchHistoryGroup>();
    group_->SetHistoryFolder(dir_->path());
    group_->SetHistoryName("Test");
    box_ = std::make_unique<TSuggestComboBox>(nullptr, *group_);
    box_->resize(200, 24);
    box_->History().SelectHistory(1);
    // "kabel", "Kabel" and "KABELSCHUH" differ only in case, so one typed prefix shows how
    // matching and ordering treat case.
    box_->History().AddHistoryWords(1, false, {"Rohr", "kabel", "Kabel", "KABELSCHUH", "\xC4pfel"});
    box_->show();
    box_->activateWindow();
    box_->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
  }

  // The box is released before the group it was built from, and the scratch folder last, since the
  // group's history folder lies in it.
  void cleanup() {
    box_.reset();
    group_.reset();
    dir_.reset();
  }

  void TypingProposesInStoreOrder() {
    QTest::keyClicks(box_.get(), QStringLiteral("kab"));
    QVERIFY(box_->DropDownVisible());
    // "kab" matches all three case variants and not "Rohr", and they come in the reverse of the
    // order they were added in init.
    QCOMPARE(box_->Proposals(), (QStringList{QStringLiteral("KABELSCHUH"), QStringLiteral("Kabel"),
                                             QStringLiteral("kabel")}));
    QCOMPARE(box_->DropDownRowCount(), 3);
    // The drop-down fits its rows exactly: with item height h and frame width f it is 3h + 2f
    // high.
    QCOMPARE(box_->DropDown()->height(),
             3 * box_->ItemHeight() + 2 * box_->DropDown()->frameWidth());
    // Umlauts are typed without opening the drop-down, but match when it is.
    QTest::keyClick(box_.get(), Qt::Key_Escape);
    QVERIFY(!box_->DropDownVisible());
    box_->clear();
    // A raw key event carrying the text; on its own it must leave the drop-down closed, and the
    // next plain key then opens it with a match.
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier,
                     QString::fromUtf8("\xC3\xA4"));
    QApplication::sendEvent(box_.get(), &umlaut);
    QVERIFY(!box_->DropDownVisible());
    QTest::keyClick(box_.get(), Qt::Key_P);
    QVERIFY(box_->DropDownVisible());
    QCOMPARE(box_->Proposals(), QStringList{QString::fromUtf8("\xC3\x84pfel")});
    // Emptying the box closes the drop-down.
    box_->clear();
    QVERIFY(!box_->DropDownVisible());
  }

  void KeysNavigateTakeAndSearch() {
    QSignalSpy enter(box_.get(), &TSuggestComboBox::enterPressed);
    QSignalSpy step(box_.get(), &TSuggestComboBox::stepRequested);
    QTest::keyClicks(box_.get(), QStringLiteral("kab"));
    // Down moves into the list and writes the selected proposal into the edit text.
    QTest::keyClick(box_.get(), Qt::Key_Down);  // the first proposal
    QCOMPARE(box_->text(), QStringLiteral("KABELSCHUH"));
    QTest::keyClick(box_.get(), Qt::Key_Down);
    QCOMPARE(box_->text(), QStringLiteral("Kabel"));
    // Navigating does not narrow the list.
    QCOMPARE(box_->Proposals().size(), qsizetype{3});
    QTest::keyClick(box_.get(), Qt::Key_Return);
    QVERIFY(!box_->DropDownVisible());
    QCOMPARE(box_->text(), QStringLiteral("Kabel"));
    QCOMPARE(enter.count(), 1);
    // Return takes the proposal and searches; it does not ask the grid to step.
    QCOMPARE(step.count(), 0);
    // With the drop-down closed, Up and Down are the grid's.
    QTest::keyClick(box_.get(), Qt::Key_Up);
    QTest::keyClick(box_.get(), Qt::Key_Down);
    QCOMPARE(step.count(), 2);
    // Up arrives as a step of -1 and Down as +1.
    QCOMPARE(step.at(0).at(0).toInt(), -1);
    QCOMPARE(step.at(1).at(0).toInt(), 1);
  }

  void AClickOnAProposalTakesItAndSearches() {
    QSignalSpy enter(box_.get(), &TSuggestComboBox::enterPressed);
    QTest::keyClicks(box_.get(), QStringLiteral("ro"));
    QListView* list = box_->DropDown();
    // Row 0 is clicked at the centre of its visual rectangle in the list's viewport.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(box_->text(), QStringLiteral("Rohr"));
    QVERIFY(!box_->DropDownVisible());
    QCOMPARE(enter.count(), 1);
  }

  void PastingMakesOneLineAndPasteAndSearchSearches() {
    QApplication::clipboard()->setText(QStringLiteral("Kabel\r\n  NYM-J\n3x1,5 "));
    box_->PasteText();
    // Each line break with the spaces around it turns into one space and the trailing space is
    // dropped.
    QCOMPARE(box_->text(), QStringLiteral("Kabel NYM-J 3x1,5"));
    QSignalSpy enter(box_.get(), &TSuggestComboBox::enterPressed);
    QApplication::clipboard()->setText(QStringLiteral("Rohr\n"));
    box_->PasteAndSearch();
    QCOMPARE(box_->text(), QStringLiteral("Rohr"));
    QCOMPARE(enter.count(), 1);
  }

  void PromptAndColours() {
    QCOMPARE(box_->Prompt(), QStringLiteral("Suchbegriff [F3]"));
    box_->SetPrompt(QStringLiteral("Bitte beim Import Spalten festlegen!"));
    QCOMPARE(box_->Prompt(), QStringLiteral("Bitte beim Import Spalten festlegen!"));
    box_->setEnabled(false);
    // Disabled, the base colour is a fixed grey; enabling it again must restore another colour.
    QCOMPARE(box_->palette().color(QPalette::Base), QColor(0xE9, 0xE7, 0xE2));
    box_->setEnabled(true);
    QVERIFY(box_->palette().color(QPalette::Base) != QColor(0xE9, 0xE7, 0xE2));
  }

  void OnlyEnteringTheBoxCounts() {
    QSignalSpy entered(box_.get(), &TSuggestComboBox::focusEntered);
    const auto focus_in = [this](Qt::FocusReason reason) {
      QFocusEvent event(QEvent::FocusIn, reason);
      QApplication::sendEvent(box_.get(), &event);
    };
    focus_in(Qt::ActiveWindowFocusReason);
    focus_in(Qt::PopupFocusReason);
    // Focus that comes from window activation or from a closing popup does not count as entering
    // the box.
    QCOMPARE(entered.count(), 0);
    focus_in(Qt::MouseFocusReason);
    focus_in(Qt::ShortcutFocusReason);
    // Mouse and shortcut focus each count once.
    QCOMPARE(entered.count(), 2);
  }

  void ANewHistoryNameEmptiesTheBox() {
    QTest::keyClicks(box_.get(), QStringLiteral("kab"));
    // Renaming the group's history reaches the box: its text, drop-down and word store are all
    // emptied.
    group_->SetHistoryName("");
    QCOMPARE(box_->text(), QString());
    QVERIFY(!box_->DropDownVisible());
    QCOMPARE(box_->History().Store().Size(), std::size_t{0});
  }
};

QTEST_MAIN(SuggestComboBoxTest)
#include "suggest_combo_box_test.moc"
