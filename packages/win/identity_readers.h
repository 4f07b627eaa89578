#pragma once
// The platform half of the client identity: the first adapter's hardware address and the running
// executable's file version.
#include <string>

#include "packages/identity.h"

namespace lumora::win {

// Twelve hexadecimal digits of the first adapter; empty when the adapters cannot be read.
std::string ReadHardwareAddress();
// "major.minor.build.revision" of the running executable; "unknown" without version information.
std::string ReadReleaseVersion();
// Edition and hardware address, and the release when asked (the updaters send none).
ClientIdentity ReadClientIdentity(bool withRelease);

}  // namespace lumora::win
