// The main window's views: loading the selected category as a view job,
// taking the finished view into the grid (or dropping a stale one), the
// search's info strip and the busy indicator.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <mutex>

#include "common/code_page.h"
#include "engine/virtual_dataset.h"
#include "jobs/api_access.h"
#include "jobs/custom_data_obj.h"
#include "sources/csv_request.h"
#include "ui/dataset_preview_model.h"
#include "ui/info_bar.h"
#include "ui/main_window.h"
#include "ui/markup/mini_html_label.h"
#include "ui/message_box.h"
#include "ui/search/suggest_combo_box.h"
#include "ui/text_convert.h"

namespace av::ui {

// Closing the info strip with reload false hides any search strip and sets no_search_shown_
// without starting a second load.
void MainWindow::ShowSelectedCategory() {
  InfoBarClosed(false);
  const TreeNode* node = tree_.SelectedNode();
  // A node without a query (or no selection at all) only empties the grid; no view job, busy
  // indicator or wait cursor is started.
  if (!node || node->Data.Query.empty()) {
    emit gridNoData();
    return;
  }
  // The view name returned here is the job name that ViewLoaded later checks with
  // views_.IsCurrent, so a slower earlier job is dropped.
  const std::string& view_name = views_.BeginCategoryView(node->Data.Query);
  stopwatch_.Restart();
  SetWaitCursor(true);
  status_label_->setText(FromAnsi(LoadingStatusText(Utf16ToAnsi(node->Data.Caption))));
  ShowBusyIndicator();
  try {
    StartViewJob(
        *request_, *current_dataset_, node->Data.Query, request_->CategoryFolder(),
        [this](TCustomDataObj& job, const std::string& job_name) { ViewLoaded(job, job_name); },
        view_name, {});
  } catch (const std::exception& error) {
    // When the job cannot start, the busy indicator and wait cursor are undone here, because no
    // ViewLoaded call will come to undo them.
    HideBusyIndicator();
    SetWaitCursor(false);
    ShowMessage(this, FromAnsi(error.what()));
  }
}

void MainWindow::ViewLoaded(TCustomDataObj& job, const std::string& job_name) {
  // Jobs of other types, and completions arriving while the window is closing, are ignored.
  auto* view_job = dynamic_cast<TDSCustomAPI*>(&job);
  if (!view_job || closing_) return;
  const bool current = views_.IsCurrent(job_name);
  // The view is taken from the job even when it is stale, so a dropped view is freed at the end of
  // this scope instead of staying with the job.
  std::unique_ptr<TVirtualDataSet> view = views_.TakeView(*view_job, job_name);
  if (!current) return;  // stale: another view was asked for meanwhile
  // A job without a view still leaves an empty dataset, so current_dataset_ is never null for
  // CurrentDataset().
  if (!view) view = std::make_unique<TVirtualDataSet>();
  // The grid must let go of the old dataset before it is freed under the lock below; the preview
  // model is detached inside the lock for the same reason.
  emit datasetReleasing();
  {
    std::lock_guard<std::mutex> lock(dataset_lock_);
    preview_model_->SetDataset(nullptr);
    current_dataset_ = std::move(view);
  }
  preview_model_->SetDataset(current_dataset_.get());
  emit datasetReplaced(current_dataset_.get());
  // The stopwatch has timed the load up to here. It is restarted so the next reading covers only
  // clearing the selection and applying the sort key.
  std::string status =
      ViewLoadedStatusText(current_dataset_->Active() ? current_dataset_->RecordCount() : 0,
                           source_label_, stopwatch_.Text(), tree_.NodeCount());
  stopwatch_.Restart();
  emit clearSelectionRequested();
  emit applySortKeyRequested();
  status = AppendSortTime(std::move(status), stopwatch_.Text());
  status_label_->setText(FromAnsi(status));
  const std::string box_text = ToAnsi(search_box_->text());
  // An inactive dataset counts as zero records when deciding whether the box text joins the search
  // history.
  if (AddsToHistory(job_name, box_text,
                    current_dataset_->Active() ? current_dataset_->RecordCount() : 0)) {
    emit searchSucceeded(search_box_->text());
  }
  HideBusyIndicator();
  SetWaitCursor(false);
}

void MainWindow::SubmitSearch() {
  const std::string box_text = ToAnsi(search_box_->text());
  // DecideSearch also sees the pending job count. Depending on its decision the box text reloads
  // the category, is ignored, or starts a search view.
  const SearchRequest decision = DecideSearch(box_text, jobs_->PendingJobs());
  if (decision.action == SearchRequest::Action::kShowCategory) return ShowSelectedCategory();
  if (decision.action == SearchRequest::Action::kIgnore) return;
  SetWaitCursor(true);
  ShowSearchInfo(decision.query);
  const std::string& view_name = views_.BeginSearchView();
  stopwatch_.Restart();
  status_label_->setText(FromAnsi(SearchingStatusText(box_text)));
  ShowBusyIndicator();
  try {
    StartViewJob(
        *request_, *current_dataset_, request_->SourceFolder(), request_->CategoryFolder(),
        [this](TCustomDataObj& job, const std::string& job_name) { ViewLoaded(job, job_name); },
        view_name, decision.query);
  } catch (const std::exception& error) {
    HideBusyIndicator();
    SetWaitCursor(false);
    ShowMessage(this, FromAnsi(error.what()));
  }
}

void MainWindow::ShowSearchInfo(const std::string& query) {
  TInfoBar::ShowInfoBar(top_bar_, FromAnsi(SearchInfoText(query)),
                        [this](bool reload) { InfoBarClosed(reload); });
  // Set after ShowInfoBar so the strip's own state and this flag agree; InfoBarClosed sets it back
  // to true.
  no_search_shown_ = false;
}

void MainWindow::InfoBarClosed(bool reload) {
  if (reload) ShowSelectedCategory();
  TInfoBar::HideInfoBar(top_bar_);
  no_search_shown_ = true;
}

void MainWindow::ShowBusyIndicator() {
  // Sized from the bottom bar and placed left of the foreground box. For a 25-pixel bar and a box
  // at x 300, the indicator is 20 high and 40 wide at left 300 - 40 - 4 = 256.
  const int height = bottom_bar_->height() - 5;
  const int width = 2 * height;
  const int left = foreground_box_->x() - width - width / 10;
  busy_indicator_->setGeometry(left, 2, width, height);
  busy_indicator_->setEnabled(true);
  busy_indicator_->show();
  busy_indicator_->raise();
}

void MainWindow::HideBusyIndicator() {
  busy_indicator_->hide();
  busy_indicator_->setEnabled(false);
}

void MainWindow::SetWaitCursor(bool on) {
  // The flag keeps setOverrideCursor and restoreOverrideCursor paired, since Qt stacks override
  // cursors and a second push would need a second restore.
  if (on == wait_cursor_) return;
  wait_cursor_ = on;
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace av::ui
