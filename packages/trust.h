#pragma once
// The code-signature check of downloaded executable modules. The Win32 side asks the platform's
// trust service for a valid signature and then compares the signer certificate's subject name
// with the publisher the installation names; the POSIX side is a double the tests configure
// (packages/posix/trust_double.h), which trusts nothing until told otherwise.
#include <string>
#include <vector>

namespace lumora::trust {

// True when path carries a valid code signature whose signer's subject name is exactly publisher.
// An empty publisher trusts nothing, so that unsigned code never installs.
bool IsSignedBy(const std::string& path, const std::string& publisher);

// A file the platform would run or load as code: its name ends in ".exe", ".dll" or ".scr" (any
// letter case, also followed by dots or blanks, which Windows drops), or what was written there
// begins with the "MZ" of an executable header whatever the name. A file that exists but cannot
// be read counts as code, so that it needs a signature too.
bool IsExecutableModule(const std::string& path);

// Every executable module among paths must be signed by publisher; other files pass.
bool AllModulesSigned(const std::vector<std::string>& paths, const std::string& publisher);
// The executable modules among paths that are not signed by publisher.
std::vector<std::string> RefusedModules(const std::vector<std::string>& paths, const std::string& publisher);

}  // namespace lumora::trust
