/*
 * Exercises CategoryTreeView over a TDDVSTHandler built from three category file paths, which
 * group under two folder nodes for five nodes in all. The view reads its nodes from the handler
 * and writes the selection back to it, so tests check handler.SelectedNode as well as the model.
 * Tests cover click and Return opening a node, wheel and type-ahead moving only the selection,
 * clipboard and delete keys, drops that move or copy, and the new-node dialog, both on its own and
 * driven by NewFolder through a timer that fills it once it is modal.
 */
#include "ui/category_tree_view.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "tree/group_keys.h"
#include "tree/tree_handler.h"
#include "ui/category_tree_model.h"
#include "ui/new_node_dialog.h"

using namespace av;
using namespace av::ui;

class CategoryTreeViewTest : public QObject {
  Q_OBJECT
 private:
  // A.. { Abzweig }, K.. { Kabel, Kanal }
  static void Build(TDDVSTHandler& handler) {
    const StringList categories = {"/k/files/Abzweig.file", "/k/files/Kabel.file",
                                   "/k/files/Kanal.file"};
    // With an empty group key set, the three files become two folders with three leaves, five
    // nodes in all, as TotalCount shows later.
    QVERIFY(handler.ConstructTree(categories, "/k/files/", GroupKeySet()));
    // Every action check goes to MainWindowAllowsAction. The message string is not used.
    handler.SetOnCheckAction([](const TreeNode* node, std::string&, TreeAction action) {
      return MainWindowAllowsAction(node, action);
    });
  }
  static QString Caption(const TreeNode* node) {
    // A null node gives an empty string, so a missing selection fails the comparison instead of
    // crashing.
    return node ? QString::fromStdU16String(node->Data.Caption) : QString();
  }

 private slots:
  void ClickAndEnterOpenTheNode() {
    TDDVSTHandler handler;
    Build(handler);
    std::vector<std::u16string> opened;
    handler.SetOnOpenNode([&](TreeNode* node) { opened.push_back(node->Data.Caption); });
    CategoryTreeView view(handler);
    view.resize(200, 300);
    view.Reload();
    // Expanding all the nodes makes the leaves visible, so visualRect returns a real point to
    // click.
    view.expandAll();
    const QModelIndexList hits =
        view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Kabel"), 1,
                            Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(hits.size(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(hits[0]).center());
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Kabel"));
    QTest::keyClick(&view, Qt::Key_Return);
    // Kabel appears twice because the click opens the node as well as selecting it, and Return
    // opens it again.
    QCOMPARE(opened, (std::vector<std::u16string>{u"Kabel", u"Kabel"}));
    // A click on the empty area below the nodes shows the selected one again.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 290));
    QCOMPARE(opened, (std::vector<std::u16string>{u"Kabel", u"Kabel", u"Kabel"}));
  }

  void WheelAndTypeAheadMoveTheSelectionOnly() {
    TDDVSTHandler handler;
    Build(handler);
    int opened = 0;
    handler.SetOnOpenNode([&](TreeNode*) { ++opened; });
    CategoryTreeView view(handler);
    view.Reload();
    // After Reload the first node is selected.
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("A.."));
    // An angle delta of (0, −120) is one wheel notch towards the user, and it moves the selection
    // one node down, from A.. to Abzweig.
    QWheelEvent towards_user(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &towards_user);
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Abzweig"));
    QCOMPARE(view.TreeModel()->NodeAt(view.currentIndex()), handler.SelectedNode());
    // The search ignores case: "kan" selects Kanal.
    view.keyboardSearch(QStringLiteral("kan"));
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Kanal"));
    QCOMPARE(opened, 0);
    // Typed keys make up one text while they follow each other quickly.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(&view, QStringLiteral("ab"));
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Abzweig"));
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    // "ka" matches Kabel first, since it comes before Kanal.
    QTest::keyClicks(&view, QStringLiteral("ka"));
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Kabel"));
    QCOMPARE(opened, 0);
  }

  void CopyPasteAndDeleteByKeys() {
    TDDVSTHandler handler;
    Build(handler);
    CategoryTreeView view(handler);
    view.Reload();
    handler.SelectNode(handler.Tree().First());  // A..
    view.SyncSelection();
    // A folder with children is not deleted.
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
    // The count stays at 5 because the selected folder still has its child.
    QCOMPARE(handler.Tree().TotalCount(), std::size_t{5});
    // Copy puts the captions on the clipboard; paste adds copies below the
    // focused node.
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    // Copying a folder also copies its children's captions, each ended by CR LF.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A..\r\nAbzweig\r\n"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    // Two nodes are added (5 → 7), and the first folder goes from one child to two, so the pasted
    // folder lands inside it.
    QCOMPARE(handler.Tree().TotalCount(), std::size_t{7});
    QCOMPARE(view.model()->rowCount(view.model()->index(0, 0)), 2);
  }

  void DropMovesOrCopiesTheSelectedNodes() {
    TDDVSTHandler handler;
    Build(handler);
    CategoryTreeView view(handler);
    view.Reload();
    view.expandAll();
    QAbstractItemModel* model = view.model();
    auto find = [model](const QString& caption) {
      return model
          ->match(model->index(0, 0), Qt::DisplayRole, caption, 1,
                  Qt::MatchExactly | Qt::MatchRecursive)
          .value(0);
    };
    handler.SelectNode(view.TreeModel()->NodeAt(find(QStringLiteral("Kanal"))));
    // Moving Kanal above Abzweig makes it the first child of the A folder, and the node count
    // stays the same.
    QVERIFY(view.DropSelected(find(QStringLiteral("Abzweig")), DropMode::kAbove, Qt::NoModifier));
    const QModelIndex a_group = model->index(0, 0);
    QCOMPARE(model->rowCount(a_group), 2);
    QCOMPARE(model->index(0, 0, a_group).data().toString(), QStringLiteral("Kanal"));
    QCOMPARE(handler.Tree().TotalCount(), std::size_t{5});
    // Ctrl copies: on the empty area below the last node.
    handler.SelectNode(view.TreeModel()->NodeAt(find(QStringLiteral("Kabel"))));
    // An invalid index with kBelow stands for the empty area below the last node. With Ctrl the
    // node is copied to the end of the top level, 5 → 6.
    QVERIFY(view.DropSelected({}, DropMode::kBelow, Qt::ControlModifier));
    QCOMPARE(handler.Tree().TotalCount(), std::size_t{6});
    QCOMPARE(model->index(model->rowCount() - 1, 0).data().toString(), QStringLiteral("Kabel"));
  }

  void NameDialog() {
    // Caption, file name and full path of a leaf that only the dialog uses.
    TreeNode kabel(TNodeData{u"Kabel", "kabel.file", "/k/files/Kabel.file"});
    // The last argument true gives the new-node form with a position menu; the rename form below
    // has none and an OK text of "Fertig!". A blank name keeps OK disabled.
    TDDVSTHandlerNewNodeDlg dialog(nullptr, QStringLiteral("  "), &kabel, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Name"));
    QVERIFY(!dialog.OkButton()->isEnabled());
    // The name is trimmed: " Neu " is returned as "Neu".
    dialog.Edit()->setText(QStringLiteral(" Neu "));
    QVERIFY(dialog.OkButton()->isEnabled());
    QCOMPARE(dialog.OkButton()->text(), QString::fromStdU16String(PositionButtonText(
                                            NewNodePosition::kAfter, u"Kabel", true)));
    // Four positions are offered; the fourth action is kIntoFirst.
    QCOMPARE(dialog.PositionMenu()->actions().size(), qsizetype{4});
    QCOMPARE(dialog.PositionMenu()->actions()[0]->text(),
             QStringLiteral("Vor Kabel einf\u00FCgen"));
    // Choosing a position closes the dialog with OK.
    dialog.PositionMenu()->actions()[3]->trigger();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Position(), NewNodePosition::kIntoFirst);
    QCOMPARE(dialog.Name(), QStringLiteral("Neu"));

    // Enter closes the dialog even with an empty name, which answers no.
    TDDVSTHandlerNewNodeDlg empty(nullptr, QStringLiteral("  "), &kabel, true);
    // Ask runs the dialog modally, so the Return key is queued with singleShot to arrive once the
    // dialog is running.
    QTimer::singleShot(0, [&empty] { QTest::keyClick(empty.Edit(), Qt::Key_Return); });
    QString name;
    NewNodePosition position = NewNodePosition::kBefore;
    // Ask returns false for the empty name, even though the dialog itself was accepted.
    QVERIFY(!empty.Ask(name, position));
    QCOMPARE(empty.result(), int(QDialog::Accepted));

    TDDVSTHandlerNewNodeDlg rename(nullptr, QStringLiteral("A.."), &kabel, false);
    QCOMPARE(rename.OkButton()->text(), QStringLiteral("Fertig!"));
    QVERIFY(rename.OkButton()->font().bold());
    QVERIFY(!rename.PositionMenu());
  }

  void NewFolderThroughTheDialog() {
    TDDVSTHandler handler;
    Build(handler);
    CategoryTreeView view(handler);
    view.Reload();
    handler.SelectNode(handler.Tree().First());  // A..
    // Fills in the dialog as soon as it is open.
    QTimer poll;
    // NewFolder blocks in a modal dialog, so the timer is started first and polls every 5 ms until
    // the dialog appears.
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&poll] {
      auto* dialog = qobject_cast<TDDVSTHandlerNewNodeDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Stopped before the clicks so that the dialog is filled in only once.
      poll.stop();
      dialog->Edit()->setText(QStringLiteral("Eigene"));
      dialog->OkButton()->click();
    });
    poll.start();
    view.NewFolder();
    QCOMPARE(Caption(handler.SelectedNode()), QStringLiteral("Eigene"));
    // The new folder becomes the second child of the root, right after the A folder, and the top
    // level grows to 3 rows.
    QCOMPARE(Caption(handler.Tree().First()->Parent()->Child(1)), QStringLiteral("Eigene"));
    QCOMPARE(view.model()->rowCount(), 3);
  }
};

QTEST_MAIN(CategoryTreeViewTest)
#include "category_tree_view_test.moc"
