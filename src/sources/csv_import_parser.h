// The data lines of a supplier file turned into record bytes, grouped by
// category: the inner loop of the import. Each line is cut into fields with
// the import's splitter, its category is determined by the setup's rules,
// and its values (decoded from UTF-8 where they are UTF-8, cut to their
// field's size) are encoded as a record of the record file format.
//
// A BlockParser is used by one thread at a time; the import runs one per
// thread over separate blocks of lines and merges their results in file
// order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/record_encoder.h"
#include "engine/string_list_ex.h"

namespace av {

// What every data line needs from the header and the setup.
struct LineLayout {
  char separator = ',';
  // The field that gives the category; -1: every line has the empty one.
  int category_column = -1;
  bool category_from_first_word = false;
  // The size of each field of the structure, in field order.
  std::vector<std::uint32_t> field_sizes;
  // A block that finds more categories than this stops.
  std::size_t max_categories = 10000;
};

// Memory for the records of a whole import: big chunks, handed out in exact
// pieces (no slack per block) and freed together. Allocate may be called
// from several threads.
class RecordChunks {
 public:
  static constexpr std::size_t kChunkSize = std::size_t{64} << 20;

  RecordChunks() = default;
  RecordChunks(const RecordChunks&) = delete;
  RecordChunks& operator=(const RecordChunks&) = delete;

  // bytes of memory that stay valid while this object lives.
  char* Allocate(std::size_t bytes);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

// The records of a run of lines, grouped by category.
struct ParsedBlock {
  // Category names in the order of their first line in the block.
  std::vector<std::string> categories;
  // The records of categories[i] are bytes[offsets[i], offsets[i + 1]), in
  // line order. bytes points into own_bytes, or into the parser's
  // RecordChunks when it has some.
  const char* bytes = nullptr;
  ByteBuffer own_bytes;
  std::vector<std::size_t> offsets;
  std::int64_t records = 0;
  // The block alone found more than max_categories; it stopped there.
  bool over_limit = false;

  std::string_view RecordsOf(std::size_t category) const {
    return {bytes + offsets[category], offsets[category + 1] - offsets[category]};
  }
};

class BlockParser {
 public:
  // With chunks, the blocks' records are kept there (chunks must outlive
  // every ParsedBlock); without, in each block's own_bytes.
  explicit BlockParser(LineLayout layout, RecordChunks* chunks = nullptr);

  // Parses the lines of text (separated by CR, LF or both; empty lines are
  // skipped; text must not hold a NUL) into out, replacing its content.
  void Parse(std::string_view text, ParsedBlock& out);

 private:
  struct RecordRef {
    std::uint32_t category;
    std::size_t offset;
    std::size_t length;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // False when the line brought one category too many.
  bool ParseLine(std::string_view line, ParsedBlock& out);
  // The line's category index in the block, or -1 for one too many.
  std::int64_t CategoryIndex(std::string_view name, ParsedBlock& out);
  // The record bytes of the arena grouped by category into out.bytes.
  void Group(ParsedBlock& out);

  LineLayout layout_;
  RecordChunks* chunks_;
  TStringListEx fields_;
  TStringListEx words_;
  std::string category_text_;
  std::string first_word_;
  std::string value_;
  std::vector<std::string_view> lines_;
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> index_;
  std::int64_t last_index_ = -1;  // the category of the last line
  ByteBuffer arena_;
  std::vector<RecordRef> refs_;
};

}  // namespace av
