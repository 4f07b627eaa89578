#pragma once
// Number conversions with the C library's atoi behaviour, without its undefined overflow.
#include <cstdint>
#include <string>

namespace lumora {

// Leading blanks, an optional sign, then decimal digits up to the first other character; no
// digits give 0. Values beyond 32 bits saturate instead of overflowing.
int32_t AtoiLike(const char* text);
inline int32_t AtoiLike(const std::string& text) { return AtoiLike(text.c_str()); }

// "-12", "0", "2147483647": an optional minus and 1 to 10 digits within 32 bits, nothing else
// (no blanks, no plus). For identifiers that become part of a path.
bool IsDecimalInt32(const std::string& text);

}  // namespace lumora
