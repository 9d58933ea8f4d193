// TVirtualDataSet::SortByField: a quicksort of the record list by one field.
//
// The order of records that compare equal, and the order that results from
// NaturalCompare (not a strict weak ordering), depend on the algorithm, so
// the algorithm is fixed: Hoare partitioning around the middle element, the
// left part sorted first. Index guards keep the scans inside the range
// whatever the comparison answers. Each record's key is gathered once before
// sorting, so comparisons never decode records.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/number_format.h"
#include "engine/data_provider.h"
#include "engine/natural_sort_key.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

// Texts compare by their first 8192 characters.
constexpr std::size_t kMaxSortText = 8192;

// How far ahead of the scans the sort asks for the texts it will compare:
// a text that its key cannot decide costs a cache miss otherwise.
constexpr std::ptrdiff_t kPrefetchDistance = 32;

inline void PrefetchAddress(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

template <class Item, class Compare>
void QuickSort(Item* items, std::ptrdiff_t left, std::ptrdiff_t right, const Compare& compare) {
  while (left < right) {
    std::ptrdiff_t i = left;
    std::ptrdiff_t j = right;
    const Item pivot = items[left + ((right - left) >> 1)];
    do {
      while (i <= right && compare(items[i], pivot) < 0) {
        if (i + kPrefetchDistance <= right) compare.Prefetch(items[i + kPrefetchDistance]);
        ++i;
      }
      while (j >= left && compare(items[j], pivot) > 0) {
        if (j - kPrefetchDistance >= left) compare.Prefetch(items[j - kPrefetchDistance]);
        --j;
      }
      if (i <= j) {
        if (i != j) std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The parts [left, j] and [i, right] are independent, so sorting the
    // smaller one first by recursion (bounded depth) gives the same result.
    if (j - left < right - i) {
      if (left < j) QuickSort(items, left, j, compare);
      left = i;
    } else {
      if (i < right) QuickSort(items, i, right, compare);
      right = j;
    }
  }
}

template <class Key>
struct NumberItem {
  Key key;
  TRecordData* record;
};

struct TextItem {
  NaturalSortKey key;
  TRecordData* record;
};

enum class SortClass { kInteger, kFloat, kText };

SortClass ClassOf(FieldType type) {
  switch (type) {
    case FieldType::kSmallint:
    case FieldType::kInteger:
    case FieldType::kWord:
    case FieldType::kAutoInc:
    case FieldType::kLargeint:
      return SortClass::kInteger;
    case FieldType::kFloat:
    case FieldType::kCurrency:
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDateTime:
      return SortClass::kFloat;
    default:
      return SortClass::kText;
  }
}

// First when a < b (direction 1) or a > b (direction 2), equal when a = b,
// else later. Null was gathered as 0.
template <class Key>
void SortNumbers(TFastList<TRecordData*>& records, int field, int field_count, int direction,
                 Key (*decode)(std::string_view)) {
  std::vector<NumberItem<Key>> items(records.Count());
  for (std::size_t r = 0; r < items.size(); ++r) {
    items[r] = {decode(records[r]->Value(field_count, field)), records[r]};
  }
  struct {
    int direction;
    int operator()(const NumberItem<Key>& a, const NumberItem<Key>& b) const {
      if (direction == 1 ? a.key < b.key : a.key > b.key) return -1;
      return a.key == b.key ? 0 : 1;
    }
    void Prefetch(const NumberItem<Key>&) const {}
  } compare{direction};
  QuickSort(items.data(), 0, static_cast<std::ptrdiff_t>(items.size()) - 1, compare);
  for (std::size_t r = 0; r < items.size(); ++r) records[r] = items[r].record;
}

std::int64_t DecodeInteger(std::string_view s) {
  return s.size() == 4 ? LoadStored<std::int32_t>(s) : LoadStored<std::int64_t>(s);
}

double DecodeFloat(std::string_view s) {
  // Currencies are kept in ten-thousandths; the order is the same.
  const double v = LoadStored<double>(s);
  // A NaN from a damaged file would break the pivot's self-comparison (and
  // with it the partition's progress): it sorts as infinity.
  return std::isnan(v) ? std::numeric_limits<double>::infinity() : v;
}

double DecodeCurrency(std::string_view s) {
  return static_cast<double>(LoadStored<std::int64_t>(s));
}

// The text a record shows for the sort field: stored texts as they are,
// booleans and BCD numbers as their field text.
void SortTexts(TFastList<TRecordData*>& records, int field, int field_count, int direction,
               StorageKind kind) {
  std::vector<TextItem> items(records.Count());
  std::vector<std::string> converted;
  if (!IsTextLike(kind)) converted.resize(items.size());
  for (std::size_t r = 0; r < items.size(); ++r) {
    std::string_view text = records[r]->Value(field_count, field);
    if (!IsTextLike(kind) && !text.empty()) {
      if (kind == StorageKind::kBool) {
        converted[r] = text[0] != 0 ? "True" : "False";
      } else {
        converted[r] = FloatToText(static_cast<double>(LoadStored<std::int64_t>(text)) / 10000.0);
      }
      text = converted[r];
    } else if (!IsTextLike(kind)) {
      text = {};
    }
    items[r] = {MakeNaturalSortKey(text.substr(0, kMaxSortText)), records[r]};
  }
  struct {
    int first_sign;
    int operator()(const TextItem& a, const TextItem& b) const {
      const int sign = CompareNaturalKeys(a.key, b.key);
      if (sign == first_sign) return -1;
      return sign == 0 && SameBytes(a.key, b.key) ? 0 : 1;
    }
    // The part of the text beyond the key's head.
    void Prefetch(const TextItem& item) const {
      if (item.key.size > NaturalSortKey::kHeadSize) {
        PrefetchAddress(item.key.data + NaturalSortKey::kHeadSize);
      }
    }
  } compare{direction == 1 ? -1 : 1};
  QuickSort(items.data(), 0, static_cast<std::ptrdiff_t>(items.size()) - 1, compare);
  for (std::size_t r = 0; r < items.size(); ++r) records[r] = items[r].record;
}

// The ID of a record as the keep-position rule compares it; nullopt-like
// false when it has none that reads as a number.
bool ReadId(const TRecordData* record, int field_count, int field, StorageKind kind,
            std::int64_t& out) {
  const std::string_view s = record->Value(field_count, field);
  if (kind == StorageKind::kInt32) {
    out = LoadStored<std::int32_t>(s);  // null reads as 0
    return true;
  }
  return TryTextToInt(s, out);
}

}  // namespace

void TVirtualDataSet::SortByField(std::string_view field_name, int direction, bool keep_position) {
  if (direction != 1 && direction != 2) return;
  int field = -1;
  for (std::size_t i = 0; i < field_defs_.size(); ++i) {
    if (AnsiSameText(field_defs_[i].name, field_name)) field = static_cast<int>(i);
    if (field >= 0) break;
  }
  if (field < 0) return;
  sort_field_name_ = std::string(field_name);
  if (!Active()) return;
  CheckBrowseMode();

  std::int64_t remembered_id = -1;
  const TField* id_field = FindField("ID");
  if (id_field != nullptr && !IsIdFieldType(id_field->DataType())) id_field = nullptr;
  if (id_field != nullptr && RecordCount() > 0) {
    std::int64_t id;
    if (ReadId(provider_->Records()[static_cast<std::size_t>(position_)], FieldCount(),
               id_field->Index(), id_field->Kind(), id)) {
      remembered_id = id;
    }
  }
  const Bookmark bookmark = GetBookmark();

  TFastList<TRecordData*>& records = provider_->Records();
  const FieldType type = field_defs_[static_cast<std::size_t>(field)].type;
  switch (ClassOf(type)) {
    case SortClass::kInteger:
      SortNumbers<std::int64_t>(records, field, FieldCount(), direction, DecodeInteger);
      break;
    case SortClass::kFloat:
      SortNumbers<double>(
          records, field, FieldCount(), direction,
          StorageKindOf(type) == StorageKind::kCurrency ? DecodeCurrency : DecodeFloat);
      break;
    case SortClass::kText:
      SortTexts(records, field, FieldCount(), direction, StorageKindOf(type));
      break;
  }

  if (BookmarkValid(bookmark)) {
    position_ = bookmark.position;
    bof_ = eof_ = false;
  }
  if (keep_position && id_field != nullptr && remembered_id != -1 && RecordCount() > 0) {
    const int count = RecordCount();
    std::int64_t r = 0;
    for (; r < count; ++r) {
      std::int64_t id;
      if (ReadId(records[static_cast<std::size_t>(r)], FieldCount(), id_field->Index(),
                 id_field->Kind(), id) &&
          id == remembered_id) {
        break;
      }
    }
    position_ = r < count ? r : count - 1;
    bof_ = r == 0;  // still where First put it
    eof_ = r >= count;
  }
  NotifyData();
}

}  // namespace av
