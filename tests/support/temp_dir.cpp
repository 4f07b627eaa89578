#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"

namespace lumora::test {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    path_ = TempFolder() + Format("lumora-test-%llx-%u", static_cast<unsigned long long>(now), counter++);
    if (!files::Exists(path_) && files::CreateFolders(path_)) break;
  }
}

TempDir::~TempDir() { files::DeleteTree(path_); }

std::string TempDir::operator/(const std::string& relative) const { return JoinPath(path_, relative); }

std::string TempDir::Write(const std::string& relative, const std::string& data) const {
  std::string full = *this / relative;
  files::CreateFolders(ParentOf(full));
  files::WriteAll(full, data);
  return full;
}

std::string Read(const std::string& path) {
  std::string s;
  files::ReadAll(path, s);
  return s;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const files::Entry& e : files::List(folder)) out.push_back(e.name);
  return out;
}

}  // namespace lumora::test
