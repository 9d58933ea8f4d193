#include "engine/binary_record_decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/data_provider.h"
#include "engine/extended_float.h"
#include "engine/tx_value.h"
#include "engine/utf8_lenient.h"
#include "engine/virtual_dataset.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define AV_HAVE_SSE2 1
#endif

namespace av {
namespace {

constexpr unsigned char kTag(ValueType t) {
  return static_cast<unsigned char>(t);
}

std::uint32_t LoadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

// Reads an integer of tag 2, 3 or 4 (the tag already consumed).
bool ReadInt32(unsigned char tag, std::string_view bytes, std::size_t& p, std::int32_t& out) {
  const std::size_t left = bytes.size() - p;
  switch (tag) {
    case kTag(ValueType::kInt8):
      if (left < 1) return false;
      out = static_cast<std::int8_t>(bytes[p]);
      p += 1;
      return true;
    case kTag(ValueType::kInt16): {
      if (left < 2) return false;
      const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + p);
      out = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
      p += 2;
      return true;
    }
    case kTag(ValueType::kInt32):
      if (left < 4) return false;
      out = static_cast<std::int32_t>(LoadLe32(bytes.data() + p));
      p += 4;
      return true;
    default:
      return false;
  }
}

// nearbyint within the 64-bit range, as the fields round; false outside it
// (the reader path then raises the field's error).
bool Round64(double value, std::int64_t& out) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > -9.2e18 && rounded < 9.2e18)) return false;
  out = static_cast<std::int64_t>(rounded);
  return true;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kLowBits = 0x0101010101010101ull;

// Whether any byte of the word is zero.
bool HasZeroByte(std::uint64_t w) {
  return ((w - kLowBits) & ~w & kHighBits) != 0;
}

std::uint64_t LoadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Bytes a copy may write beyond a value (into the room of the values after
// it, and the slack at the end of the block).
constexpr std::size_t kCopySlack = 16;

// Copies the leading bytes of in[0, n) up to the first NUL (and, with
// kStopHigh, the first byte above 127) to `out` and returns their count.
// Where the processor has SSE2 and the source may be read 16 bytes past the
// value (`in_end` is the end of readable memory), whole 16-byte blocks are
// moved, so a short value costs one step and no byte loop.
template <bool kStopHigh>
std::size_t CopyUntil(const char* in, std::size_t n, char* out, const char* in_end) {
  std::size_t i = 0;
#ifdef AV_HAVE_SSE2
  if (static_cast<std::size_t>(in_end - in) >= n + kCopySlack) {
    const __m128i zero = _mm_setzero_si128();
    while (i < n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      unsigned stop = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
      if (kStopHigh) stop |= static_cast<unsigned>(_mm_movemask_epi8(v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
      if (n - i < 16) stop &= (1u << (n - i)) - 1;
      if (stop != 0) return i + static_cast<std::size_t>(std::countr_zero(stop));
      i += 16;
    }
    return n;
  }
#else
  (void)in_end;
#endif
  while (n - i >= 8) {
    const std::uint64_t w = LoadWord(in + i);
    if ((kStopHigh && (w & kHighBits) != 0) || HasZeroByte(w)) break;
    std::memcpy(out + i, &w, 8);
    i += 8;
  }
  while (i < n && in[i] != 0 && (!kStopHigh || static_cast<unsigned char>(in[i]) < 0x80)) {
    out[i] = in[i];
    ++i;
  }
  return i;
}

// UTF-8 to Windows-1252 exactly as DecodeUtf8LenientToAnsi, written to
// `out` (room for in.size() bytes) in one pass; -1 when the bytes do not
// decode. `first_nul` is where the first NUL landed in the output (npos:
// none). ASCII is copied as it is; each other run of bytes above 127 goes
// through the decoder by itself. That is the same: sequences never span an
// ASCII byte (continuation bytes are 10xxxxxx), and the decoder's only state
// (a pending high surrogate) ends at every ASCII character.
std::ptrdiff_t DecodeUtf8Into(std::string_view in, const char* in_end, char* out,
                              std::size_t& first_nul, std::string& scratch) {
  const std::size_t n = in.size();
  const char* p = in.data();
  first_nul = std::string_view::npos;
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < n) {
    const std::size_t plain = CopyUntil<true>(p + i, n - i, out + o, in_end);
    i += plain;
    o += plain;
    if (i == n) break;
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x80) {
      if (c == 0 && first_nul == std::string_view::npos) first_nul = o;
      out[o++] = p[i++];
      continue;
    }
    // The common case inline: a two-byte sequence for U+00A0 to U+00FF (the
    // umlauts), which Windows-1252 holds at the same byte. Such a character
    // leaves no pending surrogate behind, like an ASCII one.
    if ((c & 0x20) == 0 && n - i >= 2 && (static_cast<unsigned char>(p[i + 1]) & 0xC0) == 0x80) {
      const unsigned unit = ((c & 0x3Fu) << 6) | (static_cast<unsigned char>(p[i + 1]) & 0x3Fu);
      if (unit >= 0xA0 && unit <= 0xFF) {
        out[o++] = static_cast<char>(unit);
        i += 2;
        continue;
      }
    }
    std::size_t j = i + 1;
    while (j < n && static_cast<unsigned char>(p[j]) >= 0x80) ++j;
    if (!DecodeUtf8LenientToAnsi(in.substr(i, j - i), scratch)) return -1;
    if (first_nul == std::string_view::npos) {
      if (const void* nul = std::memchr(scratch.data(), 0, scratch.size())) {
        first_nul = o + static_cast<std::size_t>(static_cast<const char*>(nul) - scratch.data());
      }
    }
    std::memcpy(out + o, scratch.data(), scratch.size());
    o += scratch.size();
    i = j;
  }
  return static_cast<std::ptrdiff_t>(o);
}

}  // namespace

BinaryRecordDecoder::BinaryRecordDecoder(TVirtualDataSet& dataset) : dataset_(dataset) {
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    const TField& field = dataset.Fields(i);
    slots_.push_back(Slot{
        field.DataType(),
        FieldSlot{field.Kind(), static_cast<std::uint32_t>(field.Size() > 0 ? field.Size() : 0)}});
  }
  values_.resize(slots_.size());
}

bool BinaryRecordDecoder::Decode(std::string_view bytes, std::size_t pos, std::size_t& next) {
  end_ = bytes.data() + bytes.size();
  std::size_t p = pos;
  if (p >= bytes.size() || static_cast<unsigned char>(bytes[p]) != kTag(ValueType::kList)) {
    return false;
  }
  ++p;
  std::int32_t ignored;
  if (p >= bytes.size() || !ReadInt32(static_cast<unsigned char>(bytes[p++]), bytes, p, ignored)) {
    return false;
  }
  max_data_ = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (p >= bytes.size()) return false;
    const auto flag = static_cast<unsigned char>(bytes[p++]);
    if (flag == kTag(ValueType::kTrue)) {
      values_[i].source = Source::kNull;
    } else if (flag != kTag(ValueType::kFalse) || !DecodeValue(slots_[i], values_[i], bytes, p)) {
      return false;
    }
  }
  // A second group of values in the record is left to the reader.
  if (p >= bytes.size() || bytes[p] != 0) return false;
  next = p + 1;
  return true;
}

bool BinaryRecordDecoder::DecodeValue(const Slot& slot, Value& value, std::string_view bytes,
                                      std::size_t& p) {
  if (p >= bytes.size()) return false;
  const auto tag = static_cast<unsigned char>(bytes[p++]);
  if (!IsTextLike(slot.slot.kind) && slot.slot.kind != StorageKind::kNone) {
    return DecodeNumber(slot, value, tag, bytes, p);
  }
  std::size_t length;
  if (tag == kTag(ValueType::kShortString)) {
    if (p >= bytes.size()) return false;
    length = static_cast<unsigned char>(bytes[p++]);
  } else if (tag == kTag(ValueType::kLongString) || tag == kTag(ValueType::kUtf8String)) {
    if (bytes.size() - p < 4) return false;
    length = LoadLe32(bytes.data() + p);
    p += 4;
  } else {
    return false;  // wide strings and anything else: the reader's way
  }
  if (bytes.size() - p < length) return false;
  value.source = tag == kTag(ValueType::kUtf8String) ? Source::kUtf8 : Source::kBytes;
  value.bytes = bytes.substr(p, length);
  p += length;
  // Decoded text is never longer than its UTF-8; stored text of a sized
  // field never longer than the size.
  max_data_ += value.source == Source::kBytes && slot.slot.kind != StorageKind::kMemo
                   ? std::min<std::size_t>(length, slot.slot.max_length)
                   : length;
  return true;
}

bool BinaryRecordDecoder::DecodeNumber(const Slot& slot, Value& value, unsigned char tag,
                                       std::string_view bytes, std::size_t& p) {
  auto put = [&value, this](const auto& v) {
    std::memcpy(value.number.data(), &v, sizeof v);
    value.number_size = sizeof v;
    value.source = Source::kNumber;
    max_data_ += sizeof v;
  };
  if (slot.slot.kind == StorageKind::kBool) {
    if (tag != kTag(ValueType::kTrue) && tag != kTag(ValueType::kFalse)) return false;
    put(static_cast<char>(tag == kTag(ValueType::kTrue) ? 1 : 0));
    return true;
  }
  if (slot.slot.kind == StorageKind::kInt32) {
    std::int32_t v;
    if (!ReadInt32(tag, bytes, p, v)) return false;
    if (slot.type == FieldType::kSmallint) v = static_cast<std::int16_t>(v);
    if (slot.type == FieldType::kWord) v = static_cast<std::uint16_t>(v);
    put(v);
    return true;
  }
  // The float kinds read tag 5 and the integer tags, as ReadFloat does.
  double number;
  if (tag == kTag(ValueType::kExtended)) {
    if (bytes.size() - p < 10) return false;
    number = ExtendedToDouble(reinterpret_cast<const std::uint8_t*>(bytes.data() + p));
    p += 10;
  } else if (tag == kTag(ValueType::kInt64)) {
    if (bytes.size() - p < 8) return false;
    std::uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(bytes[p + i]);
    number = static_cast<double>(static_cast<std::int64_t>(u));
    p += 8;
  } else {
    std::int32_t v;
    if (!ReadInt32(tag, bytes, p, v)) return false;
    number = v;
  }
  std::int64_t whole;
  switch (slot.slot.kind) {
    case StorageKind::kFloat:
      put(number);
      return true;
    case StorageKind::kInt64:
      if (!Round64(number, whole)) return false;
      put(whole);
      return true;
    case StorageKind::kCurrency:
      if (!Round64(number * 10000.0, whole)) return false;
      put(whole);
      return true;
    case StorageKind::kDateTime:
      if (number == 0) {  // the date 0 is how a null date comes back
        value.source = Source::kNull;
        return true;
      }
      if (slot.type == FieldType::kDate) number = std::trunc(number);
      if (slot.type == FieldType::kTime) number = std::fabs(number - std::trunc(number));
      put(number);
      return true;
    default:
      return false;
  }
}

std::size_t BinaryRecordDecoder::Store(const Slot& slot, const Value& value, char* out) {
  const StorageKind kind = slot.slot.kind;
  switch (value.source) {
    case Source::kNull:
      return 0;
    case Source::kNumber:
      std::memcpy(out, value.number.data(), value.number_size);
      return value.number_size;
    case Source::kBytes: {
      // The stored form of NormalizeValue, made while copying.
      if (kind == StorageKind::kNone) return 0;
      std::size_t n = value.bytes.size();
      if (kind != StorageKind::kMemo) n = std::min<std::size_t>(n, slot.slot.max_length);
      if (kind == StorageKind::kText) return CopyUntil<false>(value.bytes.data(), n, out, end_);
      std::memcpy(out, value.bytes.data(), n);
      return n;
    }
    case Source::kUtf8: {
      std::size_t first_nul;
      const std::ptrdiff_t decoded = DecodeUtf8Into(value.bytes, end_, out, first_nul, scratch_);
      if (decoded <= 0 || kind == StorageKind::kNone) return 0;  // malformed: empty
      auto n = static_cast<std::size_t>(decoded);
      if (kind == StorageKind::kText) n = std::min(n, first_nul);
      if (kind != StorageKind::kMemo) n = std::min<std::size_t>(n, slot.slot.max_length);
      return n;
    }
  }
  return 0;
}

void BinaryRecordDecoder::Append() {
  TDataProvider& provider = *dataset_.provider_;
  TRecordData* record = provider.StartBlock(max_data_ + kCopySlack);
  record->record_id = provider.NewRecordId();
  record->status = 2;  // posted as new
  record->reserved[0] = record->reserved[1] = record->reserved[2] = 0;
  std::uint32_t* ends = record->Ends();
  char* data = reinterpret_cast<char*>(ends + slots_.size());
  std::uint32_t end = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    end += static_cast<std::uint32_t>(Store(slots_[i], values_[i], data + end));
    ends[i] = end;
  }
  provider.FinishBlock(record, max_data_ + kCopySlack, end);
  dataset_.AddRecord(record);
}

}  // namespace av
