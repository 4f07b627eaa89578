#pragma once
// The POSIX double of the code-signature check. Tests decide which files count as signed by
// whom; without a verdict nothing is trusted.
#include <functional>
#include <string>

namespace lumora::trust {

using Verdict = std::function<bool(const std::string& path, const std::string& publisher)>;
// nullptr restores the default (nothing is trusted).
void SetVerdictForTests(Verdict verdict);

}  // namespace lumora::trust
