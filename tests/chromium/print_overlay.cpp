// Prints, as JSON, the overlay and the scroll script exactly as the web clip widget makes them:
// the overlay resource with a program path put in and split into markup and script, and the
// script that scrolls a page to (left, top). The Chromium tests run what this prints.
//   tessel_overlay_print OVERLAY.htm "C:\...\Tessel.exe" LEFT TOP
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tessel/clip_flow.h"

namespace {
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tessel_overlay_print OVERLAY.htm PROGRAM-PATH LEFT TOP\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tessel_overlay_print: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  using namespace lumora::tessel;
  OverlayParts parts = SplitOverlay(SubstituteOverlay(text.str(), argv[2]));
  std::string scroll = PageScrollScript(std::atoi(argv[3]), std::atoi(argv[4]));
  std::printf("{\"markup\": %s, \"script\": %s, \"scroll\": %s}\n", Json(parts.markup).c_str(),
              Json(parts.script).c_str(), Json(scroll).c_str());
  return 0;
}
