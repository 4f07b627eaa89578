// POSIX side of the code-signature check: a double the tests configure.
#include <mutex>

#include "packages/posix/trust_double.h"
#include "packages/trust.h"

namespace lumora::trust {
namespace {
std::mutex g_lock;
Verdict g_verdict;
}  // namespace

void SetVerdictForTests(Verdict verdict) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_verdict = std::move(verdict);
}

bool IsSignedBy(const std::string& path, const std::string& publisher) {
  if (publisher.empty()) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  return g_verdict && g_verdict(path, publisher);
}

}  // namespace lumora::trust
