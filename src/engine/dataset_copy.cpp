// Copies between datasets: one record, all records, or the structure and the
// current record. Fields are matched by position; the target needs at least
// as many fields as the source.
#include <vector>

#include "engine/data_provider.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

// Puts a dataset into loading mode for a scope (read-only fields accept
// values), restoring the previous mode.
class LoadingScope {
 public:
  explicit LoadingScope(TVirtualDataSet& dataset) : dataset_(dataset), was_(dataset.LoadingMode()) {
    dataset_.SetLoadingMode(true);
  }
  ~LoadingScope() { dataset_.SetLoadingMode(was_); }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  TVirtualDataSet& dataset_;
  bool was_;
};

void CheckFieldCount(const TVirtualDataSet& target, const TVirtualDataSet& source) {
  if (source.FieldCount() > target.FieldCount()) target.Fields(target.FieldCount());  // throws
}

// Whether every source field's stored form can be taken over as it is (cut
// to the target's text sizes): same type, or text into text.
bool StoredFormsMatch(const TVirtualDataSet& target, const TVirtualDataSet& source) {
  for (int i = 0; i < source.FieldCount(); ++i) {
    const TField& s = source.Fields(i);
    const TField& t = target.Fields(i);
    if (s.DataType() != t.DataType() && !(IsTextLike(s.Kind()) && IsTextLike(t.Kind()))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void TVirtualDataSet::AppendCurrentFrom(TVirtualDataSet& source) {
  CheckActive();
  source.CheckActive();
  CheckFieldCount(*this, source);
  LoadingScope loading(*this);
  Append();
  try {
    for (int i = 0; i < source.FieldCount(); ++i) Fields(i).AssignFrom(source.Fields(i));
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TVirtualDataSet::AppendAllFrom(TVirtualDataSet& source) {
  CheckActive();
  source.CheckActive();
  CheckFieldCount(*this, source);
  source.CheckBrowseMode();
  CheckBrowseMode();
  const Bookmark position = source.GetBookmark();
  source.DisableViews();
  DisableViews();
  try {
    LoadingScope loading(*this);
    const auto count = static_cast<std::int64_t>(source.RecordCount());
    if (StoredFormsMatch(*this, source)) {
      // Straight from record to record, without the cursors.
      std::vector<std::string_view> values(fields_.size());
      for (std::int64_t r = 0; r < count; ++r) {
        for (int i = 0; i < source.FieldCount(); ++i) {
          values[static_cast<std::size_t>(i)] = NormalizeStored(i, source.StoredValue(r, i));
        }
        AppendStoredRecord(values);
      }
    } else {
      for (source.First(); !source.Eof(); source.Next()) AppendCurrentFrom(source);
    }
  } catch (...) {
    source.GotoBookmark(position);
    source.EnableViews();
    EnableViews();
    throw;
  }
  source.GotoBookmark(position);
  source.EnableViews();
  EnableViews();
}

void TVirtualDataSet::ReplaceWithCurrentOf(TVirtualDataSet& source) {
  if (&source == this) return;
  ClearRecords();
  Close();
  SetStructureFrom(source);
  Open();
  AppendCurrentFrom(source);
}

}  // namespace av
