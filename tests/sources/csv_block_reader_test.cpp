/*
 * Checks that a CSV file is read in blocks that end on line breaks, and that a block is parsed
 * into records grouped by a category column. CsvBlockReader pulls from a SequentialFile and fills
 * a ByteBuffer on each Next call until the text runs out. BlockParser turns one block into
 * per-category record bytes, a list of categories and a record count, and is reused across blocks.
 */
#include "sources/csv_block_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sources/csv_import_parser.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using namespace std::string_literals;

// A file that hands out at most `piece` bytes per read, as pipes and
// network file systems do.
class StringFile : public platform::SequentialFile {
 public:
  StringFile(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}
  // Returns at most piece bytes and 0 once the text is used up, so with a piece of 1 the reader
  // has to loop to fill any block.
  std::size_t Read(char* buffer, std::size_t count) override {
    const std::size_t n = std::min({count, piece_, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

std::vector<std::string> Blocks(const std::string& text, std::size_t block_size,
                                std::size_t piece) {
  StringFile file(text, piece);
  CsvBlockReader reader(file, block_size);
  std::vector<std::string> blocks;
  ByteBuffer block;
  while (reader.Next(block)) blocks.emplace_back(block.view());
  // After the last block Next leaves the buffer empty and keeps returning false.
  EXPECT_TRUE(block.empty());
  EXPECT_FALSE(reader.Next(block));
  return blocks;
}

TEST(CsvBlockReaderTest, BlocksEndAfterALineBreakAndTogetherAreTheText) {
  // For every size and piece below, each block but the last ends in CR or LF, none is empty, and
  // the blocks rejoin to the text. The 100-byte line in a 16-byte block therefore forces a block
  // past its size instead of splitting the line.
  const std::vector<std::string> texts = {
      "",
      "a",
      "a\r\nb",
      "kopf\r\nzeile 1\r\nzeile 2\r\n",
      "a\n\rb\rc\n",
      std::string(100, 'x') + "\r\n" + std::string(50, 'y'),  // a line longer than a block
      "\r\n\r\n\r\n"};
  for (const std::string& text : texts) {
    for (std::size_t block_size : {16u, 17u, 64u, 1000u}) {
      for (std::size_t piece : {1u, 5u, 4096u}) {
        const std::vector<std::string> blocks = Blocks(text, block_size, piece);
        std::string joined;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
          EXPECT_FALSE(blocks[i].empty());
          if (i + 1 < blocks.size()) {
            const char last = blocks[i].back();
            EXPECT_TRUE(last == '\r' || last == '\n') << text << " " << block_size << " " << piece;
          }
          joined += blocks[i];
        }
        EXPECT_EQ(joined, text) << block_size << " " << piece;
      }
    }
  }
}

TEST(CsvBlockReaderTest, TheTextEndsAtItsFirstNul) {
  // Everything after the first NUL byte is dropped, although more lines follow it.
  const std::string text =
      "a;b\r\n1;2\r\n3\0"
      "4\r\n5;6\r\n"s;
  for (std::size_t block_size : {16u, 1000u}) {
    std::string joined;
    for (const std::string& block : Blocks(text, block_size, 3)) joined += block;
    EXPECT_EQ(joined, "a;b\r\n1;2\r\n3");
  }
}

TEST(BlockParserTest, GroupsRecordsByCategoryAndStopsBeyondTheLimit) {
  LineLayout layout;
  layout.separator = ';';
  // The 0-based column 1 is the category. Categories are listed in first-seen order and each
  // record lands under its category's index; the blank line is not counted.
  layout.category_column = 1;
  layout.field_sizes = {100, 100};
  layout.max_categories = 2;
  BlockParser parser(layout);
  ParsedBlock block;
  parser.Parse("1;B\r\n2;A\n\n3;B\r4", block);
  EXPECT_FALSE(block.over_limit);
  EXPECT_EQ(block.records, 3);  // "4" has no category field
  EXPECT_EQ(block.categories, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(test::Hex(block.RecordsOf(0)),
            "01 02 00 08 06 01 31 08 06 01 42 00 01 02 00 08 06 01 33 08 06 01 42 00");
  EXPECT_EQ(test::Hex(block.RecordsOf(1)), "01 02 00 08 06 01 32 08 06 01 41 00");

  // The parser is reused: the next block starts afresh.
  parser.Parse("5;A\r\n6;C\r\n7;D\r\n8;A\r\n", block);
  EXPECT_TRUE(block.over_limit);
  EXPECT_EQ(block.categories, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(block.records, 2);
}

}  // namespace
}  // namespace av
