#include "sources/sheets/compound_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/test_binary.h"

namespace av {
namespace {

using test::Bytes;

constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                        kDifatSector = 0xFFFFFFFC;

// A file with more FAT sectors than the header's 109 slots: sectors 0-109
// are FAT sectors (the last one listed only in the DIFAT sector 110, whose
// every slot holds `difat_entry`), 111 is the directory, 112-119 a
// 4096-byte stream "Workbook". Zero sectors pad the file to
// `fat_sector_count` + 2 sectors.
std::string DifatFile(std::uint32_t difat_entry, std::uint32_t difat_next,
                      std::uint32_t fat_sector_count = 110) {
  Bytes file;
  file.Raw(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).Raw(std::string(16, '\0'));
  file.U16(0x3E).U16(3).U16(0xFFFE).U16(9).U16(6).Raw(std::string(6, '\0'));
  file.U32(0).U32(fat_sector_count).U32(111).U32(0).U32(4096).U32(kEnd).U32(0).U32(110).U32(1);
  for (std::uint32_t i = 0; i < 109; ++i) file.U32(i);
  // FAT sector 0 holds every entry in use; the others are free.
  for (std::uint32_t i = 0; i < 128; ++i) {
    std::uint32_t next = kFree;
    if (i < 110) next = kFatSector;
    if (i == 110) next = kDifatSector;
    if (i == 111 || i == 119) next = kEnd;
    if (i >= 112 && i < 119) next = i + 1;
    file.U32(next);
  }
  for (std::uint32_t i = 1; i < 110; ++i)
    for (int k = 0; k < 128; ++k) file.U32(kFree);
  for (int k = 0; k < 127; ++k) file.U32(difat_entry);
  file.U32(difat_next);
  auto entry = [&file](std::u16string_view name, unsigned type, std::uint32_t child,
                       std::uint32_t start, std::uint32_t size) {
    std::size_t at = file.data.size();
    file.Utf16(name).U16(0);
    file.data.resize(at + 64, '\0');
    file.U16(static_cast<unsigned>((name.size() + 1) * 2)).U8(type).U8(1);
    file.U32(kFree).U32(kFree).U32(child).Raw(std::string(36, '\0')).U32(start).U32(size).U32(0);
  };
  entry(u"Root Entry", 5, 1, kEnd, 0);
  entry(u"Workbook", 2, kFree, 112, 4096);
  file.data.resize(112 * 512 + 512, '\0');
  for (int i = 0; i < 4096; ++i) file.U8(static_cast<unsigned>(i % 251));
  file.data.resize(std::max<std::size_t>(file.data.size(), (fat_sector_count + 3) * 512), '\0');
  return file.data;
}

TEST(CompoundFileTest, FollowsTheDifatBeyondTheHeadersSlots) {
  std::string data = DifatFile(109, kEnd);
  CompoundFile file(data);
  auto stream = file.FindRootStream("WORKBOOK");
  ASSERT_TRUE(stream.has_value());
  std::string bytes = file.ReadStream(*stream);
  ASSERT_EQ(bytes.size(), 4096u);
  EXPECT_EQ(bytes, data.substr(113 * 512, 4096));
  EXPECT_EQ(file.FindStreams("workbook"), std::vector<std::size_t>{*stream});
  EXPECT_FALSE(file.FindRootStream("Book").has_value());
}

TEST(CompoundFileTest, BrokenTablesEndInAnException) {
  struct Case {
    std::string data;
    const char* detail;
  };
  const Case cases[] = {
      {DifatFile(5000, kEnd), "FAT-Sektor außerhalb der Datei"},
      // 109 + 127 FAT sectors are listed; the 237th would be in the next
      // DIFAT sector, which the chain does not have.
      {DifatFile(109, kEnd, 240), "DIFAT-Kette defekt"},
      {DifatFile(109, kEnd, 100000).substr(0, 130 * 512), "zu viele FAT-Sektoren"},
      {DifatFile(109, kEnd).substr(0, 512), "keine Sektoren"},
      {DifatFile(109, kEnd).replace(30, 2, "\x0A\x00", 2), "unbekannte Sektorgröße"},
      {std::string(2048, 'x'), "kein OLE-Container"},
  };
  for (const auto& c : cases) {
    try {
      CompoundFile file(c.data);
      ADD_FAILURE() << c.detail << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), Utf8ToAnsi(std::string("Die Arbeitsmappe ist beschädigt und kann nicht "
                                                 "gelesen werden (OLE: ") +
                                     c.detail + ")."));
    }
  }
}

}  // namespace
}  // namespace av
