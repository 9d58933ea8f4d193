/*
 * Holds a message's named values in one buffer as length-prefixed UTF-16 names and values, and
 * finds them lazily. Append first scans the whole buffer to catch a duplicate name, then adds the
 * record and moves the scan position to the end. FindValue takes an indexed name straight to
 * ValueAt. Otherwise Scan walks forward, indexing each record it passes, until it meets the name
 * or a record whose lengths do not fit.
 */
#include "hostlink/stream_storage.h"

#include "common/code_page.h"
#include "common/error.h"

namespace av {

namespace {

constexpr std::size_t kNameLengthSize = 4;
constexpr std::size_t kValueLengthSize = 8;

// Assembles count bytes from at, last byte first, so the byte at at ends up lowest: bytes 34 12
// with count 2 give 0x1234. The caller must already have checked that at plus count lies inside
// bytes.
std::uint64_t ReadLittleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(static_cast<char>(value & 0xFF));
    value >>= 8;
  }
}

std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t unit : text) AppendLittleEndian(bytes, unit, 2);
  return bytes;
}

// An odd trailing byte is dropped by the division, so callers that care reject odd lengths first.
std::u16string Utf16FromBytes(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(ReadLittleEndian(bytes, 2 * i, 2));
  }
  return text;
}

}  // namespace

std::optional<std::string_view> TStreamStorage::ValueAt(std::size_t behind_name) const {
  const std::string_view data = data_;
  if (behind_name > data.size() || data.size() - behind_name < kValueLengthSize) return {};
  const auto length = static_cast<std::int64_t>(ReadLittleEndian(data, behind_name, 8));
  const std::size_t start = behind_name + kValueLengthSize;
  // A length with its top bit set reads as negative and is refused. Comparing against the bytes
  // remaining, rather than adding to start, cannot overflow.
  if (length < 0 || static_cast<std::uint64_t>(length) > data.size() - start) return {};
  return data.substr(start, static_cast<std::size_t>(length));
}

std::optional<std::string_view> TStreamStorage::Scan(const std::u16string* wanted) {
  const std::string_view data = data_;
  auto position = static_cast<std::size_t>(scan_);
  while (position <= data.size() && data.size() - position >= kNameLengthSize) {
    const auto name_length = static_cast<std::int32_t>(ReadLittleEndian(data, position, 4));
    const std::size_t name_start = position + kNameLengthSize;
    // A negative, odd or overlong name length ends the scan without recording anything, so records
    // behind it are never read.
    if (name_length < 0 || name_length % 2 != 0 ||
        static_cast<std::size_t>(name_length) > data.size() - name_start) {
      break;
    }
    const std::size_t behind_name = name_start + static_cast<std::size_t>(name_length);
    const std::optional<std::string_view> value = ValueAt(behind_name);
    if (!value) break;
    const std::u16string name =
        Utf16FromBytes(data.substr(name_start, static_cast<std::size_t>(name_length)));
    // Add keeps the first position of a repeated name, so a received buffer holding a name twice
    // answers with its first value.
    index_.Add(name, static_cast<std::int64_t>(behind_name));
    position = behind_name + kValueLengthSize + value->size();
    // scan_ only ever moves past complete records, so the next Scan resumes right behind the last
    // good one.
    scan_ = static_cast<std::int64_t>(position);
    if (wanted != nullptr && name == *wanted) return value;
  }
  return {};
}

std::optional<std::string_view> TStreamStorage::FindValue(std::string_view name) {
  const std::u16string wide = AnsiToUtf16(name);
  const std::int64_t behind_name = index_.ValueOf(wide);
  if (behind_name >= 0) return ValueAt(static_cast<std::size_t>(behind_name));
  return Scan(&wide);
}

void TStreamStorage::Append(std::string_view name, std::string_view value) {
  const std::u16string wide = AnsiToUtf16(name);
  // Names not yet scanned count too, so a received message cannot end up
  // with a name twice.
  Scan(nullptr);
  if (index_.ValueOf(wide) >= 0) {
    throw Exception("Value with name \"" + std::string(name) + "\" already exists");
  }
  const std::string name_bytes = Utf16Bytes(wide);
  // The name length is its byte count, two per UTF-16 unit: the name "ab" gives 4, followed by the
  // bytes 61 00 62 00.
  AppendLittleEndian(data_, name_bytes.size(), kNameLengthSize);
  data_ += name_bytes;
  const std::size_t behind_name = data_.size();
  AppendLittleEndian(data_, value.size(), kValueLengthSize);
  data_ += value;
  index_.Add(wide, static_cast<std::int64_t>(behind_name));
  scan_ = Size();
}

void TStreamStorage::WriteBooleanValue(std::string_view name, bool value) {
  if (name.empty()) return;
  const char byte = value ? 1 : 0;
  Append(name, std::string_view(&byte, 1));
}

void TStreamStorage::WriteIntegerValue(std::string_view name, std::int32_t value) {
  if (name.empty()) return;
  std::string bytes;
  AppendLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
  Append(name, bytes);
}

void TStreamStorage::WriteTextValue(std::string_view name, std::u16string_view value) {
  if (name.empty() || value.empty()) return;
  Append(name, Utf16Bytes(value));
}

void TStreamStorage::WriteBinaryValue(std::string_view name, std::string_view bytes) {
  if (name.empty() || bytes.empty()) return;
  Append(name, bytes);
}

bool TStreamStorage::ReadBooleanValue(std::string_view name) {
  const std::optional<std::string_view> value = FindValue(name);
  return value && value->size() == 1 && (*value)[0] != 0;
}

std::int32_t TStreamStorage::ReadIntegerValue(std::string_view name) {
  const std::optional<std::string_view> value = FindValue(name);
  if (!value || value->size() != 4) return 0;
  // The bytes FF FF FF FF read as 0xFFFFFFFF and cast back to -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLittleEndian(*value, 0, 4)));
}

std::u16string TStreamStorage::ReadTextValue(std::string_view name) {
  const std::optional<std::string_view> value = FindValue(name);
  if (!value || value->size() % 2 != 0) return {};
  return Utf16FromBytes(*value);
}

}  // namespace av
