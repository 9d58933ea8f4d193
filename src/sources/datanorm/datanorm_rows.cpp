/*
 * Formats the article rows. GroupTable loads a side file into a list sorted by key, RowWriter
 * turns one article of the catalog into one CSV line, and WriteRows drives a RowWriter over all
 * ranks in batches. For catalogs of at least kParallelFrom articles on more than one core,
 * WriteRows hands each round to a RowCrew instead. The crew cuts the round into consecutive parts
 * and formats them on the converting thread and up to three helpers, each with its own RowWriter
 * and buffer. The buffers are handed on in part order, so the rows keep the catalog's order.
 */
#include "sources/datanorm/datanorm_rows.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "common/number_format.h"

namespace av::datanorm {
namespace {

// Kind 1 takes value percent off, so 100 at value 20 gives 80; kind 2 takes (10 - value) tenths
// off, so 100 at value 8 gives 80. Any other kind, an empty price or one that does not parse gives
// the empty text.
std::string PurchasePrice(const GroupEntry& entry, const std::string& price) {
  double p = 0;
  if (price.empty() || !TryTextToFloat(price, p)) return {};
  if (entry.kind == 1) return FloatToText(p - p * entry.value / 100);
  if (entry.kind == 2) return FloatToText(p - p * (10 - entry.value) / 10);
  return {};
}

// Rows are formatted in batches of this many articles; a catalog of fewer
// than kParallelFrom articles is formatted by the converting thread alone.
constexpr std::size_t kBatch = 2048;
// 8192 articles; below this WriteRows starts no helper threads.
constexpr std::size_t kParallelFrom = 4 * kBatch;
// How far ahead of the row being written its lines are fetched.
constexpr std::size_t kAhead = 8;

void WriteRange(RowWriter& writer, const ArticleCatalog& catalog, std::size_t from, std::size_t to,
                std::string& out) {
  for (std::size_t rank = from; rank < to; ++rank) {
    // Prefetching stops kAhead rows before the end, so it never reaches a rank outside [from, to).
    if (rank + kAhead < to) catalog.Prefetch(rank + kAhead);
    writer.Write(rank, out);
  }
}

// Helper threads that format rows in rounds: each round's range is cut into
// one part per thread, part 0 for the converting thread, each written into
// the thread's own buffer. The buffers are handed on in order between rounds.
class RowCrew {
 public:
  // Buffers and error slots are sized for every requested helper, but parts_ counts only the
  // threads actually started plus the converting thread, so any buffer beyond parts_ is never
  // written.
  RowCrew(const RowSources& sources, unsigned helpers) : sources_(sources) {
    buffers_.resize(helpers + 1);
    errors_.resize(helpers + 1);
    threads_.reserve(helpers);
    for (unsigned i = 1; i <= helpers; ++i) {
      try {
        // Helper i owns part i, with its buffer and error slot.
        threads_.emplace_back([this, i] { Help(i); });
      } catch (const std::exception&) {
        break;  // fewer helpers then; the work gets done all the same
      }
    }
    parts_ = threads_.size() + 1;
  }

  // Setting stop_ under the lock before notifying ensures each waiting helper sees it and returns,
  // so every join ends; this also runs when Round throws.
  ~RowCrew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  RowCrew(const RowCrew&) = delete;
  RowCrew& operator=(const RowCrew&) = delete;

  std::size_t parts() const { return parts_; }
  std::string& buffer(std::size_t part) { return buffers_[part]; }

  // Formats the rows of [from, to); rethrows the first failure of a thread.
  void Round(std::size_t from, std::size_t to) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      from_ = from;
      to_ = to;
      finished_ = 0;
      // Bumping round_ is what releases the helpers: each compares it with the last round it
      // served, so a notify sent before a helper starts waiting is not lost.
      ++round_;
    }
    start_.notify_all();
    // The converting thread formats part 0 itself with writer_ while the helpers work.
    Format(0, writer_);
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits only for the started helpers; part 0 is already done at this point.
    done_.wait(lock, [this] { return finished_ == threads_.size(); });
    for (std::exception_ptr& error : errors_) {
      // Slots are checked in part order, so the earliest part's failure is thrown; exchange clears
      // the slot so it is not thrown again.
      if (error) std::rethrow_exception(std::exchange(error, nullptr));
    }
  }

 private:
  void Format(std::size_t part, RowWriter& writer) {
    // Ceiling division gives each part per rows, and the min clamps keep later parts inside the
    // range: 1000 rows in 3 parts give 334, 334 and 332 rows, and 2 rows in 3 parts leave the last
    // part empty (from = to = 2).
    const std::size_t per = (to_ - from_ + parts_ - 1) / parts_;
    const std::size_t from = std::min(to_, from_ + part * per);
    const std::size_t to = std::min(to_, from + per);
    try {
      WriteRange(writer, sources_.catalog, from, to, buffers_[part]);
    } catch (...) {
      // The failure is stored rather than thrown, so a helper stays in its loop and Round rethrows
      // it on the converting thread.
      errors_[part] = std::current_exception();
    }
  }

  void Help(std::size_t part) {
    // Each helper has a RowWriter of its own, since a RowWriter's scratch buffers belong to one
    // thread.
    RowWriter writer(sources_);
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Wakes for a round not yet served or for stop_; the range fields that Format reads were
        // set under this lock before round_ changed.
        start_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
      }
      Format(part, writer);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // finished_ is counted under the lock and done_ is notified after the lock is released;
        // Round's predicate rechecks the count.
        ++finished_;
      }
      done_.notify_one();
    }
  }

  const RowSources& sources_;
  // sources_ is declared above, so it is already bound when this writer is built.
  RowWriter writer_{sources_};
  std::vector<std::string> buffers_;
  std::vector<std::exception_ptr> errors_;
  std::vector<std::thread> threads_;
  std::size_t parts_ = 1;

  // Guarded by mutex_ (read by the helpers after a round has started).
  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  std::uint64_t round_ = 0;
  std::size_t from_ = 0;
  std::size_t to_ = 0;
  std::size_t finished_ = 0;
  bool stop_ = false;
};

}  // namespace

GroupTable::GroupTable(std::string_view bytes, bool oem) {
  // A UTF-8 byte order mark is dropped before decoding.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const FileText text(bytes, oem);
  Fields f;
  std::string scratch;
  const char* const end = text.bytes().data() + text.bytes().size();
  for (const char* p = text.bytes().data(); p < end;) {
    std::string_view line;
    p = NextLine(p, end, line);
    line = text.Decode(line, scratch);
    f.Split(line);
    // Every line yields an entry; a line that is neither an R nor an S record gives one with an
    // empty key.
    GroupEntry entry;
    if (!line.empty() && line[0] == 'R') {
      entry.key = std::string(f[2]);
      entry.kind = IntOf(f[3], 0);
      // The value goes through FormattedPrice before parsing and is 0 when it does not parse.
      entry.value = TextToFloatDef(FormattedPrice(f[4]), 0);
      entry.text = std::string(f[5]);
      entry.price_routine = true;
    } else if (!line.empty() && line[0] == 'S') {
      entry.key = std::string(f[2]);
      entry.text = std::string(f[3]);
    }
    entries_.push_back(std::move(entry));
  }
  // Stable, so equal keys keep file order and Find returns the first one in the file.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const GroupEntry& a, const GroupEntry& b) { return a.key < b.key; });
}

const GroupEntry* GroupTable::Find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const GroupEntry& e, std::string_view k) { return e.key < k; });
  // lower_bound gives the first entry not below key; it counts only when its key is equal.
  return it != entries_.end() && it->key == key ? &*it : nullptr;
}

std::string_view RowWriter::Cleaned(std::string_view text, std::string& scratch) const {
  // After cleaning, the returned view points into scratch, so it is valid only until scratch is
  // reused.
  if (!s_.options.clean_short_texts || !NeedsCleaning(text)) return text;
  CleanTextTo(text, scratch);
  return scratch;
}

void RowWriter::BuildLongText(std::uint32_t article) {
  // The article's records in Windows-1252, one line each, then their text
  // fields: one in version 5, every third from field 6 on in version 4.
  const bool by_table = s_.text.by_table();
  pieces_.clear();
  text_lines_.clear();
  // pieces_ keeps an offset into text_lines_ rather than a view, since appending may reallocate
  // text_lines_; each decoded line is later read as raw.size() bytes from its offset.
  s_.catalog.ForEachTextLine(article, [&](std::string_view raw) {
    pieces_.emplace_back(raw, text_lines_.size());
    if (by_table) s_.text.AppendDecoded(text_lines_, raw);
  });
  lines_.clear();
  for (const auto& [raw, at] : pieces_) {
    t_.Split(by_table ? std::string_view(text_lines_).substr(at, raw.size()) : raw);
    if (s_.version5) {
      lines_.push_back(t_[5]);
    } else {
      // Version 4 takes fields 6, 9, 12 and so on.
      for (std::size_t k = 6; k < t_.size(); k += 3) lines_.push_back(t_[k]);
    }
  }
  long_text_.clear();
  const bool format = s_.options.format_long_text;
  for (std::size_t k = 0; k < lines_.size(); ++k) {
    if (format) {
      // Each line is passed together with the line after it, which is empty after the last line.
      AppendMarkedLine(long_text_, lines_[k],
                       k + 1 < lines_.size() ? lines_[k + 1] : std::string_view());
    } else if (!TrimView(lines_[k]).empty()) {
      if (!long_text_.empty()) long_text_ += "<br>";
      long_text_ += TrimView(lines_[k]);
    }
  }
  if (format && !long_text_.empty()) {
    // Swapping keeps the capacity of both buffers for the next article.
    TidyLongTextTo(long_text_, finished_);
    std::swap(long_text_, finished_);
  }
  if (s_.options.clean_long_text) {
    CleanTextTo(long_text_, finished_);
    std::swap(long_text_, finished_);
  }
}

void RowWriter::BuildImages(std::uint32_t article) {
  images_.clear();
  s_.catalog.ForEachImageLine(article, [&](std::string_view raw) {
    const std::string_view line = s_.text.Decode(raw, image_line_);
    if (!images_.empty()) images_ += " \xAC ";
    images_ += "file://";
    images_ += FieldAt(line, 5);
    images_ += '.';
    images_ += FieldAt(line, 6);
  });
}

void RowWriter::Write(std::size_t rank, std::string& out) {
  const ArticleCatalog& catalog = s_.catalog;
  const bool v5 = s_.version5;
  const std::uint32_t article = catalog.Article(rank);
  a_.Split(s_.text.Decode(catalog.ALine(article), a_line_));
  b_.Split(s_.text.Decode(catalog.BLine(article), b_line_));

  const std::string_view short1 = catalog.ShortText(rank);
  const std::string_view short2 = Cleaned(a_[v5 ? 4 : 5], short2_);
  const std::string_view unit = a_[v5 ? 5 : 8];
  const std::string_view discount_key = a_[v5 ? 9 : 10];
  const std::string_view group_key = a_[v5 ? 10 : 11];
  const std::string_view group_name = v5 ? a_[11] : std::string_view();
  const std::string_view match = Cleaned(b_[3], match_);
  // The packing unit appears only when it reads as 2 or more; an empty or unparsable field counts
  // as 1 and gives no value.
  const std::string_view packing = IntOf(b_[13], 1) >= 2 ? b_[13] : std::string_view();

  std::string_view price_unit;
  std::string price_raw;
  std::string price;
  // Without an A record, both prices stay empty, and so does the purchase price.
  if (catalog.HasA(article)) {
    bool coded = false;  // the price is per a quantity above 1
    if (v5) {
      price_unit = PriceUnitTextV5(a_[7]);
      price_raw = FormattedPrice(a_[8]);
      coded = price_unit != "1";
    } else {
      const std::int64_t code = IntOf(a_[7], -1);
      price_unit = PriceUnitTextV4(a_[7]);
      price_raw = FormattedPrice(a_[9]);
      // In version 4, codes 1 to 9 mark a price for more than one unit, and the price unit text
      // gives the quantity.
      coded = code >= 1 && code <= 9;
    }
    if (s_.options.price_per_unit && coded) {
      const double quantity = TextToFloatDef(price_unit, 1);
      // A coded price is divided by its quantity, so 250 per 100 gives 2.5; a price unit that does
      // not parse counts as 1.
      price = FloatToText(TextToFloatDef(price_raw, 0) / quantity);
    } else {
      price = price_raw;
    }
  }

  BuildLongText(article);
  if (v5) BuildImages(article);

  std::string_view group_text;
  std::string purchase;
  if (const GroupEntry* e = s_.rab.Find(discount_key)) {
    group_text = e->text;
    // The purchase price is derived from price, which is the per-unit value when that option
    // divided it.
    if (e->price_routine) purchase = PurchasePrice(*e, price);
  }
  if (const GroupEntry* e = s_.wrg.Find(group_key)) {
    // A non-empty goods-group text overrides the discount-group text; the version 5 group name is
    // used only when both are empty.
    if (!e->text.empty()) group_text = e->text;
  }
  if (group_text.empty()) group_text = group_name;

  text_value_.assign(TrimView(short1));
  // The space is added even when short2 is empty.
  text_value_ += ' ';
  text_value_ += short2;
  // The twelve values follow the order of the article header's columns; Preis_Ohne_Preiseinheit is
  // price_raw and Code is match.
  const std::string_view values[] = {a_[2], text_value_, price,   price_raw, unit,       long_text_,
                                     match, price_unit,  packing, group_key, group_text, purchase};
  bool first = true;
  for (std::string_view v : values) {
    if (!first) out += ';';
    first = false;
    AppendCsvValue(out, v);
  }
  // Version 5 rows carry a thirteenth column with the images, matching the extra Bilder header
  // column.
  if (v5) {
    out += ';';
    AppendCsvValue(out, images_);
  }
  out += "\r\n";
}

void WriteRows(const RowSources& sources, std::string& out,
               const std::function<void(std::string&)>& flush) {
  const ArticleCatalog& catalog = sources.catalog;
  const std::size_t count = catalog.size();
  const unsigned cores = std::thread::hardware_concurrency();
  // At most three helpers, from min(cores, 4) - 1; a zero from hardware_concurrency fails cores >
  // 1 and gives none.
  const unsigned helpers = count >= kParallelFrom && cores > 1 ? std::min(cores, 4u) - 1 : 0;
  if (helpers == 0) {
    RowWriter writer(sources);
    for (std::size_t from = 0; from < count; from += kBatch) {
      WriteRange(writer, catalog, from, std::min(count, from + kBatch), out);
      // Flushing is checked once per batch, so a block can pass kOutputBlock by up to one batch of
      // rows.
      if (flush && out.size() >= kOutputBlock) flush(out);
    }
    return;
  }
  RowCrew crew(sources, helpers);
  // Whatever is already in out, such as the header, must go out before the first round's buffers
  // to keep the output in order.
  if (flush) flush(out);
  // Each part of a round gets about one batch.
  const std::size_t round = kBatch * crew.parts();
  for (std::size_t from = 0; from < count; from += round) {
    crew.Round(from, std::min(count, from + round));
    for (std::size_t part = 0; part < crew.parts(); ++part) {
      std::string& buffer = crew.buffer(part);
      if (flush) {
        // Every buffer is flushed after each round whatever its size, so all buffers start the
        // next round empty.
        flush(buffer);
      } else {
        out += buffer;
        buffer.clear();
      }
    }
  }
}

}  // namespace av::datanorm
