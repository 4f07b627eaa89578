#pragma once
// A JPEG larger than any whole picture we hold: encoded row by row, so the test never has its
// pixels in memory at once. Colour bands across, so a shrunk copy can be checked.
#include <string>
#include <vector>

#include "tests/support/jpeg_writer.h"

namespace lumora::test {

// Left half red, right half blue, for every row; baseline or progressive.
inline std::string LargeJpeg(int w, int h, bool progressive = false) {
  JpegWriteOptions o;
  o.quality = 75;
  o.progressive = progressive;
  JpegRowWriter jpeg(w, h, o);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = x < w / 2 ? 220 : 20;
    row[x * 3 + 1] = 30;
    row[x * 3 + 2] = x < w / 2 ? 20 : 220;
  }
  for (int y = 0; y < h; ++y) jpeg.Row(row.data());
  return jpeg.Finish();
}

}  // namespace lumora::test
