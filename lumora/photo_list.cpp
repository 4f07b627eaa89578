#include "lumora/photo_list.h"

#include "base/text.h"

namespace lumora {

std::string EscapeAttribute(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FormatPhotoList(const std::vector<PhotoEntry>& photos) {
  std::string out = "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n";
  for (const PhotoEntry& p : photos)
    out += Format("\t<pic file_url=\"%s\" title=\"%s\" jpg_width=\"%d\" jpg_height=\"%d\" />\r\n",
                  p.outputName.c_str(), EscapeAttribute(p.sourceName).c_str(), p.width, p.height);
  out += "</photo>";
  return out;
}

}  // namespace lumora
