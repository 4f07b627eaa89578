#pragma once
// SHA-1 digests of short byte strings (the names of the web clip files). The Win32 side uses the
// platform's crypto service; the POSIX side the system's crypto library.
#include <array>
#include <optional>
#include <string>

namespace lumora {

using Sha1Digest = std::array<unsigned char, 20>;

// The digest of bytes; nothing when the crypto service cannot be started.
std::optional<Sha1Digest> Sha1(const std::string& bytes);

// The digest as its five 32-bit words H0..H4, each "%08X": 40 upper-case hexadecimal digits.
std::string Sha1Words(const Sha1Digest& digest);

}  // namespace lumora
