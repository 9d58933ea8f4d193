// TVirtualDataSet: the in-memory table through which the program sees
// articles: the grid's view, each search result and category, the basket, the
// records of an import. It holds field definitions, the records (in a
// TDataProvider), a cursor with navigation and editing, sorting by one field,
// Locate, copies between datasets, and load/save through stream formats.
//
// A dataset has no thread of its own and is used by one thread at a time; a
// worker may fill one and hand it to the main thread. Failures throw
// av::Exception with the messages users see (German).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dataset_view.h"
#include "engine/field.h"
#include "engine/field_types.h"

namespace av {

class Stream;
class TCustomStreamFormat;
class TDataProvider;
struct TRecordData;

struct FieldDef {
  std::string name;
  FieldType type;
  int size;  // characters of a text field
};

// Designates a position, not a record: after sorting or deleting it stands
// for whatever record is now there. Valid while open and in range.
struct Bookmark {
  std::uint32_t record_id = 0;
  std::int32_t position = -1;
};

enum class DataSetState { kInactive, kBrowse, kEdit, kInsert };

struct LocateOptions {
  bool ignore_case = false;
  bool partial = false;  // a word found inside a text matches (always ignoring case)
};

class TVirtualDataSet {
 public:
  TVirtualDataSet();
  ~TVirtualDataSet();
  TVirtualDataSet(const TVirtualDataSet&) = delete;
  TVirtualDataSet& operator=(const TVirtualDataSet&) = delete;

  // --- structure (definitions change only while closed) ---
  void AddFieldDef(std::string_view name, FieldType type, int size = 0);
  void ClearFieldDefs();
  const std::vector<FieldDef>& FieldDefs() const { return field_defs_; }
  // Makes the fields; fails with "Typ für Feld '%s' ist unbekannt" for a type
  // a dataset does not hold. The cursor stands before the first record.
  void Open();
  void Close();  // drops the records (and any pending edit) and the fields
  bool Active() const { return state_ != DataSetState::kInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  DataSetState State() const { return state_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  TField* FindField(std::string_view name) const;    // ignoring case
  TField& FieldByName(std::string_view name) const;  // "Das Feld '%s' wurde nicht gefunden"
  void CopyStructure(const TVirtualDataSet& other);
  void SetStructureFrom(const TVirtualDataSet& other);
  void ClearRecords();
  // The classic in-memory record size (sum over fixed fields of 1 + data
  // size); loaders estimate a file's record count by it.
  std::size_t RecordSize() const;

  // --- cursor ---
  int RecordCount() const;
  [[noreturn]] void SetRecordCount(int count);
  int RecNo() const;  // -1 without records
  void SetRecNo(int rec_no);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return RecordCount() == 0; }
  void First();
  void Last();
  void Next();
  void Prior();

  // --- editing ---
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }
  std::uint32_t RecordId() const;     // of the current record; 0 without one
  std::uint8_t RecordStatus() const;  // 1 edited, 2 appended, 0 otherwise
  Bookmark GetBookmark() const;
  bool BookmarkValid(const Bookmark& bookmark) const;
  bool GotoBookmark(const Bookmark& bookmark);  // false (no move) when not valid
  static int CompareBookmarks(const Bookmark& a, const Bookmark& b);

  // --- bulk work ---
  // Read-only fields accept values while loading.
  bool LoadingMode() const { return loading_; }
  void SetLoadingMode(bool loading) { loading_ = loading; }
  std::size_t RecordCapacity() const;
  void SetRecordCapacity(std::int64_t capacity);
  // Bytes held for records: arena chunks and the record list.
  std::size_t MemoryUsage() const;
  void AppendCurrentFrom(TVirtualDataSet& source);
  void AppendAllFrom(TVirtualDataSet& source);
  void ReplaceWithCurrentOf(TVirtualDataSet& source);
  // Direction 0 does nothing, 1 ascending, 2 descending.
  void SortByField(std::string_view field_name, int direction, bool keep_position);
  const std::string& SortFieldName() const { return sort_field_name_; }
  // field_names: "*" or a ";" list. The value is cut into words by
  // comma-text splitting; a record is found when every word matches one of
  // the fields.
  bool Locate(std::string_view field_names, std::string_view value, LocateOptions options);

  // --- load and save (dataset_io.cpp) ---
  // Throws av::IoError when the file cannot be written after the retries.
  void SaveToFile(const std::string& file_name, TCustomStreamFormat& format);
  void SaveToStream(Stream& stream, TCustomStreamFormat& format);
  // Appends the records of the file; a missing or empty file adds none.
  std::int64_t LoadFromFile(const std::string& file_name, TCustomStreamFormat& format);
  std::int64_t LoadFromStream(Stream& stream, TCustomStreamFormat& format);
  void SaveStructure(Stream& stream) const;
  void LoadStructure(Stream& stream, bool open);
  // False (definitions kept) when the file cannot be read.
  bool LoadStructure(const std::string& file_name, bool open);

  // --- views ---
  void AttachView(DataSetView& view);
  void DetachView(DataSetView& view);
  void DisableViews() { ++views_disabled_; }
  void EnableViews();
  bool ViewsDisabled() const { return views_disabled_ > 0; }

  // --- raw records, for stream formats and scanners ---
  // Values in the stored form of field_types.h, one per field.
  std::string_view StoredValue(std::int64_t record, int field) const;
  // Brings values to a field's stored form: texts cut at a NUL and to the
  // size. The result may point into `value`.
  std::string_view NormalizeStored(int field, std::string_view value) const;
  // Appends a posted new record of normalized values (missing ones null) and
  // moves the cursor onto it, like Append, setting every field and Post.
  void AppendStoredRecord(std::span<const std::string_view> values);

 private:
  friend class TField;
  friend class BinaryRecordDecoder;  // builds loaded records in place
  void CheckActive() const;
  void CheckBrowseMode();  // posts a modified edit, cancels an unmodified one
  std::string_view CurrentStored(int field) const;
  void SetCurrentStored(const TField& field, std::string_view stored);
  void CreateFields();
  void LoadEditBuffer(std::int64_t record);
  void MoveTo(std::int64_t position);
  void AddRecord(TRecordData* record);  // appends a built record, as a post does
  void NotifyData();
  void NotifyRecord();
  void NotifyCursor();

  std::vector<FieldDef> field_defs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::unordered_map<std::string, TField*> field_cache_;  // upper-cased name
  std::unique_ptr<TDataProvider> provider_;
  DataSetState state_ = DataSetState::kInactive;
  std::int64_t position_ = 0;  // the current record when there are records
  bool bof_ = true;
  bool eof_ = true;
  std::vector<std::string> edit_values_;       // the record being edited or appended
  std::vector<std::string_view> value_views_;  // reused when building a record
  std::uint32_t edit_record_id_ = 0;
  bool modified_ = false;
  bool loading_ = false;
  std::string sort_field_name_;
  std::vector<DataSetView*> views_;
  int views_disabled_ = 0;
};

// The grid's sort hook: direction 1 when the lower-cased order text contains
// "asc", else 2 when it contains "desc", else 0; then SortByField. Returns
// whether there was a dataset to sort.
bool SortByOrderText(TVirtualDataSet* dataset, std::string_view field_name,
                     std::string_view order_text, bool keep_position);

}  // namespace av
