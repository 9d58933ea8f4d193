// Reads a supplier file in large blocks of whole lines, so that the import
// never holds the whole file (a few hundred megabytes) in memory and can cut
// the blocks into lines on several threads. A block ends just after a CR or
// LF byte, or at the end of the text; a line longer than the block size makes
// that block longer. The text ends at its first NUL byte.
//
// One reader belongs to one thread.
#pragma once

#include <cstddef>
#include <string>

#include "engine/record_encoder.h"
#include "platform/env.h"

namespace av {

class CsvBlockReader {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{8} << 20;

  // file must outlive the reader.
  explicit CsvBlockReader(platform::SequentialFile& file,
                          std::size_t block_size = kDefaultBlockSize);

  // Replaces block's bytes with the next block (keeping its capacity).
  // Answers false, with block empty, when the text has no more bytes.
  // Throws the file's IoError.
  bool Next(ByteBuffer& block);

 private:
  // Appends file bytes until block holds at least target bytes or the text
  // has ended.
  void Fill(ByteBuffer& block, std::size_t target);

  platform::SequentialFile& file_;
  std::size_t block_size_;
  std::string carry_;  // bytes after the last break of the previous block
  bool end_ = false;   // the file or its first NUL is reached
};

}  // namespace av
