#pragma once
// A fresh folder under the temporary folder for one test, deleted with everything in it afterwards.
#include <string>
#include <vector>

namespace lumora::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + '\' + relative
  std::string operator/(const std::string& relative) const;
  // Writes a file (creating its folders) under the folder; returns its full path.
  std::string Write(const std::string& relative, const std::string& data) const;

 private:
  std::string path_;
};

// A file's whole content; empty when it cannot be read.
std::string Read(const std::string& path);
// The entry names of a folder in listing order.
std::vector<std::string> Names(const std::string& folder);

}  // namespace lumora::test
