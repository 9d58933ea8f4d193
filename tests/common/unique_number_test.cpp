#include "common/unique_number.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/env.h"

namespace av {
namespace {

platform::Guid MakeGuid(std::initializer_list<std::uint8_t> bytes) {
  platform::Guid guid{};
  std::size_t i = 0;
  for (std::uint8_t b : bytes) guid.bytes[i++] = b;
  return guid;
}

TEST(UniqueNumberTest, GuidTextIsWindowsForm) {
  EXPECT_EQ(GuidToString(MakeGuid({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})),
            "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
  EXPECT_EQ(GuidToString(MakeGuid({0xAA, 0x5F, 0xDC, 0x32, 0x26, 0xDE, 0x64, 0x48, 0xA1, 0x32, 0x2A,
                                   0x5A, 0x8A, 0xB1, 0xA3, 0x7F})),
            "{32DC5FAA-DE26-4864-A132-2A5A8AB1A37F}");
  EXPECT_EQ(GuidToString(MakeGuid({})), "{00000000-0000-0000-0000-000000000000}");
}

TEST(UniqueNumberTest, ElfHash) {
  EXPECT_EQ(ElfHash(""), 0u);
  EXPECT_EQ(ElfHash("A"), 0x41u);
  // "A1": h = 0x41, then 0x41 * 16 + 0x31 = 0x441; no bit of the top nibble set.
  EXPECT_EQ(ElfHash("A1"), 0x441u);
  // Seven "0" (0x30): h = 0x30 * (16^6 + ... + 1) = 0x33333330 after the last
  // step; its top nibble g = 0x30000000, so h ^= g >> 24 (0x30) gives
  // 0x33333300, and clearing the top nibble leaves 0x03333300.
  EXPECT_EQ(ElfHash("0000000"), 0x03333300u);
  // One more "0": 0x03333300 * 16 + 0x30 = 0x33333030, xor 0x30 -> 0x33333000,
  // top nibble cleared -> 0x03333000.
  EXPECT_EQ(ElfHash("00000000"), 0x03333000u);
  EXPECT_EQ(ElfHash("00000000-0000-0000-0000-000000000000"), 0x01313020u);
  // Bytes above 127 count unsigned.
  EXPECT_EQ(ElfHash("\xFF"), 0xFFu);
}

TEST(UniqueNumberTest, ElfHashStaysBelow2To28) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text.push_back(static_cast<char>(0xFF - i % 7));
    EXPECT_LT(ElfHash(text), 1u << 28) << i;
  }
}

// An Env whose GUIDs are fixed, over the native one for everything else.
class FixedGuidEnv : public platform::EnvWrapper {
 public:
  explicit FixedGuidEnv(const platform::Guid& guid)
      : EnvWrapper(platform::Env::Native()), guid_(guid) {}
  platform::Guid NewGuid() override { return guid_; }

 private:
  platform::Guid guid_;
};

TEST(UniqueNumberTest, HashesTheTextBetweenTheBraces) {
  FixedGuidEnv env(MakeGuid({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  platform::ScopedEnv scoped(env);
  EXPECT_EQ(UniqueNumber(), ElfHash("03020100-0504-0706-0809-0A0B0C0D0E0F"));
  EXPECT_EQ(UniqueNumber(), 0x0B75B246u);
}

TEST(UniqueNumberTest, FreshGuidsGiveDifferentNumbers) {
  const std::uint32_t first = UniqueNumber();
  std::uint32_t other = first;
  for (int i = 0; i < 5 && other == first; ++i) other = UniqueNumber();
  EXPECT_NE(first, other);
  EXPECT_LT(first, 1u << 28);
}

}  // namespace
}  // namespace av
