// The main window's search box: an edit field with a drop-down button that
// proposes words of the source's search history while the user types, its
// own empty-text prompt with the icon of the empty search, and a context
// menu that pastes and searches at once.
//
// The proposals come from the box's SearchHistory (search/search_history.h)
// by the proposal rule (search/proposals.h). The box only emits signals for
// Enter, Up and Down and for getting the focus: searching and moving the
// grid are the window's business.
//
// GUI thread only.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QStringList>
#include <string>
#include <vector>

#include "search/search_history.h"

class QListView;
class QStringListModel;

namespace av::ui {

class TSuggestComboBox : public QLineEdit {
  Q_OBJECT
 public:
  // The prompt of a box without another one.
  static constexpr const char* kDefaultPrompt = "Suchbegriff [F3]";

  explicit TSuggestComboBox(QWidget* parent = nullptr,
                            SearchHistoryGroup& group = SearchHistoryGroup::Global());
  ~TSuggestComboBox() override;

  SearchHistory& History() { return history_; }

  // The empty-text prompt, drawn while the box is empty and has no focus.
  QString Prompt() const { return prompt_; }
  void SetPrompt(const QString& prompt);

  // The drop-down with the proposals.
  bool DropDownVisible() const;
  void ShowDropDown();
  // Closes it, taking the highlighted proposal into the box when asked.
  void CloseDropDown(bool take_proposal);
  // The proposals listed now, and the rows the drop-down is high.
  QStringList Proposals() const;
  int DropDownRowCount() const;
  QListView* DropDown() const { return list_; }
  int ItemHeight() const;

  // Pastes the clipboard's text as one line and proposes for it.
  void PasteText();
  // The context menu's "paste and search": selects all, pastes, and
  // searches.
  void PasteAndSearch();

 signals:
  // Enter: the window searches with the box's text.
  void enterPressed();
  // Up or Down while no drop-down is open: the window moves the grid.
  void stepRequested(int delta);
  // The box got the focus.
  void focusEntered();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void TextChanged(const QString& text);
  void Rebuild();
  void PlaceDropDown();
  void MoveHighlight(int delta);
  void TakeProposal(int row);
  void ResetView();
  void ApplyBackground();

  SearchHistory history_;
  QString prompt_ = QString::fromLatin1(kDefaultPrompt);
  // The text as the user typed it: marks the matching part of proposals.
  std::string typed_;
  QStringList last_proposals_;
  QListView* list_ = nullptr;
  QStringListModel* model_ = nullptr;
  int drop_width_ = 0;
  // Set while the box's text is changed by navigating the drop-down or by
  // taking a proposal, so that the list is not rebuilt for it.
  bool navigating_ = false;
  bool user_typed_ = false;
  QColor normal_colour_;
};

}  // namespace av::ui
