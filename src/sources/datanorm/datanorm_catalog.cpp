/*
 * Builds the lean article catalog of a DATANORM file. Read walks every line once: it records A and
 * B lines as articles and T and G lines as records, and collects the sort keys as it goes.
 * MergeTexts then sorts the long-text and image keys and regroups the records by article, and
 * SortByShortText orders the articles. Prefetch serves the later walk over that order, and fields
 * are only ever decoded again from line offsets into the file's bytes.
 */
#include "sources/datanorm/datanorm_catalog.h"

#include <algorithm>

#include "common/error.h"
#include "common/progress.h"

namespace av::datanorm {

void ArticleCatalog::Prefetch(std::size_t rank) const {
  // Three steps, each relying on what the step before fetched a few rows
  // earlier: the article's entries, then the places of its lines, then the
  // lines.
  const char* const bytes = text_.bytes().data();
  // The distances 12, 8 and 4 match the three steps. By the time rank + 4 is reached, its article
  // entry was fetched at rank + 12 and its record places at rank + 8.
  if (rank + 12 < order_.size()) {
    PrefetchBytes(&articles_[order_.Article(rank + 12)]);
    order_.Prefetch(rank + 12, 0);
  }
  if (rank + 8 < order_.size()) {
    const Lines& lines = articles_[order_.Article(rank + 8)];
    // texts_ is empty without merge, and an article at the end with no records starts at
    // texts_.size(), so the index is checked first.
    if (lines.texts < texts_.size()) PrefetchBytes(&texts_[lines.texts]);
    order_.Prefetch(rank + 8, 1);
  }
  if (rank + 4 < order_.size()) {
    const std::uint32_t article = order_.Article(rank + 4);
    const Lines& lines = articles_[article];
    // An article made from a lone B line has kNoLine as its A offset, so there are no bytes to
    // fetch.
    if (lines.a != kNoLine) {
      PrefetchBytes(bytes + lines.a);
      PrefetchBytes(bytes + lines.a + 64);
      PrefetchBytes(bytes + lines.a + 128);
    }
    if (lines.b != kNoLine) PrefetchBytes(bytes + lines.b);
    // The first few long-text records; a long text of many more is rare.
    const std::size_t end =
        std::min<std::size_t>(End(article, &Lines::texts, texts_), lines.texts + std::size_t{4});
    for (std::size_t k = lines.texts; k < end; ++k) {
      PrefetchBytes(bytes + texts_[k]);
      PrefetchBytes(bytes + texts_[k] + 64);
    }
    order_.Prefetch(rank + 4, 2);
  }
}

void ArticleCatalog::Read(std::uint64_t from, ProgressReporter& progress) {
  const std::string_view bytes = text_.bytes();
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  enum class Last { kNone, kA, kOther } last = Last::kNone;
  std::string_view line;
  std::size_t count = 0;
  for (const char* p = begin + from; p < end;) {
    const char* const start = p;
    p = NextLine(p, end, line);
    // Progress is reported once every 4096 lines, when the low twelve bits of count are zero.
    if ((++count & 0xFFF) == 0) progress.Report(start - begin);
    // Records are numbered with 32 bits.
    if (count == UINT32_MAX) throw Exception("DATANORM file has too many lines");
    // Empty lines still count toward the line limit but make no record.
    if (line.empty()) continue;
    const auto offset = static_cast<std::uint64_t>(start - begin);
    switch (line[0]) {
      case 'A':
        // The record starts are left at 0 here; MergeTexts sets them later.
        articles_.push_back({offset, kNoLine, 0, 0});
        fields_.Split(line);
        AddKeys(fields_);
        last = Last::kA;
        break;
      case 'B':
        // A B record completes the A record right before it; the article
        // numbers are not compared.
        if (last == Last::kA) {
          articles_.back().b = offset;
        } else {
          // A B line without an A line before it still makes an article, with empty keys. This
          // keeps exactly one short-text entry per article in order_.
          articles_.push_back({kNoLine, offset, 0, 0});
          fields_.Split({});
          AddKeys(fields_);
        }
        // Setting kOther means a second B line after the same A line makes an article of its own.
        last = Last::kOther;
        break;
      case 'T':
        texts_.push_back(offset);
        last = Last::kOther;
        break;
      case 'G':
        // In older versions G lines are skipped without touching last, so a B line after A then G
        // still completes that A line.
        if (version5_) {
          images_.push_back(offset);
          last = Last::kOther;
        }
        break;
      default:
        break;
    }
  }
}

void ArticleCatalog::AddKeys(const Fields& a) {
  // Short text 1 is field 3 in version 5 and field 4 otherwise. The long-text key is field 23 or
  // 12, and the image key is field 19.
  std::string_view short1 = text_.Decode(a[version5_ ? 3 : 4], scratch_);
  if (clean_ && NeedsCleaning(short1)) {
    CleanTextTo(short1, cleaned_);
    short1 = cleaned_;
  }
  // The short text is added before scratch_ is decoded into again for the other keys.
  order_.Add(short1);
  if (merge_) {
    long_keys_.Add(text_.Decode(a[version5_ ? 23 : 12], scratch_));
    if (version5_) image_keys_.Add(text_.Decode(a[19], scratch_));
  }
}

void ArticleCatalog::Assign(std::vector<std::uint64_t>& records, SortedTexts& keys,
                            std::uint32_t Lines::*first) {
  std::vector<std::uint32_t> owner(records.size(), SortedTexts::kNone);
  std::vector<std::uint32_t> start(articles_.size() + 1, 0);
  std::string scratch;
  std::string previous;  // the key of the record before
  std::uint32_t previous_owner = SortedTexts::kNone;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::string_view key = text_.Decode(FieldAt(Line(records[r]), 2), scratch);
    // A record without a key belongs to no article. Clearing previous keeps an empty key from ever
    // matching the run check.
    if (key.empty()) {
      previous.clear();
      continue;
    }
    // A run of records with one key needs one search.
    const std::uint32_t found = key == previous ? previous_owner : keys.FindFirst(key);
    previous.assign(key);
    previous_owner = found;
    owner[r] = found;
    // start[found + 1] counts the records of each article, and the loop below turns these counts
    // into start positions. For example, counts 2, 0 and 1 give starts 0, 2 and 2, and
    // start.back() becomes 3.
    if (found != SortedTexts::kNone) ++start[found + 1];
  }
  for (std::size_t a = 0; a < articles_.size(); ++a) {
    start[a + 1] += start[a];
    articles_[a].*first = start[a];
  }
  std::vector<std::uint64_t> assigned(start.back());
  for (std::size_t r = 0; r < records.size(); ++r) {
    // start[owner] now serves as a write cursor, so records keep their file order within each
    // article. The first positions were already saved in the articles.
    if (owner[r] != SortedTexts::kNone) assigned[start[owner[r]]++] = records[r];
  }
  records.swap(assigned);
}

void ArticleCatalog::MergeTexts() {
  if (merge_) {
    long_keys_.Sort();
    Assign(texts_, long_keys_, &Lines::texts);
  } else {
    // Without merge the record lists are released. Every article's start stays 0, so
    // ForEachTextLine finds no lines.
    texts_ = std::vector<std::uint64_t>();
  }
  if (merge_ && version5_ && !images_.empty()) {
    image_keys_.Sort();
    Assign(images_, image_keys_, &Lines::images);
  } else {
    images_ = std::vector<std::uint64_t>();
  }
  // The key lists are needed only by Assign and are freed here.
  long_keys_ = SortedTexts();
  image_keys_ = SortedTexts();
}

void ArticleCatalog::SortByShortText() {
  order_.Sort();
}

}  // namespace av::datanorm
