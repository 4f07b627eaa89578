#pragma once
// A fresh folder under the temporary folder for one test, deleted with everything in it afterwards.
#include <string>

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

}  // namespace lumora::test
