/*
 * Implements the structure, cursor and view-notification parts of TVirtualDataSet. Field
 * definitions change only while closed. Open turns them into a storage layout for a new
 * TDataProvider and into TField objects looked up by upper-cased name. Close drops these together
 * with the records. Navigation keeps position_ with the bof_ and eof_ flags and calls
 * CheckBrowseMode so that a pending edit is settled first. Changes reach attached views through
 * NotifyData, NotifyRecord or NotifyCursor unless views are disabled.
 */
#include "engine/virtual_dataset.h"

#include <algorithm>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/data_provider.h"
#include "engine/dataset_messages.h"

namespace av {

namespace msg = dataset_messages;

TVirtualDataSet::TVirtualDataSet() = default;
TVirtualDataSet::~TVirtualDataSet() = default;

// --- structure ----------------------------------------------------------------

void TVirtualDataSet::AddFieldDef(std::string_view name, FieldType type, int size) {
  // Duplicates are found ignoring case, so adding 'Price' after 'PRICE' throws.
  if (Active()) throw Exception(msg::Opened());
  if (name.empty()) throw Exception(msg::MissingName());
  for (const FieldDef& def : field_defs_) {
    if (AnsiSameText(def.name, name)) throw Exception(msg::DuplicateName(name));
  }
  field_defs_.push_back(FieldDef{std::string(name), type, size});
}

void TVirtualDataSet::ClearFieldDefs() {
  if (Active()) throw Exception(msg::Opened());
  field_defs_.clear();
}

void TVirtualDataSet::Open() {
  if (Active()) return;
  std::vector<FieldSlot> layout;
  layout.reserve(field_defs_.size());
  for (const FieldDef& def : field_defs_) {
    // A negative size becomes 0 in the slot. An unaccepted type throws before provider_ or state_
    // is touched, so the dataset stays closed.
    if (!IsAcceptedFieldType(def.type)) throw Exception(msg::UnknownType(def.name));
    layout.push_back(
        FieldSlot{StorageKindOf(def.type), static_cast<std::uint32_t>(std::max(def.size, 0))});
  }
  provider_ = std::make_unique<TDataProvider>(std::move(layout));
  CreateFields();
  edit_values_.assign(field_defs_.size(), std::string());
  modified_ = false;
  state_ = DataSetState::kBrowse;
  position_ = 0;
  // The new provider holds no records, so the cursor starts before the first record with both
  // flags set.
  bof_ = eof_ = true;
  NotifyData();
}

void TVirtualDataSet::CreateFields() {
  fields_.clear();
  field_cache_.clear();
  for (std::size_t i = 0; i < field_defs_.size(); ++i) {
    const FieldDef& def = field_defs_[i];
    fields_.push_back(
        std::make_unique<TField>(*this, static_cast<int>(i), def.name, def.type, def.size));
    field_cache_.emplace(AnsiUpperCase(def.name), fields_.back().get());
  }
}

void TVirtualDataSet::Close() {
  if (!Active()) return;
  state_ = DataSetState::kInactive;
  fields_.clear();
  field_cache_.clear();
  provider_.reset();
  edit_values_.clear();
  modified_ = false;
  position_ = 0;
  bof_ = eof_ = true;
  NotifyData();
}

TField& TVirtualDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) fast_list_detail::ThrowIndexError(index);
  return *fields_[static_cast<std::size_t>(index)];
}

TField* TVirtualDataSet::FindField(std::string_view name) const {
  // A closed dataset has no fields, so the lookup is skipped.
  if (fields_.empty()) return nullptr;
  const auto it = field_cache_.find(AnsiUpperCase(name));
  return it == field_cache_.end() ? nullptr : it->second;
}

TField& TVirtualDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) throw Exception(msg::FieldNotFound(name));
  return *field;
}

void TVirtualDataSet::CopyStructure(const TVirtualDataSet& other) {
  // Passing this dataset itself keeps its definitions, because SetStructureFrom returns early.
  // Open then rebuilds the same fields with no records.
  ClearRecords();
  Close();
  SetStructureFrom(other);
  Open();
}

void TVirtualDataSet::SetStructureFrom(const TVirtualDataSet& other) {
  if (Active()) throw Exception(msg::Opened());
  if (&other == this) return;
  field_defs_.clear();
  for (const FieldDef& def : other.field_defs_) {
    // Definitions of types a dataset cannot hold are dropped, so the Open that follows does not
    // throw for them.
    if (IsAcceptedFieldType(def.type)) field_defs_.push_back(def);
  }
}

void TVirtualDataSet::ClearRecords() {
  if (!Active()) return;
  CheckBrowseMode();
  provider_->Clear();
  position_ = 0;
  bof_ = eof_ = true;
  NotifyData();
}

std::size_t TVirtualDataSet::RecordSize() const {
  std::size_t size = 0;
  for (const FieldDef& def : field_defs_) {
    // Only fixed field types count. Two fixed fields with data sizes 4 and 8 give (1 + 4) + (1 +
    // 8) = 14.
    if (IsFixedFieldType(def.type)) size += 1 + FieldDataSize(def.type, def.size);
  }
  return size;
}

// --- cursor ---------------------------------------------------------------------

int TVirtualDataSet::RecordCount() const {
  return provider_ ? static_cast<int>(provider_->Count()) : 0;
}

void TVirtualDataSet::SetRecordCount(int) {
  throw Exception(msg::SetRecordCount());
}

int TVirtualDataSet::RecNo() const {
  if (RecordCount() == 0) return -1;
  return static_cast<int>(position_) + 1;
}

void TVirtualDataSet::SetRecNo(int rec_no) {
  CheckActive();
  // Out-of-range numbers are ignored without an error. The count is tested again once
  // CheckBrowseMode has posted or cancelled any pending edit.
  if (rec_no < 1 || rec_no > RecordCount()) return;
  CheckBrowseMode();
  if (rec_no > RecordCount()) return;
  MoveTo(rec_no - 1);
}

void TVirtualDataSet::MoveTo(std::int64_t position) {
  position_ = position;
  // Every move clears both flags; First and Last set one of them back afterwards.
  bof_ = eof_ = false;
  NotifyCursor();
}

void TVirtualDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  if (RecordCount() == 0) {
    bof_ = eof_ = true;
    return;
  }
  MoveTo(0);
  // Standing on the first record counts as Bof, and Last likewise sets eof_ on the last one.
  bof_ = true;
}

void TVirtualDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  if (RecordCount() == 0) {
    bof_ = eof_ = true;
    return;
  }
  MoveTo(RecordCount() - 1);
  eof_ = true;
}

void TVirtualDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  const int count = RecordCount();
  if (count == 0) {
    bof_ = eof_ = true;
  } else if (position_ < count - 1) {
    MoveTo(position_ + 1);
  } else {
    bof_ = false;
    eof_ = true;
  }
}

void TVirtualDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (RecordCount() == 0) {
    bof_ = eof_ = true;
  } else if (position_ > 0) {
    MoveTo(position_ - 1);
  } else {
    bof_ = true;
    eof_ = false;
  }
}

std::size_t TVirtualDataSet::RecordCapacity() const {
  return provider_ ? provider_->Records().Capacity() : 0;
}

void TVirtualDataSet::SetRecordCapacity(std::int64_t capacity) {
  CheckActive();
  // CheckActive ensures provider_ exists, because it exists only while the dataset is open.
  provider_->Records().SetCapacity(capacity);
}

std::size_t TVirtualDataSet::MemoryUsage() const {
  return provider_ ? provider_->MemoryUsage() : 0;
}

// --- views ----------------------------------------------------------------------

void TVirtualDataSet::AttachView(DataSetView& view) {
  // A view attached twice is kept once, so it is told only once per change.
  if (std::find(views_.begin(), views_.end(), &view) == views_.end()) views_.push_back(&view);
}

void TVirtualDataSet::DetachView(DataSetView& view) {
  views_.erase(std::remove(views_.begin(), views_.end(), &view), views_.end());
}

void TVirtualDataSet::EnableViews() {
  // Calls nest, so only the EnableViews that brings the count back to 0 sends a single NotifyData
  // for what was skipped meanwhile; a call at 0 is ignored.
  if (views_disabled_ > 0 && --views_disabled_ == 0) NotifyData();
}

// By index: a view may detach itself while it is told.
void TVirtualDataSet::NotifyData() {
  if (views_disabled_ > 0) return;
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->DataChanged();
}

void TVirtualDataSet::NotifyRecord() {
  if (views_disabled_ > 0) return;
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->RecordChanged();
}

void TVirtualDataSet::NotifyCursor() {
  if (views_disabled_ > 0) return;
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->CursorMoved();
}

bool SortByOrderText(TVirtualDataSet* dataset, std::string_view field_name,
                     std::string_view order_text, bool keep_position) {
  if (dataset == nullptr) return false;
  const std::string order = AnsiLowerCase(order_text);
  int direction = 0;
  // 'asc' is tested first, so text containing both words gets 1. 'DESC' lowercases to 'desc',
  // which lacks 'asc', and gets 2.
  if (order.find("asc") != std::string::npos) {
    direction = 1;
  } else if (order.find("desc") != std::string::npos) {
    direction = 2;
  }
  dataset->SortByField(field_name, direction, keep_position);
  return true;
}

}  // namespace av
