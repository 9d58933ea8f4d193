// Builds binary workbooks for the reader tests: little-endian byte strings,
// BIFF and xlsb records, and an OLE compound file around named streams.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace av::test {

// Little-endian bytes, written in a chain: Bytes().U16(1).U32(2).
struct Bytes {
  // Every writer appends to the end of this string, so the order of calls is the byte order.
  std::string data;
  // Keeps only the low 8 bits: U8(0x1234) appends 0x34.
  Bytes& U8(unsigned value) {
    data += static_cast<char>(value & 0xFF);
    return *this;
  }
  // Low byte first, and U8 masks the shifted half, so U16(0x0809) appends 09 08 and bits above 16
  // are dropped.
  Bytes& U16(unsigned value) { return U8(value).U8(value >> 8); }
  // Two 16-bit halves, low half first.
  Bytes& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  // Copies the double's bit pattern with memcpy and writes it as two 32-bit halves, low first: 1.0
  // has bits 0x3FF0000000000000 and becomes 00 00 00 00 00 00 F0 3F.
  Bytes& F64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
  }
  Bytes& Raw(std::string_view bytes) {
    data.append(bytes);
    return *this;
  }
  // UTF-16LE code units of an ASCII or UTF-16 text.
  Bytes& Utf16(std::u16string_view text) {
    for (char16_t unit : text) U16(unit);
    return *this;
  }
  // Lets a chain be returned or stored as a string; the string_view form points into data and
  // lives only as long as this object.
  operator std::string() const { return data; }
  operator std::string_view() const { return data; }
};

// Two-byte type, two-byte payload length, then the payload: BiffRecord(0x000A, "") gives 0A 00 00
// 00.
inline std::string BiffRecord(unsigned type, std::string_view data) {
  return Bytes().U16(type).U16(static_cast<unsigned>(data.size())).Raw(data);
}

// An xlsb record: type and size in 7-bit groups, low first.
inline std::string XlsbRecord(std::uint32_t type, std::string_view data = {}) {
  Bytes bytes;
  // Worked numbers: 300 = 0x12C gives 0x2C|0x80 = 0xAC and then 300 >> 7 = 2, so AC 02. The
  // do-while writes one byte even for zero, so an empty payload still gets a 00 size byte.
  auto put = [&bytes](std::uint32_t value) {
    do {
      unsigned byte = value & 0x7F;
      value >>= 7;
      bytes.U8(value ? byte | 0x80 : byte);
    } while (value);
  };
  put(type);
  put(static_cast<std::uint32_t>(data.size()));
  return bytes.Raw(data);
}

// An OLE compound file (version 3, 512-byte sectors) holding `streams` in
// its root storage. Streams under 4096 bytes go to the mini stream, as the
// format requires.
inline std::string CompoundFileBytes(std::vector<std::pair<std::string, std::string>> streams) {
  // kEnd closes a sector chain; kFree marks an unused FAT or DIFAT slot.
  constexpr std::uint32_t kSector = 512, kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  // Siblings are ordered by name length, then by upper-cased name.
  std::sort(streams.begin(), streams.end(), [](const auto& a, const auto& b) {
    if (a.first.size() != b.first.size()) return a.first.size() < b.first.size();
    std::string x = a.first, y = b.first;
    for (auto& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : y) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return x < y;
  });
  // Rounds up to whole sectors: 600 bytes need 2, 0 bytes need 0.
  auto sectors_for = [](std::size_t bytes) { return (bytes + kSector - 1) / kSector; };

  // mini_stream holds the small streams in 64-byte mini sectors; mini_fat chains them by
  // mini-sector index.
  std::string mini_stream;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> starts(streams.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& data = streams[i].second;
    if (data.size() >= 4096 || data.empty()) continue;
    starts[i] = static_cast<std::uint32_t>(mini_fat.size());
    // A 300-byte stream needs 5 mini sectors; each of its entries points to the next index, and
    // the last one holds kEnd.
    std::size_t count = (data.size() + 63) / 64;
    for (std::size_t k = 0; k < count; ++k)
      mini_fat.push_back(k + 1 < count ? static_cast<std::uint32_t>(mini_fat.size() + 1) : kEnd);
    mini_stream += data;
    // Pads with zeros to a whole mini sector, so the next stream starts on a 64-byte boundary.
    mini_stream.resize(mini_fat.size() * 64, '\0');
  }
  // One 128-byte entry per stream plus the root: two streams need 384 bytes, which is one sector.
  std::size_t directory_sectors = sectors_for((streams.size() + 1) * 128);
  std::size_t mini_fat_sectors = sectors_for(mini_fat.size() * 4);
  std::size_t mini_stream_sectors = sectors_for(mini_stream.size());
  std::size_t data_sectors = 0;
  for (const auto& [name, data] : streams)
    if (data.size() >= 4096) data_sectors += sectors_for(data.size());
  // A FAT sector holds 128 entries and must cover itself as well as every other sector. With 130
  // other sectors, 1 gives 128 < 131, so the loop stops at 2 (256 ≥ 132).
  std::size_t fat_sectors = 1;
  while (fat_sectors * 128 <
         fat_sectors + directory_sectors + mini_fat_sectors + mini_stream_sectors + data_sectors)
    ++fat_sectors;
  if (fat_sectors > 109) throw std::runtime_error("too large for a test compound file");

  // The FAT sectors come first in the file, so the first fat_sectors entries describe those
  // sectors.
  std::vector<std::uint32_t> fat(fat_sectors, 0xFFFFFFFD);
  auto chain = [&fat](std::size_t count) {
    auto first = static_cast<std::uint32_t>(fat.size());
    for (std::size_t k = 0; k < count; ++k)
      fat.push_back(k + 1 < count ? static_cast<std::uint32_t>(fat.size() + 1) : kEnd);
    return count ? first : kEnd;
  };
  std::uint32_t directory_start = chain(directory_sectors);
  std::uint32_t mini_fat_start = chain(mini_fat_sectors);
  std::uint32_t mini_stream_start = chain(mini_stream_sectors);
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (streams[i].second.size() >= 4096) starts[i] = chain(sectors_for(streams[i].second.size()));
  // Fills the rest of the last FAT sector with kFree.
  fat.resize(fat_sectors * 128, kFree);

  Bytes file;
  file.Raw(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).Raw(std::string(16, '\0'));
  // Minor version 0x3E, major version 3, byte-order mark, sector shift 9 (2^9 = 512), mini shift 6
  // (64), then six reserved bytes.
  file.U16(0x3E).U16(3).U16(0xFFFE).U16(9).U16(6).Raw(std::string(6, '\0'));
  file.U32(0).U32(static_cast<std::uint32_t>(fat_sectors)).U32(directory_start).U32(0).U32(4096);
  file.U32(mini_fat_start).U32(static_cast<std::uint32_t>(mini_fat_sectors)).U32(kEnd).U32(0);
  // FAT sector i is file sector i, so DIFAT slot i holds i.
  for (std::uint32_t i = 0; i < 109; ++i) file.U32(i < fat_sectors ? i : kFree);
  // The FAT comes right after the 512-byte header, as sector 0.
  for (std::uint32_t entry : fat) file.U32(entry);

  // Writes one 128-byte entry: the UTF-16 name with its terminator, zero-padded to 64 bytes, then
  // length, type, colour, siblings, child, 36 zero bytes, start and size.
  auto entry = [&file](std::u16string_view name, unsigned type, std::uint32_t right,
                       std::uint32_t child, std::uint32_t start, std::size_t size) {
    std::size_t at = file.data.size();
    file.Utf16(name).U16(0);
    file.data.resize(at + 64, '\0');
    // The length counts the terminator in bytes: "Workbook" gives (8+1)*2 = 18.
    file.U16(static_cast<unsigned>((name.size() + 1) * 2)).U8(type).U8(1);
    file.U32(kFree).U32(right).U32(child).Raw(std::string(36, '\0'));
    file.U32(start).U32(static_cast<std::uint32_t>(size)).U32(0);
  };
  // Root is type 5. Its child is entry 1, the first sorted stream, and its start and size describe
  // the mini stream.
  entry(u"Root Entry", 5, kFree, streams.empty() ? kFree : 1,
        mini_stream.empty() ? kEnd : mini_stream_start, mini_stream.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    std::u16string name(streams[i].first.begin(), streams[i].first.end());
    // Each stream entry links right to the next one, and the last holds kFree, so all streams hang
    // off the root in one chain.
    auto right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kFree;
    entry(name, 2, right, kFree, streams[i].second.empty() ? kEnd : starts[i],
          streams[i].second.size());
  }
  // Rounds up to the next 512 boundary and leaves a length that is already aligned unchanged.
  auto pad = [&file] { file.data.resize((file.data.size() + kSector - 1) / kSector * kSector); };
  pad();
  for (std::uint32_t entry_value : mini_fat) file.U32(entry_value);
  pad();
  file.Raw(mini_stream);
  pad();
  for (const auto& [name, data] : streams)
    if (data.size() >= 4096) {
      file.Raw(data);
      pad();
    }
  return file.data;
}

}  // namespace av::test
