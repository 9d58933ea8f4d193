// DataSetView: how a view of a TVirtualDataSet (the grid, the basket list)
// learns of changes. A dataset tells its attached views synchronously, on the
// dataset's thread, unless their notifications are suspended
// (DisableViews/EnableViews, nested); resuming the last level reports
// DataChanged once, since anything may have changed meanwhile.
#pragma once

namespace av {

class DataSetView {
 public:
  virtual ~DataSetView() = default;
  // Records were added, removed or reordered, or the dataset was opened,
  // closed or cleared: everything shown may be stale.
  virtual void DataChanged() = 0;
  // A value of the current record changed (while editing, or by a post).
  virtual void RecordChanged() {}
  // The cursor moved to another record.
  virtual void CursorMoved() {}
};

}  // namespace av
