#pragma once
// JPEG files made by the tests and the benchmarks with libjpeg-turbo's encoder, written row by
// row so that a picture larger than memory can be made. The options cover the kinds of file the
// decoders meet: grey, YCbCr with any luma sampling, CMYK (with the Adobe marker, stored inverted),
// progressive, arithmetic-coded, with restart markers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

namespace lumora::test {

struct JpegWriteOptions {
  int components = 3;  // 1 grey, 3 RGB (stored as YCbCr), 4 CMYK
  int quality = 90;
  // Sampling of the first component (2 × 2 is 4:2:0, 1 × 1 is 4:4:4); 0 keeps the encoder's
  // default, which is 4:2:0 for colour.
  int lumaH = 0, lumaV = 0;
  bool progressive = false;
  bool arithmetic = false;
  int restart = 0;  // restart interval, in MCUs; 0 writes no restart markers
};

class JpegRowWriter {
 public:
  JpegRowWriter(int w, int h, const JpegWriteOptions& o) {
    c_.err = jpeg_std_error(&err_);
    jpeg_create_compress(&c_);
    jpeg_mem_dest(&c_, &buf_, &size_);
    c_.image_width = static_cast<JDIMENSION>(w);
    c_.image_height = static_cast<JDIMENSION>(h);
    c_.input_components = o.components;
    c_.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c_);
    jpeg_set_quality(&c_, o.quality, TRUE);
    if (o.lumaH) c_.comp_info[0].h_samp_factor = o.lumaH;
    if (o.lumaV) c_.comp_info[0].v_samp_factor = o.lumaV;
    if (o.progressive) jpeg_simple_progression(&c_);
    c_.arith_code = o.arithmetic ? TRUE : FALSE;
    c_.restart_interval = static_cast<unsigned>(o.restart);
    jpeg_start_compress(&c_, TRUE);
  }
  JpegRowWriter(const JpegRowWriter&) = delete;
  JpegRowWriter& operator=(const JpegRowWriter&) = delete;
  ~JpegRowWriter() {
    jpeg_destroy_compress(&c_);
    free(buf_);
  }

  // The next row, top to bottom: width × components bytes.
  void Row(const uint8_t* row) {
    JSAMPROW r = const_cast<JSAMPROW>(row);
    jpeg_write_scanlines(&c_, &r, 1);
  }
  // Rows written so far.
  int Rows() const { return static_cast<int>(c_.next_scanline); }
  // The file, once every row is written.
  std::string Finish() {
    jpeg_finish_compress(&c_);
    return std::string(reinterpret_cast<char*>(buf_), size_);
  }

 private:
  jpeg_compress_struct c_{};
  jpeg_error_mgr err_{};
  unsigned char* buf_ = nullptr;
  unsigned long size_ = 0;
};

}  // namespace lumora::test
