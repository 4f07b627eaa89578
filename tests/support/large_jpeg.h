#pragma once
// A JPEG larger than any whole picture we hold: encoded row by row, so the test never has its
// pixels in memory at once. Colour bands across, so a shrunk copy can be checked.
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace lumora::test {

// Left half red, right half blue, for every row; baseline or progressive.
inline std::string LargeJpeg(int w, int h, bool progressive = false) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    row[x * 3] = x < w / 2 ? 220 : 20;
    row[x * 3 + 1] = 30;
    row[x * 3 + 2] = x < w / 2 ? 20 : 220;
  }
  JSAMPROW r = row.data();
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &r, 1);
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  free(buf);
  return out;
}

}  // namespace lumora::test
