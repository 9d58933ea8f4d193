// Record file bytes built straight in memory, without a dataset. The import
// encodes millions of records of text fields and groups them by category
// before anything is written, so it makes the bytes itself; they are exactly
// what TBinaryStreamFormat writes through TXWriter for a dataset of text
// fields (docs/formats.md): a record is 01 02 00, one value per field, 00.
//
// Pure functions, and a buffer used by one thread at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace av {

// "TPF0" and the List tag that open a record file.
inline constexpr std::string_view kRecordFileHead{"TPF0\x01", 5};
// The EndOfList tag that closes it.
inline constexpr std::string_view kRecordFileTail{"\0", 1};

// A growable byte buffer that leaves the bytes it reserves uninitialized, so
// that reserving room for a block of records costs nothing until it is used.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_.get(); }
  char* data() { return data_.get(); }
  std::string_view view() const { return {data_.get(), size_}; }

  // Keeps the capacity.
  void clear() { size_ = 0; }
  void reserve(std::size_t capacity);
  // Makes room for n more bytes, counts them as used and answers where they
  // go; the caller fills them.
  char* Extend(std::size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void Append(std::string_view bytes);
  void Push(char c) { *Extend(1) = c; }
  // Drops the used bytes from the end.
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  void Grow(std::size_t more);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The position of the first byte above 127 in text, or text.size(). Most
// values are plain ASCII, and this is asked of every one of them, so it
// tests eight bytes at a time.
std::size_t FindHighByte(std::string_view text);

// The start of one record: List, then the integer 0 (01 02 00).
void AppendRecordBegin(ByteBuffer& out);
// A field without a value: the null flag True (09).
void AppendNullField(ByteBuffer& out);
// A text field holding Windows-1252 text. The empty text is null (09).
// Otherwise the flag False (08) and the text as TXWriter::WriteString writes
// it: tag 6 and a 1-byte length for ASCII text up to 255 bytes, tag 12 and a
// 4-byte length for longer ASCII text, tag 20, a 4-byte length and the UTF-8
// form when a byte lies above 127.
void AppendTextField(ByteBuffer& out, std::string_view text);
// The same for a text whose first byte above 127 is known to lie at
// first_high (text.size() for plain ASCII), so that it is not searched again.
void AppendTextField(ByteBuffer& out, std::string_view text, std::size_t first_high);
// The field for the Windows-1252 text that utf8 decodes to, cut to
// max_chars characters, when utf8 is the plain UTF-8 form of Windows-1252
// characters (each character in its shortest form, every one present in
// Windows-1252): then the stored UTF-8 bytes are utf8's own, and the detour
// through Windows-1252 can be skipped. Answers false, appending nothing,
// for any other text (invalid or lenient UTF-8, characters the code page
// lacks), which the caller decodes and appends the long way.
bool AppendUtf8TextField(ByteBuffer& out, std::string_view utf8, std::size_t max_chars);

// The end of a record (00).
void AppendRecordEnd(ByteBuffer& out);

}  // namespace av
