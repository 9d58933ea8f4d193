// Short numbers that should not repeat: record ids, names of search views and
// tree node ids. Each is the ELF hash of a fresh GUID's text, so it lies below
// 2^28 and is unique only with high probability. Callable from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace av {

// The Windows text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case
// hex: bytes 0-3, 4-5 and 6-7 as little-endian numbers of 32, 16 and 16 bits,
// then bytes 8-15 in order.
std::string GuidToString(const platform::Guid& guid);

// The classic ELF hash (as in the System V object format's symbol table);
// always below 2^28.
std::uint32_t ElfHash(std::string_view text);

// ElfHash of the 36 characters between the braces of a new GUID's text, the
// GUID taken from platform::Env::Current().
std::uint32_t UniqueNumber();

}  // namespace av
