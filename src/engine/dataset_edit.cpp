// TVirtualDataSet: editing (append, edit, post, cancel, delete), bookmarks
// and the values of the current record as the fields read and write them.
#include <algorithm>

#include "common/error.h"
#include "engine/data_provider.h"
#include "engine/dataset_messages.h"
#include "engine/virtual_dataset.h"

namespace av {

namespace msg = dataset_messages;

// --- editing --------------------------------------------------------------------

void TVirtualDataSet::CheckActive() const {
  if (!Active()) throw Exception(msg::Closed());
}

// Ends any edit in progress, posting it when a value was changed and cancelling it otherwise. In
// browse mode it does nothing. Callers run it before they replace the edit buffer or move the
// cursor, so a changed unposted record is saved instead of dropped.
void TVirtualDataSet::CheckBrowseMode() {
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) return;
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void TVirtualDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  // The new record lives only in the edit buffer until Post adds it to the list, so Cancel needs
  // to undo nothing in the provider.
  for (std::string& value : edit_values_) value.clear();
  edit_record_id_ = provider_->NewRecordId();
  modified_ = false;
  state_ = DataSetState::kInsert;
  NotifyData();
}

void TVirtualDataSet::Edit() {
  CheckActive();
  // A second Edit while editing or inserting returns at once, keeping the buffer's changes.
  if (state_ != DataSetState::kBrowse) return;
  if (RecordCount() == 0) {
    Append();  // editing an empty dataset means adding its first record
    return;
  }
  // From here on, CurrentStored reads this buffer, so the fields see the unposted values.
  LoadEditBuffer(position_);
  modified_ = false;
  state_ = DataSetState::kEdit;
}

void TVirtualDataSet::LoadEditBuffer(std::int64_t record) {
  const auto r = static_cast<std::size_t>(record);
  for (int i = 0; i < FieldCount(); ++i) {
    edit_values_[static_cast<std::size_t>(i)].assign(provider_->Value(r, i));
  }
}

void TVirtualDataSet::Post() {
  CheckActive();
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) return;
  value_views_.assign(edit_values_.begin(), edit_values_.end());
  const std::vector<std::string_view>& values = value_views_;
  TFastList<TRecordData*>& records = provider_->Records();
  if (state_ == DataSetState::kEdit) {
    const auto r = static_cast<std::size_t>(position_);
    // The edited record gets a new block that keeps the old record id and has status 1. The old
    // block is not released here.
    records[r] = provider_->Build(values, records[r]->record_id, 1);
    state_ = DataSetState::kBrowse;
    modified_ = false;
    NotifyRecord();
    return;
  }
  // An appended record goes to the end of the list with status 2, and the cursor follows it. With
  // 3 records, position_ becomes 3.
  records.Add(provider_->Build(values, edit_record_id_, 2));
  state_ = DataSetState::kBrowse;
  modified_ = false;
  position_ = static_cast<std::int64_t>(records.Count()) - 1;
  bof_ = eof_ = false;
  NotifyData();
}

void TVirtualDataSet::Cancel() {
  // Leaving the edit state is enough to discard the buffer. An insert changes what the list shows,
  // so it sends NotifyData; an edit sends NotifyRecord.
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) return;
  const bool inserting = state_ == DataSetState::kInsert;
  state_ = DataSetState::kBrowse;
  modified_ = false;
  if (inserting) {
    NotifyData();
  } else {
    NotifyRecord();
  }
}

void TVirtualDataSet::Delete() {
  CheckActive();
  if (state_ == DataSetState::kInsert) {
    Cancel();
    return;
  }
  if (RecordCount() == 0) throw Exception(msg::Empty());
  // An edit in progress is dropped without Post before the current record is removed.
  state_ = DataSetState::kBrowse;
  modified_ = false;
  provider_->Records().Delete(position_);
  const int count = RecordCount();
  if (count == 0) {
    position_ = 0;
    bof_ = eof_ = true;
  } else {
    // The cursor keeps its index, which now shows the next record. With 5 records, deleting
    // position 4 leaves count 4 and position 3.
    position_ = std::min<std::int64_t>(position_, count - 1);
    bof_ = eof_ = false;
  }
  NotifyData();
}

std::uint32_t TVirtualDataSet::RecordId() const {
  // During an insert this is the id Append reserved. An empty dataset gives 0.
  if (state_ == DataSetState::kInsert) return edit_record_id_;
  if (RecordCount() == 0) return 0;
  return provider_->Records()[static_cast<std::size_t>(position_)]->record_id;
}

std::uint8_t TVirtualDataSet::RecordStatus() const {
  // The result is 0 for an unposted record or an empty dataset. Otherwise it is the stored status:
  // 1 after an edit was posted, 2 after an append.
  if (state_ == DataSetState::kInsert || RecordCount() == 0) return 0;
  return provider_->Records()[static_cast<std::size_t>(position_)]->status;
}

Bookmark TVirtualDataSet::GetBookmark() const {
  if (RecordCount() == 0) return Bookmark{};
  return Bookmark{provider_->Records()[static_cast<std::size_t>(position_)]->record_id,
                  static_cast<std::int32_t>(position_)};
}

bool TVirtualDataSet::BookmarkValid(const Bookmark& bookmark) const {
  // Only the position is checked, not the record id, so after deletions a bookmark can lead to a
  // different record.
  return Active() && bookmark.position >= 0 && bookmark.position < RecordCount();
}

bool TVirtualDataSet::GotoBookmark(const Bookmark& bookmark) {
  if (!BookmarkValid(bookmark)) return false;
  CheckBrowseMode();
  // This is checked again because CheckBrowseMode may have posted an insert, which changes the
  // record count.
  if (!BookmarkValid(bookmark)) return false;
  MoveTo(bookmark.position);
  return true;
}

int TVirtualDataSet::CompareBookmarks(const Bookmark& a, const Bookmark& b) {
  return a.position < b.position ? -1 : (a.position > b.position ? 1 : 0);
}

// --- values ---------------------------------------------------------------------

std::string_view TVirtualDataSet::CurrentStored(int field) const {
  if (state_ == DataSetState::kEdit || state_ == DataSetState::kInsert) {
    return edit_values_[static_cast<std::size_t>(field)];
  }
  if (RecordCount() == 0) return {};
  return provider_->Value(static_cast<std::size_t>(position_), field);
}

void TVirtualDataSet::SetCurrentStored(const TField& field, std::string_view stored) {
  CheckActive();
  // A scope that sets loading_ may fill read-only fields.
  if (field.ReadOnly() && !loading_) throw Exception(msg::ReadOnly(field.DisplayName()));
  if (state_ != DataSetState::kEdit && state_ != DataSetState::kInsert) {
    throw Exception(msg::NotEditing());
  }
  const int index = field.Index();
  edit_values_[static_cast<std::size_t>(index)].assign(NormalizeStored(index, stored));
  // Setting modified_ makes CheckBrowseMode post this edit instead of cancelling it.
  modified_ = true;
  NotifyRecord();
}

std::string_view TVirtualDataSet::StoredValue(std::int64_t record, int field) const {
  return provider_->Value(static_cast<std::size_t>(record), field);
}

std::string_view TVirtualDataSet::NormalizeStored(int field, std::string_view value) const {
  CheckActive();
  return NormalizeValue(provider_->Layout()[static_cast<std::size_t>(field)], value);
}

void TVirtualDataSet::AppendStoredRecord(std::span<const std::string_view> values) {
  CheckActive();
  CheckBrowseMode();
  TRecordData* record;
  // With one value per field, the values are used directly. Otherwise missing trailing values
  // become empty and extra ones are ignored. With 3 fields and 2 values, the third is empty; with
  // 4 values, the fourth is dropped.
  if (values.size() == fields_.size()) {
    record = provider_->Build(values, provider_->NewRecordId(), 2);
  } else {
    value_views_.assign(fields_.size(), std::string_view());
    std::copy_n(values.begin(), std::min(values.size(), value_views_.size()), value_views_.begin());
    record = provider_->Build(value_views_, provider_->NewRecordId(), 2);
  }
  AddRecord(record);
}

void TVirtualDataSet::AddRecord(TRecordData* record) {
  provider_->Records().Add(record);
  position_ = static_cast<std::int64_t>(provider_->Count()) - 1;
  bof_ = eof_ = false;
  NotifyData();
}

}  // namespace av
