// The text layer of the DATANORM conversion: the code page of a supplier
// file, its lines and fields, and the value formats of its records. Fields
// are views into the file's bytes; nothing here allocates per field unless a
// caller asks for a copy.
//
// Pure functions and small value types; one thread per object, except that a
// FileText may be read by several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace av::datanorm {

// The bytes of a DATANORM file as Windows-1252 text. Pure ASCII is taken as
// it is; valid UTF-8 with non-ASCII characters is decoded once as a whole
// (rare, so a copy is fine); anything else is CP850 (with the OEM option) and
// stays in the file's bytes: its fields go through a 256-entry table when
// they are read. CP850 maps every byte to one byte and ASCII to itself, so
// lines, separators, blanks and quotes sit where they sit in the file.
class FileText {
 public:
  // `bytes` without a UTF-8 byte order mark; it must outlive this object.
  FileText(std::string_view bytes, bool oem);
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;

  // The bytes to cut into lines and fields.
  std::string_view bytes() const { return bytes_; }
  // True when fields need the code page table.
  bool by_table() const { return table_ != nullptr; }

  // A line or field of bytes() in Windows-1252: the view itself, or its
  // bytes converted into `scratch` (replaced).
  std::string_view Decode(std::string_view raw, std::string& scratch) const;
  // Appends raw converted to out.
  void AppendDecoded(std::string& out, std::string_view raw) const;

 private:
  std::string storage_;  // the decoded text of a UTF-8 file
  std::string_view bytes_;
  const std::array<unsigned char, 256>* table_ = nullptr;
};

// The next line from p (which must be < end): CR LF, CR or LF end a line.
// Sets `line` and returns where the line after it starts.
const char* NextLine(const char* p, const char* end, std::string_view& line);
// The line starting at `offset` in text (up to its first CR or LF).
std::string_view LineAt(std::string_view text, std::uint64_t offset);

// Fields at ";" without quoting; a separator at the end adds no field.
class Fields {
 public:
  void Split(std::string_view line);
  std::string_view operator[](std::size_t i) const {
    return i < fields_.size() ? fields_[i] : std::string_view();
  }
  std::size_t size() const { return fields_.size(); }

 private:
  std::vector<std::string_view> fields_;
};

// Field n of a line as Fields would give it, without splitting the rest.
std::string_view FieldAt(std::string_view line, std::size_t n);

// Without blanks and control characters at both ends.
inline std::string_view TrimView(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}
// The integer value of a field (blanks around it allowed); `fallback` when it
// holds none.
std::int64_t IntOf(std::string_view field, std::int64_t fallback);

// The price field with two implied decimals: "12345" -> "123,45", "5" ->
// ",05"; empty for an empty field or one longer than 20 characters.
std::string FormattedPrice(std::string_view field);

// Price unit quantity for a version-4 code ("1" for codes outside 1-9).
std::string PriceUnitV4(std::string_view field);
// Price unit quantity for a version-5 field: 1-4 are codes for 1 to 1000,
// a literal power of ten stands for itself, anything else means 1.
std::string PriceUnitV5(std::string_view field);
// The same as views of constant text.
std::string_view PriceUnitTextV4(std::string_view field);
std::string_view PriceUnitTextV5(std::string_view field);

// Finishing of a long text that carries the line markers (CR LF, CR, LF).
std::string TidyLongText(std::string_view text);
// The same into out (replaced), reusing its capacity.
void TidyLongTextTo(std::string_view text, std::string& out);
// Blanks collapsed, "<b>", "</b>" and "<br>" removed.
std::string CleanText(std::string_view text);
void CleanTextTo(std::string_view text, std::string& out);
// False when CleanText keeps the text as it is: it holds no "<" and no two
// blanks in a row.
bool NeedsCleaning(std::string_view text);

// Appends one long-text line with the markers of the finishing step; `next`
// is the line after it (empty after the last).
void AppendMarkedLine(std::string& out, std::string_view line, std::string_view next);

// Asks the processor to fetch the memory at p (a hint; nothing is read).
inline void PrefetchBytes(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// A double quote, the value with inner double quotes doubled, a double quote.
void AppendCsvValue(std::string& out, std::string_view value);

}  // namespace av::datanorm
