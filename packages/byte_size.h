#pragma once
// Human-readable byte sizes for the download texts: the shell's byte-size formatter on Windows;
// the POSIX side imitates its English form ("512 bytes", "1.50 KB", "12.3 MB", "100 KB").
#include <cstdint>
#include <string>

namespace lumora {

std::string FormatByteSize(uint64_t bytes);

}  // namespace lumora
