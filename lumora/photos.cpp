#include "lumora/photos.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"

namespace lumora {

bool IsPhotoFile(const std::string& name) {
  size_t dot = name.rfind('.');
  std::string ext = AsciiUpper(dot == std::string::npos ? name : name.substr(dot + 1));
  return ext == "JPG" || ext == "JPEG" || ext == "BMP" || ext == "PNG" || ext == "GIF" || ext == "WEBP" ||
         ext == "HEIC" || ext == "HEIF" || ext == "AVIF";
}

std::vector<std::string> CollectPhotos(const std::string& folder) {
  std::vector<std::string> out;
  for (const files::Entry& e : files::List(folder)) {
    if (e.isFolder || !IsPhotoFile(e.name)) continue;
    out.push_back(JoinPath(folder, e.name));
    if (out.size() == kMaxPhotos) break;
  }
  return out;
}

}  // namespace lumora
