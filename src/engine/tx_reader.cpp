#include "engine/tx_reader.h"

#include <algorithm>
#include <cstring>

#include "common/code_page.h"
#include "engine/extended_float.h"
#include "engine/utf8_lenient.h"

namespace av {

namespace {

constexpr std::uint8_t Tag(ValueType type) {
  return static_cast<std::uint8_t>(type);
}

// What SkipValue still has to pass over inside an open container.
enum SkipFrame : std::uint8_t {
  kInList,            // values up to tag 0
  kInCollection,      // items up to tag 0
  kInCollectionItem,  // (name, value) pairs up to tag 0
};

}  // namespace

TXReader::TXReader(Stream& stream, std::size_t buffer_size)
    : stream_(stream),
      buffer_(new char[std::max<std::size_t>(buffer_size, 1)]),
      size_(std::max<std::size_t>(buffer_size, 1)),
      origin_(stream.Position()) {}

TXReader::~TXReader() {
  if (pos_ == end_) return;
  try {
    stream_.Seek(-static_cast<std::int64_t>(end_ - pos_), SeekOrigin::kCurrent);
  } catch (...) {
    // Destructors must not throw; the stream is left after the buffer.
  }
}

void TXReader::Refill() {
  origin_ += static_cast<std::int64_t>(end_);
  pos_ = 0;
  end_ = 0;
  const std::size_t n = stream_.Read(buffer_.get(), size_);
  if (n == 0) throw EReadError("SReadError");
  end_ = n;
}

void TXReader::ReadBytes(void* buffer, std::size_t count) {
  char* out = static_cast<char*>(buffer);
  while (count > 0) {
    if (pos_ == end_) Refill();
    const std::size_t n = std::min(count, end_ - pos_);
    std::memcpy(out, buffer_.get() + pos_, n);
    pos_ += n;
    out += n;
    count -= n;
  }
}

std::uint32_t TXReader::ReadUInt32() {
  std::uint8_t b[4];
  if (end_ - pos_ >= 4) {
    std::memcpy(b, buffer_.get() + pos_, 4);
    pos_ += 4;
  } else {
    ReadBytes(b, 4);
  }
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void TXReader::SkipBytes(std::uint64_t count) {
  while (count > 0) {
    if (pos_ == end_) Refill();
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - pos_));
    pos_ += n;
    count -= n;
  }
}

void TXReader::AppendBytes(std::string& out, std::uint64_t count) {
  // The length comes from the file: the string grows only by what the
  // stream actually delivers, so a damaged length cannot allocate gigabytes.
  while (count > 0) {
    if (pos_ == end_) Refill();
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - pos_));
    out.append(buffer_.get() + pos_, n);
    pos_ += n;
    count -= n;
  }
}

void TXReader::SetPosition(std::int64_t position) {
  origin_ = stream_.Seek(position, SeekOrigin::kBegin);
  pos_ = 0;
  end_ = 0;
}

void TXReader::Fail(const std::string& text) {
  throw EReadError("TXReader.EReadError: " + text + " At " + std::to_string(stream_.Position()));
}

void TXReader::FailInvalid(const std::string& text) {
  Fail("SInvalidPropertyValue: TXReader." + text +
       " Stream.Size=" + std::to_string(stream_.Size()));
}

void TXReader::ReadSignature() {
  char signature[4];
  ReadBytes(signature, 4);
  if (std::memcmp(signature, kTxSignature, 4) != 0) Fail("SInvalidImage");
}

void TXReader::CheckValue(ValueType expected) {
  if (ReadValue() == expected) return;
  // The tag just read is still in the buffer: step back and pass over the
  // whole value, so the stream stands behind it when the error is reported.
  --pos_;
  SkipValue();
  FailInvalid("CheckValue ValueType: " + std::to_string(Tag(expected)));
}

std::int32_t TXReader::ReadInteger() {
  switch (ReadValue()) {
    case ValueType::kInt8:
      return static_cast<std::int8_t>(ReadByte());
    case ValueType::kInt16: {
      std::uint8_t b[2];
      ReadBytes(b, 2);
      return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
    }
    case ValueType::kInt32:
      return static_cast<std::int32_t>(ReadUInt32());
    default:
      FailInvalid("ReadInteger ReadValue invalid");
  }
}

std::int64_t TXReader::ReadInt64() {
  if (NextValue() != ValueType::kInt64) return ReadInteger();
  ++pos_;
  std::uint8_t b[8];
  ReadBytes(b, 8);
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
  return static_cast<std::int64_t>(value);
}

double TXReader::ReadFloat() {
  if (NextValue() != ValueType::kExtended) return static_cast<double>(ReadInt64());
  ++pos_;
  std::uint8_t b[10];
  ReadBytes(b, 10);
  return ExtendedToDouble(b);
}

std::string TXReader::ReadString() {
  std::string out;
  ReadStringInto(out);
  return out;
}

void TXReader::ReadStringInto(std::string& out) {
  out.clear();
  switch (ReadValue()) {
    case ValueType::kShortString: {
      const std::size_t n = ReadByte();
      if (end_ - pos_ >= n) {  // the usual case: the whole text is buffered
        out.assign(buffer_.get() + pos_, n);
        pos_ += n;
      } else {
        AppendBytes(out, n);
      }
      return;
    }
    case ValueType::kLongString:
      AppendBytes(out, ReadUInt32());
      return;
    case ValueType::kUtf8String: {
      const std::uint32_t n = ReadUInt32();
      std::string_view bytes;
      if (end_ - pos_ >= n) {
        bytes = std::string_view(buffer_.get() + pos_, n);
        pos_ += n;
      } else {
        scratch_.clear();
        AppendBytes(scratch_, n);
        bytes = scratch_;
      }
      if (!DecodeUtf8LenientToAnsi(bytes, out)) out.clear();
      return;
    }
    case ValueType::kWideString: {
      --pos_;  // ReadWideString reads the tag itself
      out = Utf16ToAnsi(ReadWideString());
      return;
    }
    default:
      FailInvalid("ReadString ReadValue invalid");
  }
}

std::u16string TXReader::ReadWideString() {
  std::u16string out;
  switch (ReadValue()) {
    case ValueType::kShortString:
    case ValueType::kLongString: {
      --pos_;
      std::string ansi;
      ReadStringInto(ansi);
      return AnsiToUtf16(ansi);
    }
    case ValueType::kWideString: {
      std::uint64_t count = ReadUInt32();
      std::uint8_t pair[2];
      // Character by character: grows only as the stream delivers.
      while (count-- > 0) {
        if (end_ - pos_ >= 2) {
          std::memcpy(pair, buffer_.get() + pos_, 2);
          pos_ += 2;
        } else {
          ReadBytes(pair, 2);
        }
        out.push_back(static_cast<char16_t>(pair[0] | (pair[1] << 8)));
      }
      return out;
    }
    case ValueType::kUtf8String: {
      scratch_.clear();
      AppendBytes(scratch_, ReadUInt32());
      if (!DecodeUtf8Lenient(scratch_, out)) out.clear();
      return out;
    }
    default:
      FailInvalid("ReadWideString ReadValue invalid");
  }
}

void TXReader::SkipPayload(std::uint8_t tag) {
  switch (static_cast<ValueType>(tag)) {
    case ValueType::kList:
      skip_stack_.push_back(kInList);
      return;
    case ValueType::kCollection:
      skip_stack_.push_back(kInCollection);
      return;
    case ValueType::kInt8:
      SkipBytes(1);
      return;
    case ValueType::kInt16:
      SkipBytes(2);
      return;
    case ValueType::kInt32:
    case ValueType::kSingle:
      SkipBytes(4);
      return;
    case ValueType::kExtended:
      SkipBytes(10);
      return;
    case ValueType::kCurrency:
    case ValueType::kDate:
    case ValueType::kInt64:
      SkipBytes(8);
      return;
    case ValueType::kShortString:
    case ValueType::kIdent:
      SkipBytes(ReadByte());
      return;
    case ValueType::kBinary:
    case ValueType::kLongString:
    case ValueType::kUtf8String:
      SkipBytes(ReadUInt32());
      return;
    case ValueType::kWideString:
      SkipBytes(std::uint64_t{ReadUInt32()} * 2);
      return;
    case ValueType::kSet:
      for (std::uint8_t n = ReadByte(); n != 0; n = ReadByte()) SkipBytes(n);
      return;
    default:
      return;  // tags without payload, and unknown ones
  }
}

void TXReader::SkipValue() {
  // Nested lists and collections are followed with an explicit stack rather
  // than recursion, so that a damaged file of a million List tags cannot
  // exhaust the call stack.
  skip_stack_.clear();
  SkipPayload(ReadByte());
  while (!skip_stack_.empty()) {
    const std::uint8_t next = Tag(NextValue());
    if (next == Tag(ValueType::kEndOfList)) {
      ++pos_;
      skip_stack_.pop_back();
      continue;
    }
    switch (skip_stack_.back()) {
      case kInList:
        ++pos_;
        SkipPayload(next);
        break;
      case kInCollection:
        // An item: an optional integer (its index), the List tag of its
        // properties, then the properties up to their tag 0.
        if (next == Tag(ValueType::kInt8) || next == Tag(ValueType::kInt16) ||
            next == Tag(ValueType::kInt32)) {
          ++pos_;
          SkipPayload(next);
        }
        SkipBytes(1);
        skip_stack_.push_back(kInCollectionItem);
        break;
      case kInCollectionItem:
        // A property: its name as an untagged short string, then its value.
        SkipBytes(ReadByte());
        SkipPayload(ReadByte());
        break;
    }
  }
}

}  // namespace av
