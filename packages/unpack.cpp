#include "packages/unpack.h"

#include "packages/zip_reader.h"

namespace lumora {

bool UnpackIntoFolder(const std::string& package, const std::string& folder, std::vector<std::string>* written) {
  zip::Archive archive;
  if (!archive.Open(package)) return false;
  for (int i = 0; i < archive.Count(); ++i) {
    if (!archive.ExtractUnder(i, folder, written)) return false;
  }
  return true;
}

bool UnpackSingleFile(const std::string& package, const std::string& targetFile, std::vector<std::string>* written) {
  zip::Archive archive;
  if (!archive.Open(package)) return false;
  if (archive.Count() > 1) return false;
  if (archive.Count() == 0) return true;
  return archive.Extract(0, targetFile, written);
}

}  // namespace lumora
