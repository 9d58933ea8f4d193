// The generator of TOVJSONText; the parser is in ov_json_parse.cpp.
#include "hostlink/ov_json_text.h"

#include <array>
#include <cstdint>

#include "common/code_page.h"
#include "common/number_format.h"
#include "hostlink/ov_json_list.h"

namespace av {

namespace {

// The generator's buffer starts with this much room; it then grows
// geometrically, so even a very large document is copied only a few times.
constexpr std::size_t kInitialBufferSize = 50000;

// How many bytes a string byte takes in the output: 1 unescaped, 2 for a
// backslash and a letter or the byte, 6 for a \u escape.
constexpr std::array<unsigned char, 256> MakeEscapedLengths() {
  std::array<unsigned char, 256> length{};
  for (int b = 0; b < 256; ++b) length[b] = b < 0x20 ? 6 : 1;
  for (int b : {0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x22, 0x2F, 0x5C}) length[b] = 2;
  length[0x80] = 6;
  return length;
}
constexpr std::array<unsigned char, 256> kEscapedLength = MakeEscapedLengths();

// --- generator -----------------------------------------------------------

class Generator {
 public:
  explicit Generator(std::string& out) : out_(out) {}

  void Value(const TOVCustomJSON& value) {
    switch (value.Kind()) {
      case JsonKind::kNumber:
        Number(static_cast<const TlkJSONnumber&>(value).Value());
        return;
      case JsonKind::kString:
        String(static_cast<const TlkJSONstring&>(value).Text());
        return;
      case JsonKind::kBoolean:
        out_ += static_cast<const TlkJSONboolean&>(value).Value() ? "true" : "false";
        return;
      case JsonKind::kNull:
        out_ += "null";
        return;
      case JsonKind::kList:
        Children(value, '[', ']');
        return;
      case JsonKind::kObject:
        Object(static_cast<const TOVJSON&>(value));
        return;
      case JsonKind::kBase:
        break;
    }
    if (const auto* member = dynamic_cast<const TlkJSONobjectmethod*>(&value)) {
      Member(*member);
    } else {
      out_ += "null";
    }
  }

 private:
  void Number(double number) {
    const std::size_t start = out_.size();
    out_ += FloatToText(number);
    const char separator = CurrentNumberFormat().decimal_separator;
    if (separator == '.') return;
    for (std::size_t i = start; i < out_.size(); ++i) {
      if (out_[i] == separator) out_[i] = '.';
    }
  }

  // The size is counted first, so that the bytes can then be written
  // without a capacity check each.
  void String(std::u16string_view text) {
    std::size_t size = 2;
    for (std::size_t i = 0; i < text.size();) size += kEscapedLength[NextByte(text, i)];
    const std::size_t start = out_.size();
    out_.resize(start + size);
    char* w = out_.data() + start;
    *w++ = '"';
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char byte = NextByte(text, i);
      if (kEscapedLength[byte] == 1) {
        *w++ = static_cast<char>(byte);
      } else {
        w = Escape(byte, w);
      }
    }
    *w = '"';
  }

  // The Windows-1252 byte of the character at i, "?" for one without; i moves
  // past the character (a surrogate pair is one character).
  static unsigned char NextByte(std::u16string_view text, std::size_t& i) {
    const char16_t unit = text[i++];
    if (unit < 0x80) return static_cast<unsigned char>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) ++i;
      return '?';
    }
    const int ansi = CodePointToAnsi(unit);
    return static_cast<unsigned char>(ansi < 0 ? '?' : ansi);
  }

  static char* Escape(unsigned char byte, char* w) {
    *w++ = '\\';
    switch (byte) {
      case 0x08:
        *w++ = 'b';
        return w;
      case 0x09:
        *w++ = 't';
        return w;
      case 0x0A:
        *w++ = 'n';
        return w;
      case 0x0C:
        *w++ = 'f';
        return w;
      case 0x0D:
        *w++ = 'r';
        return w;
      case '"':
      case '/':
      case '\\':
        *w++ = static_cast<char>(byte);
        return w;
      case 0x80:
        for (char c : std::string_view("u20ac")) *w++ = c;
        return w;
      default:
        break;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : std::string_view("u00")) *w++ = c;
    *w++ = kHex[byte >> 4];
    *w++ = kHex[byte & 0x0F];
    return w;
  }

  void Member(const TlkJSONobjectmethod& member) {
    String(member.Name());
    out_ += ':';
    Value(*member.Value());
  }

  void Object(const TOVJSON& object) {
    out_ += '{';
    const int count = object.ChildCount();
    for (int i = 0; i < count; ++i) {
      if (i > 0) out_ += ',';
      Member(*object.MemberObject(i));
    }
    out_ += '}';
  }

  void Children(const TOVCustomJSON& container, char open, char close) {
    out_ += open;
    const int count = container.ChildCount();
    for (int i = 0; i < count; ++i) {
      if (i > 0) out_ += ',';
      Value(*container.ChildAt(i));
    }
    out_ += close;
  }

  std::string& out_;
};

}  // namespace

std::string TOVJSONText::GenerateText(const TOVCustomJSON* value) {
  std::string out;
  if (!value) return out;
  out.reserve(kInitialBufferSize);
  Generator(out).Value(*value);
  return out;
}

}  // namespace av
