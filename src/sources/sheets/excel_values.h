// Cell values as the binary Excel formats store them (xls BIFF records and
// xlsb records share them): error codes and the compact RK number. Pure
// functions; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace av {

// The text Excel shows for an error code ("#DIV/0!"); "#N/A" for a code it
// does not define.
std::string ExcelErrorText(std::uint8_t code);

// An RK number: bit 0 asks for division by 100, bit 1 marks a signed 30-bit
// integer in the upper bits; otherwise the upper 30 bits are the top of an
// IEEE double whose lower 34 bits are zero.
double DecodeRkNumber(std::uint32_t rk);

}  // namespace av
