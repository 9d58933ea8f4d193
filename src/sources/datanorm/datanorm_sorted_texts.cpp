/*
 * Keeps texts in arena storage and orders articles by them, comparing bytes as unsigned values.
 * SortedTexts stores each text with its adding index as the article, sorts with equal texts in
 * article order, then looks texts up, trying the entry after the last hit before a binary search.
 * TextOrder interns each article's text in a linear-probing hash table. Its Sort then releases the
 * table and fills order_ with the articles ranked by their text, which Prefetch reads.
 */
#include "sources/datanorm/datanorm_sorted_texts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "sources/datanorm/datanorm_text.h"

namespace av::datanorm {
namespace {

// Eight bytes from `at` as a big-endian number (zeros after the end):
// numbers of the first 16 bytes are in the order of the texts, except that
// texts equal in them need a comparison.
std::uint64_t Prefix(std::string_view text, std::size_t at) {
  std::uint64_t prefix = 0;
  for (std::size_t i = at; i < at + 8; ++i) {
    // Zero padding makes a text shorter than the window read as if followed by zero bytes; Sort
    // settles such ties with CompareTexts.
    prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  }
  return prefix;
}

}  // namespace

int CompareTexts(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // On little-endian machines eight bytes are compared at once; only the first differing word is
    // examined byte by byte.
    for (; i + 8 <= n; i += 8) {
      std::uint64_t x;
      std::uint64_t y;
      std::memcpy(&x, a.data() + i, 8);
      std::memcpy(&y, b.data() + i, 8);
      if (x != y) {
        // The lowest set bit of x ^ y lies in the first differing byte: if bytes 0 to 2 agree and
        // byte 3 differs, the count is 24 to 31 and the index 3.
        i += static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
      }
    }
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) {
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
  }
  // When the common bytes are equal, the shorter text comes first, so "ab" sorts before "abc".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

std::string_view TextArena::Copy(std::string_view text) {
  constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  // An empty text takes no storage and returns an empty view.
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A text that does not fit opens a new block of at least 1 MiB, or larger for a longer text,
    // and the rest of the old block goes unused. Blocks are never freed or moved, so each returned
    // view lives as long as the arena.
    left_ = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(left_));
    free_ = blocks_.back().get();
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view copy(free_, text.size());
  free_ += text.size();
  left_ -= text.size();
  return copy;
}

void SortedTexts::Add(std::string_view text) {
  const std::string_view copy = arena_.Copy(text);
  // The article is the adding index, 0 for the first text.
  entries_.push_back({copy.data(), copy.size(), static_cast<std::uint32_t>(entries_.size())});
}

void SortedTexts::Sort() {
  const auto less = [](const Entry& a, const Entry& b) {
    return CompareTexts(a.text(), b.text()) < 0;
  };
  // Files are often sorted already; that costs one pass.
  if (std::is_sorted(entries_.begin(), entries_.end(), less)) return;
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    const int c = CompareTexts(a.text(), b.text());
    // Ties are broken by article, which gives a fixed order without a stable sort.
    return c != 0 ? c < 0 : a.article < b.article;
  });
}

std::uint32_t SortedTexts::FindFirst(std::string_view text) {
  // Records usually follow their articles in file order: the place after the
  // last hit is worth a look before searching.
  std::size_t at = hint_;
  // The hint counts only if it holds the text and starts its run, which is exactly the entry
  // lower_bound would find; the search relies on Sort having run.
  if (!(at < entries_.size() && entries_[at].text() == text &&
        (at == 0 || entries_[at - 1].text() != text))) {
    const auto it = std::lower_bound(
        entries_.begin(), entries_.end(), text,
        [](const Entry& e, std::string_view t) { return CompareTexts(e.text(), t) < 0; });
    if (it == entries_.end() || it->text() != text) return kNone;
    at = static_cast<std::size_t>(it - entries_.begin());
  }
  // The next call first tries the entry right after this one.
  hint_ = at + 1;
  return entries_[at].article;
}

void TextOrder::Add(std::string_view text) {
  // The table starts at 1024 slots and only ever doubles, so its size stays a power of two and the
  // mask replaces a modulo.
  if (slots_.empty()) slots_.assign(1024, 0);
  const std::size_t hash = std::hash<std::string_view>{}(text);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  // Linear probing, where a slot holds id + 1 and 0 marks it empty.
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Distinct& d = distinct_[slots_[slot] - 1];
    if (d.hash == hash && d.text() == text) {
      // A repeated text records the existing id for this article and stores nothing new.
      ids_.push_back(slots_[slot] - 1);
      return;
    }
  }
  const std::string_view copy = arena_.Copy(text);
  distinct_.push_back({copy.data(), copy.size(), hash});
  const auto id = static_cast<std::uint32_t>(distinct_.size() - 1);
  slots_[slot] = id + 1;
  ids_.push_back(id);
  // The table doubles once more than half its slots are used, so probing always finds an empty
  // slot.
  if (distinct_.size() * 2 > slots_.size()) Grow();
}

void TextOrder::Grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t id = 0; id < distinct_.size(); ++id) {
    // Rehoming uses the stored hashes, so no text is hashed again.
    std::size_t slot = distinct_[id].hash & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(id + 1);
  }
  slots_.swap(slots);
}

void TextOrder::Prefetch(std::size_t rank, int step) const {
  const std::uint32_t article = order_[rank];
  if (step == 0) {
    // Each step reads what the step before it fetches: step 1 loads ids_[article], and step 2 also
    // loads the Distinct entry.
    PrefetchBytes(&ids_[article]);
  } else if (step == 1) {
    PrefetchBytes(&distinct_[ids_[article]]);
  } else {
    PrefetchBytes(distinct_[ids_[article]].data);
  }
}

void TextOrder::Sort() {
  // Releases the hash table's memory before sorting.
  slots_ = std::vector<std::uint32_t>();
  // The distinct texts in order; most comparisons end in the first 16
  // bytes kept beside the number, without a look at the texts.
  struct Key {
    std::uint64_t head;
    std::uint64_t next;
    std::uint32_t id;
  };
  std::vector<Key> keys(distinct_.size());
  for (std::size_t id = 0; id < distinct_.size(); ++id) {
    const std::string_view text = distinct_[id].text();
    keys[id] = {Prefix(text, 0), Prefix(text, 8), static_cast<std::uint32_t>(id)};
  }
  std::sort(keys.begin(), keys.end(), [this](const Key& a, const Key& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    return CompareTexts(distinct_[a.id].text(), distinct_[b.id].text()) < 0;
  });
  // Articles by the place of their text, equal texts in article order.
  std::vector<std::uint32_t> rank_of(distinct_.size());
  for (std::size_t rank = 0; rank < keys.size(); ++rank) {
    rank_of[keys[rank].id] = static_cast<std::uint32_t>(rank);
  }
  std::vector<std::uint32_t> start(distinct_.size() + 1, 0);
  // A counting sort: start[r + 1] first counts the articles whose text has rank r, and the prefix
  // sums turn the counts into first positions.
  for (std::uint32_t id : ids_) ++start[rank_of[id] + 1];
  for (std::size_t r = 0; r < keys.size(); ++r) start[r + 1] += start[r];
  order_.resize(ids_.size());
  for (std::size_t article = 0; article < ids_.size(); ++article) {
    // Walking the articles in ascending order keeps equal texts in article order: ids_ [1, 0, 1]
    // with text 1 ranked first gives start [0, 2, 3] and order_ [0, 2, 1].
    order_[start[rank_of[ids_[article]]]++] = static_cast<std::uint32_t>(article);
  }
}

}  // namespace av::datanorm
