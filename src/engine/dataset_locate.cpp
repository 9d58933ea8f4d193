// TVirtualDataSet::Locate: the first record in which every word of a value
// matches at least one of the given fields. Records are read in place, so a
// search over a large dataset neither moves the cursor record by record nor
// copies values.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/number_format.h"
#include "engine/data_provider.h"
#include "engine/field_text.h"
#include "engine/string_list_ex.h"
#include "engine/virtual_dataset.h"

namespace av {
namespace {

// How a field is compared with a word, fixed by its type once per Locate call rather than per
// record.
enum class MatchClass { kText, kIntegerText, kBoolean, kNumber, kDateTime, kNever };

// Unlisted types fall to kNever, so a field named or included by "*" may still never match. kBytes
// joins the integer class, but Matches compares its stored bytes as text.
MatchClass ClassOf(FieldType type) {
  switch (type) {
    case FieldType::kString:
    case FieldType::kBlob:
    case FieldType::kMemo:
    case FieldType::kFixedChar:
    case FieldType::kWideString:
      return MatchClass::kText;
    case FieldType::kSmallint:
    case FieldType::kInteger:
    case FieldType::kWord:
    case FieldType::kBytes:
    case FieldType::kAutoInc:
    case FieldType::kLargeint:
      return MatchClass::kIntegerText;
    case FieldType::kBoolean:
      return MatchClass::kBoolean;
    case FieldType::kFloat:
    case FieldType::kCurrency:
      return MatchClass::kNumber;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDateTime:
      return MatchClass::kDateTime;
    default:
      return MatchClass::kNever;
  }
}

// A word with the readings the typed fields compare it by, parsed once.
struct Word {
  std::string text;
  bool is_bool = false;
  bool bool_value = false;
  bool is_number = false;
  double number = 0;
  bool is_date = false;
  double date = 0;

  // Each reading is tried on its own, so one word may carry a number and a date reading at once.
  // Each typed field consults only its own reading.
  explicit Word(std::string_view w) : text(w) {
    is_bool = TryTextToBool(w, bool_value);
    is_number = TryTextToFloat(w, number);
    is_date = TryTextToDateTime(w, date);
  }
};

// A searched field resolved once: its index in the record, its match class and the form its value
// is stored in.
struct Target {
  int index;
  MatchClass match;
  StorageKind kind;
};

bool SameText(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? AnsiSameText(a, b) : a == b;
}

// Compares one word with a field's raw stored bytes, where an empty view is a null value. Partial
// text matching looks for the word anywhere in the value, and neither an empty value nor an empty
// word matches then.
bool Matches(const Target& target, std::string_view stored, const Word& word,
             LocateOptions options) {
  switch (target.match) {
    case MatchClass::kText:
      if (options.partial) {
        return !stored.empty() && !word.text.empty() && AnsiContainsText(stored, word.text);
      }
      return SameText(stored, word.text, options.ignore_case);
    case MatchClass::kIntegerText: {
      std::string number;
      std::string_view text = stored;
      // Integers are turned back into decimal text, so a word compares by its digits. Byte fields
      // and nulls compare as stored, a null as empty text.
      if (target.kind != StorageKind::kBytes && !stored.empty()) {
        number = IntToText(target.kind == StorageKind::kInt32 ? LoadStored<std::int32_t>(stored)
                                                              : LoadStored<std::int64_t>(stored));
        text = number;
      }
      // Partial matching compares a prefix. Stored 12345 gives "123" for the word "123", a match,
      // and "123" for the word "234", no match.
      if (options.partial) text = text.substr(0, word.text.size());
      return SameText(text, word.text, options.ignore_case);
    }
    case MatchClass::kBoolean:
      // A null field reads as false, as its AsBoolean does.
      return word.is_bool && word.bool_value == (!stored.empty() && stored[0] != 0);
    case MatchClass::kNumber: {
      // A word that is no number matches no number (rather than reading as
      // 0 and matching every zero or empty price).
      if (!word.is_number) return false;
      // Currency holds ten-thousandths in an int64, so stored 125000 reads as 12.5. The word
      // "12.50" equals it exactly, and no tolerance is applied.
      const double value = target.kind == StorageKind::kCurrency
                               ? static_cast<double>(LoadStored<std::int64_t>(stored)) / 10000.0
                               : LoadStored<double>(stored);
      return value == word.number;
    }
    case MatchClass::kDateTime:
      return word.is_date && LoadStored<double>(stored) == word.date;
    case MatchClass::kNever:
      return false;
  }
  return false;
}

// Drops every byte up to and including the space, control characters too, from both ends.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool TVirtualDataSet::Locate(std::string_view field_names, std::string_view value,
                             LocateOptions options) {
  CheckActive();
  CheckBrowseMode();
  std::vector<Target> targets;
  auto add = [&targets](const TField& f) {
    targets.push_back(Target{f.Index(), ClassOf(f.DataType()), f.Kind()});
  };
  if (field_names == "*") {
    for (const auto& f : fields_) add(*f);
  } else {
    std::size_t start = 0;
    // The <= lets the segment after the last ';' count. Empty segments, as in "A;;B" or a trailing
    // ';', are skipped.
    while (start <= field_names.size()) {
      std::size_t end = field_names.find(';', start);
      if (end == std::string_view::npos) end = field_names.size();
      const std::string_view name = TrimBlanks(field_names.substr(start, end - start));
      if (!name.empty()) add(FieldByName(name));
      start = end + 1;
    }
  }
  std::vector<Word> words;
  for (const std::string& w : CommaTextSplit(value)) words.emplace_back(w);
  // An empty value thus searches for one empty word, which matches an empty text field when
  // partial is off.
  if (words.empty()) words.emplace_back(value);  // no words: the whole value

  DisableViews();
  std::int64_t found = -1;
  const int field_count = FieldCount();
  const TFastList<TRecordData*>& records = provider_->Records();
  // Only the first record in which every word hits some target counts, and the scan stops there. A
  // miss leaves the cursor where it was.
  for (std::size_t r = 0; r < records.Count() && found < 0; ++r) {
    bool all = true;
    for (const Word& word : words) {
      bool any = false;
      for (const Target& t : targets) {
        if (Matches(t, records[r]->Value(field_count, t.index), word, options)) {
          any = true;
          break;
        }
      }
      if (!any) {
        all = false;
        break;
      }
    }
    if (all) found = static_cast<std::int64_t>(r);
  }
  if (found >= 0) MoveTo(found);
  EnableViews();
  return found >= 0;
}

}  // namespace av
