#include "sources/datanorm/datanorm_converter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "common/file_routines.h"
#include "common/number_format.h"
#include "common/paths.h"
#include "common/progress.h"
#include "engine/file_write_stream.h"
#include "platform/env.h"

namespace av {
namespace {

constexpr std::string_view kHeaderV4 =
    "Artikelnummer;Text;Preis;Preis_Ohne_Preiseinheit;Einheit;Langtext;Code;Preiseinheit;"
    "Verpackungseinheit;WGR;Warengruppe;Einkaufspreis";
constexpr std::string_view kHeaderPrices = "Artikelnummer;Preis;Code";

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The integer value of a field (blanks around it allowed); `fallback` when it
// holds none.
std::int64_t IntOf(std::string_view field, std::int64_t fallback) {
  std::int64_t value = 0;
  return TryTextToInt(field, value) ? value : fallback;
}

// Lines of the whole text: CR LF, CR or LF end a line.
void SplitAllLines(std::string_view text, std::vector<std::string_view>& lines) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Supplier files end lines with CR LF or LF: find the LF fast, then look
    // for a lone CR inside the line.
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* line_end = lf ? static_cast<const char*>(lf) : end;
    const char* content_end = line_end;
    if (content_end > p && content_end[-1] == '\r' && lf) --content_end;
    const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(content_end - p));
    if (cr) {
      const char* c = static_cast<const char*>(cr);
      lines.emplace_back(p, static_cast<std::size_t>(c - p));
      p = c + 1;
      if (p < end && *p == '\n') ++p;
      continue;
    }
    lines.emplace_back(p, static_cast<std::size_t>(content_end - p));
    p = line_end + 1;
  }
}

// Fields at ";" without quoting; a separator at the end adds no field.
class Fields {
 public:
  void Split(std::string_view line) {
    fields_.clear();
    std::size_t start = 0;
    while (start < line.size()) {
      const std::size_t end = line.find(';', start);
      if (end == std::string_view::npos) {
        fields_.push_back(line.substr(start));
        return;
      }
      fields_.push_back(line.substr(start, end - start));
      start = end + 1;
    }
  }
  std::string_view operator[](std::size_t i) const {
    return i < fields_.size() ? fields_[i] : std::string_view();
  }
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::string_view> fields_;
};

// The text of one file in Windows-1252: CP850 converted (every byte maps to
// one byte, so ";" and line breaks stay where they are), or UTF-8 decoded
// when the file is valid UTF-8 with non-ASCII characters. Converting the
// whole text once lets every field be a view into it. Pure ASCII needs no
// conversion: the result is a view of the input then, else of `storage`.
std::string_view DecodeText(std::string_view text, bool oem, std::string& storage) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  if (IsValidUtf8(text)) {
    storage = Utf8ToAnsi(text);
  } else if (oem) {
    storage = OemToAnsi(text);
  } else {
    return text;
  }
  return storage;
}

std::string_view DropBom(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

// Views point into the decoded text, which outlives the articles.
struct Article {
  std::string_view short1;        // slot 0
  std::string_view short2;        // slot 1
  std::string_view number;        // slot 2
  std::string price;              // slot 3
  std::string price_raw;          // slot 4
  std::string_view unit;          // slot 6
  std::string_view packing;       // slot 7
  std::string_view price_unit;    // slot 8
  std::string_view match;         // slot 9
  std::string long_text;          // slot 10
  std::string_view long_key;      // slot 12
  std::string_view group_key;     // slot 14
  std::string_view group_text;    // slot 15
  std::string purchase;           // slot 16
  std::string_view discount_key;  // slot 17
  std::string_view image_key;     // slot 18
  std::string images;             // slot 19
  std::string_view group_name;    // version 5: the goods group's name in the A record
  std::string cleaned;            // storage of cleaned short texts, when cleaning changed them
};

// A long-text record: its key and its lines (one in version 5, the text
// fields of the record in version 4), as a range of the list of lines.
struct TextRecord {
  std::string_view key;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct ImageRecord {
  std::string_view key;
  std::string file;
};

struct GroupEntry {
  std::string key;
  std::string text;
  bool price_routine = false;  // R record
  std::int64_t kind = 0;
  double value = 0;
};

std::vector<GroupEntry> ReadGroups(std::string_view text, bool oem) {
  std::string storage;
  const std::string_view decoded = DecodeText(DropBom(text), oem, storage);
  std::vector<std::string_view> lines;
  SplitAllLines(decoded, lines);
  std::vector<GroupEntry> entries;
  Fields f;
  for (std::string_view line : lines) {
    f.Split(line);
    GroupEntry entry;
    if (!line.empty() && line[0] == 'R') {
      entry.key = std::string(f[2]);
      entry.kind = IntOf(f[3], 0);
      entry.value = TextToFloatDef(datanorm::FormattedPrice(f[4]), 0);
      entry.text = std::string(f[5]);
      entry.price_routine = true;
    } else if (!line.empty() && line[0] == 'S') {
      entry.key = std::string(f[2]);
      entry.text = std::string(f[3]);
    }
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const GroupEntry& a, const GroupEntry& b) { return a.key < b.key; });
  return entries;
}

const GroupEntry* FindGroup(const std::vector<GroupEntry>& entries, std::string_view key) {
  auto it = std::lower_bound(entries.begin(), entries.end(), key,
                             [](const GroupEntry& e, std::string_view k) { return e.key < k; });
  return it != entries.end() && it->key == key ? &*it : nullptr;
}

std::string PurchasePrice(const GroupEntry& entry, const std::string& price) {
  double p = 0;
  if (price.empty() || !TryTextToFloat(price, p)) return {};
  if (entry.kind == 1) return FloatToText(p - p * entry.value / 100);
  if (entry.kind == 2) return FloatToText(p - p * (10 - entry.value) / 10);
  return {};
}

bool StartsUpperOrDigit(std::string_view text) {
  if (text.empty()) return false;
  const auto c = static_cast<unsigned char>(text.front());
  return IsDigit(static_cast<char>(c)) || AnsiLower(c) != c;
}

// Marks one long-text line for the finishing step: a line beginning with "-"
// starts a new line; a line ending in "-" joins the next line's word (the
// hyphen stays before a capital or a digit: "PC-Software"); any other line
// ends with a CR that becomes a blank.
void AppendMarked(std::string& out, std::string_view line, std::string_view next) {
  line = TrimView(line);
  if (line.empty()) return;
  if (line.front() == '-') out += "\r\n";
  if (line.back() == '-' && line.size() > 1) {
    if (StartsUpperOrDigit(TrimView(next))) {
      out += line;
    } else {
      out += line.substr(0, line.size() - 1);
    }
    out += '\n';
    return;
  }
  out += line;
  out += '\r';
}

// A double quote, the value with inner double quotes doubled, a double quote.
void AppendCsvValue(std::string& out, std::string_view value) {
  out += '"';
  for (;;) {
    const std::size_t quote = value.find('"');
    if (quote == std::string_view::npos) break;
    out.append(value.data(), quote + 1);
    out += '"';
    value.remove_prefix(quote + 1);
  }
  out += value;
  out += '"';
}

// The articles' indices ordered by one text of theirs (ordinal, equal texts in
// file order), with the text beside each index so that comparisons need not
// reach into the articles. Files are often sorted already; that costs one pass.
using KeyIndex = std::vector<std::pair<std::string_view, std::uint32_t>>;

template <typename KeyOf>
KeyIndex SortedBy(std::size_t count, KeyOf key_of) {
  KeyIndex keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = {key_of(i), static_cast<std::uint32_t>(i)};
  const auto less = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(keys.begin(), keys.end(), less)) {
    std::stable_sort(keys.begin(), keys.end(), less);
  }
  return keys;
}

// The first index whose text equals key, or UINT32_MAX.
std::uint32_t FindFirst(const KeyIndex& keys, std::string_view key) {
  auto it = std::lower_bound(keys.begin(), keys.end(), key,
                             [](const auto& e, std::string_view k) { return e.first < k; });
  return it != keys.end() && it->first == key ? it->second : UINT32_MAX;
}

// Powers of ten as text: index n holds 10^n.
constexpr std::string_view kPowersOfTen[] = {"1",
                                             "10",
                                             "100",
                                             "1000",
                                             "10000",
                                             "100000",
                                             "1000000",
                                             "10000000",
                                             "100000000",
                                             "1000000000",
                                             "10000000000",
                                             "100000000000",
                                             "1000000000000",
                                             "10000000000000",
                                             "100000000000000",
                                             "1000000000000000",
                                             "10000000000000000",
                                             "100000000000000000",
                                             "1000000000000000000"};

std::string_view PriceUnitTextV4(std::string_view field) {
  const std::int64_t code = IntOf(field, -1);
  // Code 4 stands for 1000 like code 3, and the codes above it lag one
  // power behind: the table as existing price lists were converted with.
  if (code >= 1 && code <= 3) return kPowersOfTen[code];
  if (code >= 4 && code <= 9) return kPowersOfTen[code - 1];
  return kPowersOfTen[0];
}

// Version 5 files carry 1 for a price per piece: 1-4 are codes for 1 to
// 1000, a literal power of ten is that quantity, anything else means 1.
std::string_view PriceUnitTextV5(std::string_view field) {
  std::int64_t value = IntOf(field, 0);
  if (value >= 1 && value <= 4) return kPowersOfTen[value - 1];
  int exponent = 0;
  while (value >= 10 && value % 10 == 0) {
    value /= 10;
    ++exponent;
  }
  return value == 1 ? kPowersOfTen[exponent] : kPowersOfTen[0];
}

}  // namespace

namespace datanorm {

std::string FormattedPrice(std::string_view field) {
  if (field.empty() || field.size() > 20) return {};
  const char sep = CurrentNumberFormat().decimal_separator;
  std::string out;
  if (field.size() == 1) {
    out += sep;
    out += '0';
    out += field;
  } else {
    out += field.substr(0, field.size() - 2);
    out += sep;
    out += field.substr(field.size() - 2);
  }
  return out;
}

std::string PriceUnitV4(std::string_view field) {
  return std::string(PriceUnitTextV4(field));
}

std::string PriceUnitV5(std::string_view field) {
  return std::string(PriceUnitTextV5(field));
}

std::string TidyLongText(std::string_view text) {
  if (text.empty()) return {};
  // Every byte becomes at most two ("." -> ". ", CR LF -> "<br>").
  std::string out(text.size() * 2 + 1, '\0');
  char* o = out.data();
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char c = *p;
    if (c == '\r') {
      if (p + 1 < end && p[1] == '\n') {
        std::memcpy(o, "<br>", 4);
        o += 4;
        p += 2;
        continue;
      }
      *o++ = ' ';
    } else if (c == '.' || c == ',') {
      *o++ = c;
      // A separator inside a number ("3,5", "10.000") keeps its digits together.
      const bool in_number = p > text.data() && IsDigit(p[-1]) && p + 1 < end && IsDigit(p[1]);
      if (!in_number) *o++ = ' ';
    } else if (c != '\n') {  // LF joins the lines
      *o++ = c;
    }
    ++p;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  out[0] = static_cast<char>(AnsiUpper(static_cast<unsigned char>(out[0])));
  std::string trimmed(TrimView(out));
  if (trimmed.empty() || trimmed.back() != '.') trimmed += '.';
  return trimmed;
}

std::string CleanText(std::string_view text) {
  std::string out(text.size(), '\0');
  char* const begin = out.data();
  char* o = begin;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (*p == '<') {
      const std::string_view rest(p, static_cast<std::size_t>(end - p));
      if (rest.substr(0, 3) == "<b>") {
        p += 3;
        continue;
      }
      if (rest.substr(0, 4) == "</b>" || rest.substr(0, 4) == "<br>") {
        p += 4;
        continue;
      }
    }
    if (*p == ' ' && o > begin && o[-1] == ' ') {
      ++p;
      continue;
    }
    *o++ = *p++;
  }
  out.resize(static_cast<std::size_t>(o - begin));
  return out;
}

}  // namespace datanorm

std::string TDataNormConverter::ConvertText(std::string_view datanorm_text, std::string_view wrg,
                                            std::string_view rab) {
  using namespace datanorm;
  const bool oem = (options & kOemToAnsi) != 0;
  std::string storage;
  const std::string_view text = DecodeText(DropBom(datanorm_text), oem, storage);
  ProgressReporter progress(static_cast<std::int64_t>(text.size()), ProgressKind::kBytes);
  const auto offset = [&](std::string_view line) {
    return static_cast<std::int64_t>(line.data() - text.data());
  };

  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  SplitAllLines(text, lines);
  version5_ = !lines.empty() && lines[0].substr(0, 6) == "V;050;";

  bool price_mode = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const char c = lines[i][0];
    if (c == 'A' || c == 'B' || c == 'T' || c == 'P') {
      price_mode = c == 'P';
      break;
    }
  }

  std::string out;
  Fields f;
  if (price_mode) {
    out += kHeaderPrices;
    out += "\r\n";
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if ((i & 0xFFF) == 0) progress.Report(offset(lines[i]));
      if (lines[i].empty() || lines[i][0] != 'P') continue;
      f.Split(lines[i]);
      for (std::size_t g = 2; g <= 20; g += 9) {
        if (f[g].empty()) break;
        AppendCsvValue(out, f[g]);
        out += ';';
        AppendCsvValue(out, FormattedPrice(f[g + 2]));
        out += ';';
        const std::int64_t flag = IntOf(f[g + 1], 0);
        AppendCsvValue(out, flag == 1 ? "Brutto" : flag == 2 ? "Netto" : "");
        out += "\r\n";
      }
    }
    progress.Finish();
    return out;
  }

  std::vector<Article> articles;
  articles.reserve(static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [](std::string_view l) { return !l.empty() && l[0] == 'A'; })));
  std::vector<TextRecord> texts;
  std::vector<std::string_view> text_lines;
  std::vector<ImageRecord> images;
  enum class Last { kNone, kA, kOther } last = Last::kNone;
  const bool per_unit = (options & kPricePerUnit) != 0;

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if ((i & 0xFFF) == 0) progress.Report(offset(line));
    if (line.empty()) continue;
    f.Split(line);
    const char type = line[0];
    if (type == 'A') {
      Article& a = articles.emplace_back();
      a.number = f[2];
      bool coded = false;  // the price is per a quantity above 1
      if (version5_) {
        a.short1 = f[3];
        a.short2 = f[4];
        a.unit = f[5];
        a.price_unit = PriceUnitTextV5(f[7]);
        a.price_raw = FormattedPrice(f[8]);
        a.long_key = f[23];
        a.image_key = f[19];
        a.discount_key = f[9];
        a.group_key = f[10];
        a.group_name = f[11];
        coded = a.price_unit != kPowersOfTen[0];
      } else {
        a.short1 = f[4];
        a.short2 = f[5];
        a.unit = f[8];
        const std::int64_t code = IntOf(f[7], -1);
        a.price_unit = PriceUnitTextV4(f[7]);
        a.price_raw = FormattedPrice(f[9]);
        a.long_key = f[12];
        a.discount_key = f[10];
        a.group_key = f[11];
        coded = code >= 1 && code <= 9;
      }
      if (per_unit && coded) {
        const double quantity = TextToFloatDef(a.price_unit, 1);
        a.price = FloatToText(TextToFloatDef(a.price_raw, 0) / quantity);
      } else {
        a.price = a.price_raw;
      }
      last = Last::kA;
    } else if (type == 'B') {
      const std::string_view packing = IntOf(f[13], 1) >= 2 ? f[13] : std::string_view();
      Article& b = last == Last::kA ? articles.back() : articles.emplace_back();
      b.match = f[3];
      b.packing = packing;
      last = Last::kOther;
    } else if (type == 'T') {
      TextRecord& t = texts.emplace_back();
      t.key = f[2];
      t.first = static_cast<std::uint32_t>(text_lines.size());
      if (version5_) {
        text_lines.push_back(f[5]);
      } else {
        for (std::size_t k = 6; k < f.size(); k += 3) text_lines.push_back(f[k]);
      }
      t.count = static_cast<std::uint32_t>(text_lines.size() - t.first);
      last = Last::kOther;
    } else if (type == 'G' && version5_) {
      ImageRecord& g = images.emplace_back();
      g.key = f[2];
      g.file = std::string(f[5]) + "." + std::string(f[6]);
      last = Last::kOther;
    }
  }

  const bool format_long = (options & kFormatLongText) != 0;
  if (merge == kMergeTexts) {
    // Long texts: each T record goes to the first article (in file order)
    // with its key; the records of one article keep file order.
    const KeyIndex by_long_key =
        SortedBy(articles.size(), [&](std::size_t i) { return articles[i].long_key; });
    std::vector<std::uint32_t> owner(texts.size(), UINT32_MAX);
    std::vector<std::uint32_t> start(articles.size() + 1, 0);
    for (std::size_t r = 0; r < texts.size(); ++r) {
      const std::string_view key = texts[r].key;
      if (key.empty()) continue;
      if (r > 0 && texts[r - 1].key == key) {
        owner[r] = owner[r - 1];  // a run of one key needs one search
      } else {
        owner[r] = FindFirst(by_long_key, key);
      }
      if (owner[r] != UINT32_MAX) ++start[owner[r] + 1];
    }
    for (std::size_t a = 0; a < articles.size(); ++a) start[a + 1] += start[a];
    std::vector<std::uint32_t> records(start.back());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t r = 0; r < texts.size(); ++r) {
      if (owner[r] != UINT32_MAX) records[fill[owner[r]]++] = static_cast<std::uint32_t>(r);
    }
    std::vector<std::string_view> article_lines;
    for (std::size_t a = 0; a < articles.size(); ++a) {
      if (start[a] == start[a + 1]) continue;
      article_lines.clear();
      for (std::uint32_t k = start[a]; k < start[a + 1]; ++k) {
        const TextRecord& t = texts[records[k]];
        article_lines.insert(article_lines.end(), text_lines.begin() + t.first,
                             text_lines.begin() + t.first + t.count);
      }
      std::string& long_text = articles[a].long_text;
      for (std::size_t k = 0; k < article_lines.size(); ++k) {
        if (format_long) {
          AppendMarked(long_text, article_lines[k],
                       k + 1 < article_lines.size() ? article_lines[k + 1] : std::string_view());
        } else if (!TrimView(article_lines[k]).empty()) {
          if (!long_text.empty()) long_text += "<br>";
          long_text += TrimView(article_lines[k]);
        }
      }
    }

    if (version5_ && !images.empty()) {
      const KeyIndex by_image_key =
          SortedBy(articles.size(), [&](std::size_t i) { return articles[i].image_key; });
      for (const ImageRecord& g : images) {
        if (g.key.empty()) continue;
        const std::uint32_t found = FindFirst(by_image_key, g.key);
        if (found == UINT32_MAX) continue;
        std::string& list = articles[found].images;
        if (!list.empty()) list += " \xAC ";
        list += "file://";
        list += g.file;
      }
    }
  }

  const std::vector<GroupEntry> rab_entries = ReadGroups(rab, oem);
  const std::vector<GroupEntry> wrg_entries = ReadGroups(wrg, oem);
  const auto needs_cleaning = [](std::string_view t) {
    return t.find('<') != std::string_view::npos || t.find("  ") != std::string_view::npos;
  };
  for (Article& a : articles) {
    if (format_long && !a.long_text.empty()) a.long_text = TidyLongText(a.long_text);
    if ((options & kCleanShortTexts) &&
        (needs_cleaning(a.short1) || needs_cleaning(a.short2) || needs_cleaning(a.match))) {
      // One buffer holds the three cleaned texts; the views are set once it
      // no longer grows.
      const std::string s1 = CleanText(a.short1);
      const std::string s2 = CleanText(a.short2);
      const std::string m = CleanText(a.match);
      a.cleaned = s1 + s2 + m;
      const std::string_view all = a.cleaned;
      a.short1 = all.substr(0, s1.size());
      a.short2 = all.substr(s1.size(), s2.size());
      a.match = all.substr(s1.size() + s2.size());
    }
    if ((options & kCleanLongText) && needs_cleaning(a.long_text)) {
      a.long_text = CleanText(a.long_text);
    }
    if (const GroupEntry* e = FindGroup(rab_entries, a.discount_key)) {
      a.group_text = e->text;
      if (e->price_routine) a.purchase = PurchasePrice(*e, a.price);
    }
    if (const GroupEntry* e = FindGroup(wrg_entries, a.group_key)) {
      if (!e->text.empty()) a.group_text = e->text;
    }
    if (a.group_text.empty()) a.group_text = a.group_name;
  }

  const KeyIndex order =
      SortedBy(articles.size(), [&](std::size_t i) { return articles[i].short1; });

  out.reserve(text.size());
  out += kHeaderV4;
  if (version5_) out += ";Bilder";
  out += "\r\n";
  std::string text_value;
  for (const auto& entry : order) {
    const Article& a = articles[entry.second];
    text_value.assign(TrimView(a.short1));
    text_value += ' ';
    text_value += a.short2;
    const std::string_view fields[] = {a.number,  text_value,  a.price,      a.price_raw,
                                       a.unit,    a.long_text, a.match,      a.price_unit,
                                       a.packing, a.group_key, a.group_text, a.purchase};
    bool first = true;
    for (std::string_view v : fields) {
      if (!first) out += ';';
      first = false;
      AppendCsvValue(out, v);
    }
    if (version5_) {
      out += ';';
      AppendCsvValue(out, a.images);
    }
    out += "\r\n";
  }
  progress.Finish();
  return out;
}

void TDataNormConverter::Convert() {
  platform::Env& env = platform::Env::Current();
  auto read = [&](const std::string& path) {
    std::string bytes;
    if (FileExists(path)) bytes = env.ReadFile(path);
    return bytes;
  };
  // Side files beside the input: same name, extension .WRG / .RAB (either case).
  auto side = [&](const char* upper, const char* lower) {
    const std::string ext = ExtractFileExt(input_file);
    const std::string base = input_file.substr(0, input_file.size() - ext.size());
    if (FileExists(base + upper)) return read(base + upper);
    return read(base + lower);
  };
  const std::string datanorm_text = read(input_file);
  const std::string csv = ConvertText(datanorm_text, side(".WRG", ".wrg"), side(".RAB", ".rab"));
  ForceFolder(ExtractFilePath(output_file));
  FileWriteStream stream(output_file);
  stream.Write(csv.data(), csv.size());
  stream.Commit();
}

std::string ConvertDataNorm(const std::string& input_file) {
  TDataNormConverter converter;
  converter.input_file = input_file;
  converter.output_file = TempFolder() + "ConvertDataNorm.csv";
  converter.options = TDataNormConverter::kAllOptions;
  converter.merge = TDataNormConverter::kMergeTexts;
  try {
    platform::Env& env = platform::Env::Current();
    if (env.FileExists(converter.output_file)) env.DeleteFile(converter.output_file);
    converter.Convert();
  } catch (const std::exception&) {
    // The caller falls back to offering the file itself as CSV.
    return {};
  }
  return converter.output_file;
}

}  // namespace av
