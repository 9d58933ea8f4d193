#include "sources/csv_import_parser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/csv_detect.h"
#include "engine/text_lines.h"
#include "sources/import_rules.h"

namespace av {
namespace {

bool HasHighByte(std::string_view text) {
  return FindHighByte(text) != text.size();
}

}  // namespace

char* RecordChunks::Allocate(std::size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bytes > left_) {
    // The rest of the current chunk stays unused (and, never touched, takes
    // no memory).
    const std::size_t size = std::max(kChunkSize, bytes);
    // Plain pages: huge ones, measured, cost more in compaction when the
    // system makes them than they save in page faults.
    std::unique_ptr<char[]> chunk(new char[size]);
    chunks_.push_back(std::move(chunk));
    next_ = chunks_.back().get();
    left_ = size;
  }
  char* block = next_;
  next_ += bytes;
  left_ -= bytes;
  return block;
}

BlockParser::BlockParser(LineLayout layout, RecordChunks* chunks)
    : layout_(std::move(layout)), chunks_(chunks) {
  fields_.SetDelimiter(layout_.separator);
  fields_.SetQuoteChar('"');
}

void BlockParser::Parse(std::string_view text, ParsedBlock& out) {
  out.categories.clear();
  out.offsets.clear();
  out.bytes = nullptr;
  out.own_bytes = ByteBuffer();
  out.records = 0;
  out.over_limit = false;
  index_.clear();
  last_index_ = -1;
  arena_.clear();
  refs_.clear();
  // Records take about as many bytes as their lines; umlauts of
  // Windows-1252 text grow by one byte each.
  arena_.reserve(text.size() + text.size() / 8 + 1024);

  SplitTextLines(text, lines_);
  for (std::string_view line : lines_) {
    if (line.empty()) continue;
    if (!ParseLine(line, out)) {
      out.over_limit = true;
      break;
    }
  }
  Group(out);
}

bool BlockParser::ParseLine(std::string_view line, ParsedBlock& out) {
  fields_.SetDelimitedTextForImport(line);
  const std::size_t count = fields_.size();

  std::string_view category;
  if (layout_.category_column >= 0) {
    const auto column = static_cast<std::size_t>(layout_.category_column);
    if (count == 0 || count < column + 1) return true;  // no category: not imported
    category = fields_[column];
    if (HasHighByte(category)) {
      DecodeUtf8OrKeep(category, category_text_);
      category = category_text_;
    }
  }
  if (layout_.category_from_first_word) {
    CategoryFromFirstWordRule(category, words_, first_word_);
    category = first_word_;
  }
  const std::int64_t index = CategoryIndex(CategoryName(category), out);
  if (index < 0) return false;

  const std::size_t start = arena_.size();
  AppendRecordBegin(arena_);
  const std::size_t defined = layout_.field_sizes.size();
  for (std::size_t j = 0; j < defined; ++j) {
    if (j >= count) {
      AppendNullField(arena_);
      continue;
    }
    std::string_view value = fields_[j];
    const std::uint32_t size = layout_.field_sizes[j];
    const std::size_t high = FindHighByte(value);
    if (high == value.size()) {
      // Plain ASCII, the bulk of every file: nothing to decode.
      if (value.size() > size) value = value.substr(0, size);
      AppendTextField(arena_, value, value.size());
      continue;
    }
    // UTF-8 of characters the code page has is stored as it came.
    if (AppendUtf8TextField(arena_, value, size)) continue;
    DecodeUtf8OrKeep(value, value_);
    value = value_;
    if (value.size() > size) value = value.substr(0, size);
    AppendTextField(arena_, value);
  }
  AppendRecordEnd(arena_);
  refs_.push_back({static_cast<std::uint32_t>(index), start, arena_.size() - start});
  ++out.records;
  return true;
}

std::int64_t BlockParser::CategoryIndex(std::string_view name, ParsedBlock& out) {
  // Supplier files are often sorted by their category column.
  if (last_index_ >= 0 && name == out.categories[static_cast<std::size_t>(last_index_)]) {
    return last_index_;
  }
  if (auto it = index_.find(name); it != index_.end()) return last_index_ = it->second;
  if (out.categories.size() >= layout_.max_categories) return -1;
  const auto index = static_cast<std::uint32_t>(out.categories.size());
  out.categories.emplace_back(name);
  index_.emplace(out.categories.back(), index);
  return last_index_ = index;
}

void BlockParser::Group(ParsedBlock& out) {
  const std::size_t n = out.categories.size();
  out.offsets.assign(n + 1, 0);
  for (const RecordRef& ref : refs_) out.offsets[ref.category + 1] += ref.length;
  for (std::size_t i = 0; i < n; ++i) out.offsets[i + 1] += out.offsets[i];
  std::vector<std::size_t> next(out.offsets.begin(), out.offsets.end() - 1);
  char* base;
  if (chunks_ != nullptr) {
    base = chunks_->Allocate(out.offsets[n]);
  } else {
    out.own_bytes.reserve(out.offsets[n]);
    base = out.own_bytes.Extend(out.offsets[n]);
  }
  out.bytes = base;
  for (const RecordRef& ref : refs_) {
    std::memcpy(base + next[ref.category], arena_.data() + ref.offset, ref.length);
    next[ref.category] += ref.length;
  }
}

}  // namespace av
