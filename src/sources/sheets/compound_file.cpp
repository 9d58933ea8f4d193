/*
 * Parses an OLE compound file held in memory and reads its streams. The constructor does all the
 * parsing in order: the header, the FAT sector list (from the header plus the DIFAT chain), the
 * FAT itself, the directory read through the FAT, then the mini FAT and the mini stream held in
 * the root entry. The lookups afterwards only search entries_. ReadStream follows the FAT through
 * ReadChain for large streams, and the mini FAT through the in-memory mini stream for small ones.
 * Every loop over a file-supplied chain is capped by a step count.
 */
#include "sources/sheets/compound_file.h"

#include <algorithm>
#include <limits>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/byte_reader.h"
#include "sources/sheets/zip_archive.h"

namespace av {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint8_t kStreamEntry = 2;
constexpr std::uint8_t kRootEntry = 5;
// Size argument that makes ReadChain follow a chain to its end-of-chain mark instead of reading a
// known number of bytes.
constexpr std::uint64_t kToChainEnd = std::numeric_limits<std::uint64_t>::max();

std::vector<std::uint32_t> ToTable(std::string_view bytes) {
  std::vector<std::uint32_t> table;
  table.reserve(bytes.size() / 4);
  ByteReader reader(bytes, "OLE");
  while (reader.remaining() >= 4) table.push_back(reader.U32());
  return table;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view data) : data_(data) {
  if (data.size() < kHeaderSize || !IsOleCompoundFile(data)) Fail("kein OLE-Container");
  ByteReader header(data.substr(0, kHeaderSize), "OLE");
  header.Skip(26);
  std::uint16_t major_version = header.U16();
  header.Skip(2);  // byte order mark
  std::uint16_t sector_shift = header.U16();
  std::uint16_t mini_sector_shift = header.U16();
  // Only the two sizes the format defines: 512-byte sectors (version 3) and
  // 4096-byte sectors (version 4), with 64-byte mini sectors.
  if ((sector_shift != 9 && sector_shift != 12) || mini_sector_shift != 6)
    Fail("unbekannte Sektorgröße");
  sector_size_ = 1u << sector_shift;
  // Sector 0 starts one sector size into the file, so the file needs more than one sector's worth
  // of bytes.
  if (data.size() <= sector_size_) Fail("keine Sektoren");
  // Counts the sectors after the first, rounding up so that a short last sector counts: 2600 bytes
  // with 512-byte sectors give (2088 + 511) / 512 = 5.
  sector_count_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      (data.size() - sector_size_ + sector_size_ - 1) / sector_size_, kLastRegularSector));
  header.Skip(10);
  std::uint32_t fat_sector_count = header.U32();
  std::uint32_t first_directory = header.U32();
  header.Skip(4);
  if (header.U32() != kMiniStreamCutoff) Fail("unbekannte Grenze des Mini-Streams");
  std::uint32_t first_mini_fat = header.U32();
  header.Skip(4);
  std::uint32_t difat_sector = header.U32();
  header.Skip(4);
  if (fat_sector_count > sector_count_) Fail("zu viele FAT-Sektoren");

  // The first 109 FAT sector numbers stand in the header, the rest in a
  // chain of DIFAT sectors whose last entry points to the next one.
  std::vector<std::uint32_t> fat_sectors;
  for (int i = 0; i < 109 && fat_sectors.size() < fat_sector_count; ++i)
    fat_sectors.push_back(header.U32());
  std::uint32_t steps = 0;
  while (fat_sectors.size() < fat_sector_count) {
    // steps caps the DIFAT chain at one visit per sector, so a looping chain fails instead of
    // running forever.
    if (difat_sector >= sector_count_ || ++steps > sector_count_) Fail("DIFAT-Kette defekt");
    ByteReader difat(Sector(difat_sector), "OLE");
    if (difat.remaining() < sector_size_) Fail("DIFAT-Sektor unvollständig");
    // All but the last 4-byte slot of a DIFAT sector hold FAT sector numbers: 127 of the 128 slots
    // for 512-byte sectors.
    for (std::uint32_t i = 0; i + 1 < sector_size_ / 4 && fat_sectors.size() < fat_sector_count;
         ++i)
      fat_sectors.push_back(difat.U32());
    // Jumps to the final slot even when fewer entries were needed, since that slot holds the next
    // DIFAT sector.
    difat.Skip(difat.remaining() - 4);
    difat_sector = difat.U32();
  }
  for (std::uint32_t sector : fat_sectors) {
    if (sector >= sector_count_) Fail("FAT-Sektor außerhalb der Datei");
    std::vector<std::uint32_t> part = ToTable(Sector(sector));
    fat_.insert(fat_.end(), part.begin(), part.end());
  }

  std::string directory = ReadChain(first_directory, kToChainEnd);
  // Version 3 files keep only the low 32 bits of a stream size; the high word is masked to zero.
  std::uint32_t size_mask = major_version == 4 ? 0xFFFFFFFFu : 0;
  for (std::size_t at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
    ByteReader reader(std::string_view(directory).substr(at, kEntrySize), "OLE");
    std::string_view name_bytes = reader.Bytes(64);
    std::size_t name_length = std::min<std::size_t>(reader.U16(), 64);
    std::u16string name;
    // name_length counts bytes, including the terminating zero unit. An entry named "Workbook" has
    // 18, and the loop stops at the zero unit.
    for (std::size_t i = 0; i + 1 < name_length; i += 2) {
      auto unit = static_cast<char16_t>(static_cast<unsigned char>(name_bytes[i]) |
                                        static_cast<unsigned char>(name_bytes[i + 1]) << 8);
      if (unit == 0) break;
      name += unit;
    }
    Entry entry;
    entry.name = Utf16ToAnsi(name);
    entry.type = reader.U8();
    reader.Skip(1);  // red-black colour
    entry.left = reader.U32();
    entry.right = reader.U32();
    entry.child = reader.U32();
    reader.Skip(36);  // class id, state bits, times
    entry.start = reader.U32();
    std::uint32_t low = reader.U32();
    std::uint32_t high = reader.U32() & size_mask;
    entry.size = static_cast<std::uint64_t>(high) << 32 | low;
    entries_.push_back(std::move(entry));
  }
  // Entry 0 must be the root, because FindRootStream starts from its child and the mini stream is
  // its data.
  if (entries_.empty() || entries_[0].type != kRootEntry) Fail("Wurzelverzeichnis fehlt");

  // Streams below the cutoff live in the mini stream, which is the root
  // entry's own data, and are chained through the mini FAT.
  mini_fat_ = ToTable(ReadChain(first_mini_fat, kToChainEnd));
  if (entries_[0].size > 0) mini_stream_ = ReadChain(entries_[0].start, entries_[0].size);
}

void CompoundFile::Fail(std::string_view what) const {
  throw Exception(DamagedWorkbookMessage("OLE: " + Utf8ToAnsi(what)));
}

std::string_view CompoundFile::Sector(std::uint32_t sector) const {
  // Sector n begins after the header's sector, at (n + 1) * sector size. The last view may be
  // shorter when the file ends mid-sector.
  std::uint64_t offset = (std::uint64_t{sector} + 1) * sector_size_;
  if (offset >= data_.size()) Fail("Sektor außerhalb der Datei");
  return data_.substr(static_cast<std::size_t>(offset), sector_size_);
}

std::string CompoundFile::ReadChain(std::uint32_t first, std::uint64_t size) const {
  std::string bytes;
  if (size == kToChainEnd) {
    if (first > kLastRegularSector) return bytes;  // an empty chain
  } else {
    if (size > data_.size()) Fail("Stream größer als die Datei");
    bytes.reserve(static_cast<std::size_t>(size));
  }
  std::uint32_t sector = first;
  std::size_t steps = 0;
  while (size == kToChainEnd ? sector != kEndOfChain : bytes.size() < size) {
    // Both bounds are needed: a sector number can lie in the file but past the FAT, or in the FAT
    // but past the file.
    if (sector >= sector_count_ || sector >= fat_.size()) Fail("Sektorkette bricht ab");
    // A chain longer than the file has sectors runs in a circle.
    if (++steps > sector_count_) Fail("Sektorkette im Kreis");
    std::string_view piece = Sector(sector);
    // For a known size the last sector is cut to the bytes still missing: a 5000-byte stream in
    // 512-byte sectors takes 9 full sectors and 392 bytes of the tenth.
    if (size != kToChainEnd) piece = piece.substr(0, static_cast<std::size_t>(size - bytes.size()));
    bytes.append(piece);
    sector = fat_[sector];
  }
  return bytes;
}

std::optional<std::size_t> CompoundFile::FindRootStream(std::string_view name) const {
  // The root's children form a tree through left and right; a visit count
  // bounds a damaged tree that loops.
  std::vector<std::uint32_t> pending{entries_[0].child};
  std::size_t visits = 0;
  // Only left and right are followed, never child, so streams inside sub-storages are not found;
  // FindStreams scans every entry instead.
  while (!pending.empty() && visits++ < entries_.size()) {
    std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == kNoEntry || index >= entries_.size()) continue;
    const Entry& entry = entries_[index];
    if (entry.type == kStreamEntry && AnsiSameText(entry.name, name)) return index;
    pending.push_back(entry.left);
    pending.push_back(entry.right);
  }
  return std::nullopt;
}

std::vector<std::size_t> CompoundFile::FindStreams(std::string_view name) const {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].type == kStreamEntry && AnsiSameText(entries_[i].name, name))
      found.push_back(i);
  return found;
}

std::string CompoundFile::ReadStream(std::size_t index) const {
  const Entry& entry = entries_.at(index);
  // Streams of 4096 bytes or more use regular sectors; smaller ones live in 64-byte mini sectors
  // of the mini stream.
  if (entry.size >= kMiniStreamCutoff) return ReadChain(entry.start, entry.size);
  if (entry.size > mini_stream_.size()) Fail("Stream größer als der Mini-Stream");
  std::string bytes;
  std::uint32_t sector = entry.start;
  std::size_t steps = 0;
  while (bytes.size() < entry.size) {
    if (sector >= mini_fat_.size()) Fail("Mini-Sektorkette bricht ab");
    if (++steps > mini_fat_.size()) Fail("Mini-Sektorkette im Kreis");
    std::uint64_t offset = std::uint64_t{sector} * kMiniSectorSize;
    if (offset >= mini_stream_.size()) Fail("Mini-Sektor außerhalb des Mini-Streams");
    // Takes at most 64 bytes per mini sector: a 100-byte stream reads 64 bytes at start * 64, then
    // 36 from the next mini sector named by the mini FAT.
    bytes.append(mini_stream_, static_cast<std::size_t>(offset),
                 static_cast<std::size_t>(
                     std::min<std::uint64_t>(kMiniSectorSize, entry.size - bytes.size())));
    sector = mini_fat_[sector];
  }
  return bytes;
}

}  // namespace av
