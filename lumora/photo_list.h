#pragma once
// "list.xml": the photos of a generated folder, as the desktop movie reads them.
#include <string>
#include <vector>

namespace lumora {

inline constexpr char kPhotoListFile[] = "list.xml";

struct PhotoEntry {
  std::string sourceName;  // the photo's file name, UTF-8
  std::string outputName;  // "0.jpg", "1.jpg", ...
  int width = 0, height = 0;
};

// The file's bytes: CRLF line ends, none after the last line, title with & < " escaped.
std::string FormatPhotoList(const std::vector<PhotoEntry>& photos);
// Escapes the characters that may not stand in a double-quoted XML attribute as they are.
std::string EscapeAttribute(const std::string& text);

}  // namespace lumora
