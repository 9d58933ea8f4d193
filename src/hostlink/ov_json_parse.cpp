// The lenient parser of TOVJSONText; the generator is in ov_json_text.cpp.
#include <cstdint>
#include <exception>

#include "common/code_page.h"
#include "common/number_format.h"
#include "hostlink/ov_json_list.h"
#include "hostlink/ov_json_text.h"

namespace av {

namespace {

// Numbers are matched with "." and converted without going through the
// process-wide separator: the same result as replacing the point by it.
const NumberFormat& PointFormat() {
  static const NumberFormat format = [] {
    NumberFormat f;
    f.decimal_separator = '.';
    return f;
  }();
  return format;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Every failure answers nullptr (or false) and leaves the position anywhere;
// the caller then gives up the whole parse, and the unique_ptrs destroy what
// was built.
class Parser {
 public:
  Parser(const char* begin, const char* end) : p_(begin), end_(end) {}

  std::unique_ptr<TOVCustomJSON> Value(int depth) {
    SkipWhitespace();
    if (p_ == end_) return nullptr;
    if (Word("true")) return std::make_unique<TlkJSONboolean>(true);
    if (Word("false")) return std::make_unique<TlkJSONboolean>(false);
    if (Word("null")) return std::make_unique<TlkJSONnull>();
    const char c = *p_;
    if (c == '+' || c == '-' || IsDigit(c)) return Number();
    if (c == '"') {
      ++p_;
      if (!StringBytes()) return nullptr;
      return std::make_unique<TlkJSONstring>(DecodeJsonStringBytes(bytes_));
    }
    if ((c == '[' || c == '{') && depth >= TOVJSONText::kMaxDepth) return nullptr;
    if (c == '[') return List(depth + 1);
    if (c == '{') return Object(depth + 1);
    return nullptr;
  }

 private:
  void SkipWhitespace() {
    while (p_ != end_ && static_cast<unsigned char>(*p_) <= 0x20) ++p_;
  }

  bool Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
    if (std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Digits() {
    const char* start = p_;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
    return p_ != start;
  }

  std::unique_ptr<TOVCustomJSON> Number() {
    const char* start = p_;
    if (*p_ == '+' || *p_ == '-') ++p_;
    if (!Digits()) return nullptr;
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (!Digits()) return nullptr;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!Digits()) return nullptr;
    }
    double value = 0;
    if (!TryTextToFloat(std::string_view(start, static_cast<std::size_t>(p_ - start)), value,
                        PointFormat())) {
      return nullptr;  // beyond the double range
    }
    return std::make_unique<TlkJSONnumber>(value);
  }

  // From behind the opening quote to behind the closing one; the bytes with
  // escapes resolved go to bytes_.
  bool StringBytes() {
    bytes_.clear();
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\') ++p_;
      bytes_.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      if (*p_++ == '"') return true;
      if (p_ == end_) return false;
      const char escaped = *p_++;
      switch (escaped) {
        case '"':
        case '\'':
        case '/':
        case '\\':
          bytes_ += escaped;
          break;
        case 'b':
          bytes_ += '\b';
          break;
        case 'f':
          bytes_ += '\f';
          break;
        case 'n':
          bytes_ += '\n';
          break;
        case 'r':
          bytes_ += '\r';
          break;
        case 't':
          bytes_ += '\t';
          break;
        case 'u': {
          if (end_ - p_ < 4) return false;
          std::uint32_t cp = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*p_++);
            if (digit < 0) return false;
            cp = cp * 16 + static_cast<std::uint32_t>(digit);
          }
          if (cp == 0x20AC) {
            bytes_ += '\x80';  // the host's euro sign is Windows-1252
          } else {
            AppendUtf8(bytes_, cp);
          }
          break;
        }
        default:
          break;  // dropped together with its backslash
      }
    }
  }

  std::unique_ptr<TOVCustomJSON> List(int depth) {
    ++p_;
    auto list = std::make_unique<TOVSONList>();
    for (;;) {
      SkipWhitespace();
      if (p_ == end_) return nullptr;
      if (*p_ == ']') {
        ++p_;
        return list;
      }
      auto value = Value(depth);
      if (!value) return nullptr;
      list->Append(std::move(value));
      SkipComma();
    }
  }

  std::unique_ptr<TOVCustomJSON> Object(int depth) {
    ++p_;
    auto object = std::make_unique<TOVJSON>();
    for (;;) {
      SkipWhitespace();
      if (p_ == end_) return nullptr;
      if (*p_ == '}') {
        ++p_;
        return object;
      }
      if (*p_ != '"') return nullptr;
      ++p_;
      if (!StringBytes()) return nullptr;
      std::u16string name = DecodeJsonStringBytes(bytes_);
      SkipWhitespace();
      if (p_ == end_ || *p_ != ':') return nullptr;
      ++p_;
      auto value = Value(depth);
      if (!value) return nullptr;
      object->AddMember(std::move(name), std::move(value));
      SkipComma();
    }
  }

  void SkipComma() {
    SkipWhitespace();
    if (p_ != end_ && *p_ == ',') ++p_;
  }

  const char* p_;
  const char* end_;
  std::string bytes_;  // of the string being read; reused
};

// UTF-8 limited to one to three bytes a character, without overlong forms,
// into out (which has room for one unit a byte); the end of what was written,
// or nullptr when the bytes are no such UTF-8.
char16_t* DecodeUtf8UpTo3(std::string_view bytes, char16_t* out) {
  const std::size_t n = bytes.size();
  auto byte = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]));
  };
  auto continuation = [&](std::size_t at) { return at < n && (byte(at) & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < n) {
    const unsigned b0 = byte(i);
    if (b0 < 0x80) {
      *out++ = static_cast<char16_t>(b0);
      ++i;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      if (!continuation(i + 1)) return nullptr;
      *out++ = static_cast<char16_t>(((b0 & 0x1F) << 6) | (byte(i + 1) & 0x3F));
      i += 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      if (!continuation(i + 1) || !continuation(i + 2)) return nullptr;
      const unsigned cp = ((b0 & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      if (cp < 0x800) return nullptr;
      *out++ = static_cast<char16_t>(cp);
      i += 3;
    } else {
      return nullptr;
    }
  }
  return out;
}

}  // namespace

std::u16string DecodeJsonStringBytes(std::string_view bytes) {
  // UTF-8 never takes more units than bytes; Windows-1252 takes one each.
  std::u16string text(bytes.size(), u'\0');
  if (char16_t* end = DecodeUtf8UpTo3(bytes, text.data())) {
    text.resize(static_cast<std::size_t>(end - text.data()));
  } else {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      text[i] = b < 0x80 ? char16_t{b} : static_cast<char16_t>(AnsiToCodePoint(b));
    }
  }
  return text;
}

std::unique_ptr<TOVCustomJSON> TOVJSONText::ParseText(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (text.empty()) return nullptr;
  try {
    return Parser(text.data(), text.data() + text.size()).Value(0);
  } catch (const std::exception&) {
    // Out of memory for a huge answer: to the caller it is an answer that
    // did not parse, like every other failure.
    return nullptr;
  }
}

}  // namespace av
