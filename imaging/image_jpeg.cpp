// JPEG through libjpeg-turbo. libjpeg reports fatal errors by calling error_exit, which must not
// return; we leave by longjmp to the setjmp in the function that uses the codec struct. Those
// functions hold no C++ object with a destructor of their own, so the jump skips nothing; the
// codec structs belong to their callers, whose destructors release libjpeg's memory on every way
// out (also when a row sink throws). A jump never starts inside a catch block.
#include <csetjmp>
#include <climits>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/image_decoders.h"

namespace lumora::detail {
namespace {

// A progressive file may declare scan after scan, each a pass over the whole picture: a known
// way to keep a decoder busy for minutes with a small file. Real encoders write about ten.
constexpr int kMaxScans = 500;
constexpr int kRowBatch = 16;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so libjpeg's pointer is ours
  jmp_buf jump;
  bool dataMissing;
  bool endOfData;  // the data ended before an end marker
};

[[noreturn]] void OnError(j_common_ptr c) { longjmp(reinterpret_cast<ErrorManager*>(c->err)->jump, 1); }

void OnMessage(j_common_ptr c, int level) {
  // The entropy decoder needed bits that the file does not have (it was cut short, or a marker
  // stands in the middle of the data): the rest of the picture would be made up.
  if (level < 0 && c->err->msg_code == JWRN_HIT_MARKER) reinterpret_cast<ErrorManager*>(c->err)->dataMissing = true;
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(c->err)->endOfData = true;
}

void OnOutput(j_common_ptr) {}

void OnProgress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) {
    c->err->msg_code = JERR_NOT_COMPILED;
    c->err->error_exit(c);
  }
}

void InitErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  err.pub.output_message = OnOutput;
  err.dataMissing = false;
  err.endOfData = false;
}

// jpeg_destroy_* may run more than once: it frees nothing when the memory manager is gone.
struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }
};

// Adobe writes CMYK inverted (0 = full ink); others write it straight.
void CmykToRgb(const uint8_t* in, uint8_t* out, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[0] = static_cast<uint8_t>((c * k + 127) / 255);
    out[1] = static_cast<uint8_t>((m * k + 127) / 255);
    out[2] = static_cast<uint8_t>((y * k + 127) / 255);
  }
}

bool Decode(Decoder& d, const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  j_decompress_ptr cinfo = &d.cinfo;
  cinfo->err = &d.err.pub;
  InitErrors(d.err);
  if (setjmp(d.err.jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  d.progress.progress_monitor = OnProgress;
  cinfo->progress = &d.progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  if (static_cast<uint64_t>(cinfo->image_width) * cinfo->image_height > maxPixels) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  if (int scale = sink.ReducedScale(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height));
      scale == 2 || scale == 4 || scale == 8) {
    cinfo->scale_num = 1;
    cinfo->scale_denom = static_cast<unsigned>(scale);
  }
  bool cmyk = false;
  int channels = 3;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      channels = 1;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      cinfo->out_color_space = JCS_RGB;
      break;
  }
  jpeg_start_decompress(cinfo);
  const JDIMENSION width = cinfo->output_width;
  if (!sink.Begin(static_cast<int>(width), static_cast<int>(cinfo->output_height), channels)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  JSAMPARRAY rows = cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                             width * cinfo->output_components, kRowBatch);
  JSAMPARRAY rgb = cmyk ? cinfo->mem->alloc_sarray(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, width * 3, 1) : nullptr;
  const bool inverted = cinfo->saw_Adobe_marker;
  while (cinfo->output_scanline < cinfo->output_height) {
    JDIMENSION first = cinfo->output_scanline;
    JDIMENSION got = jpeg_read_scanlines(cinfo, rows, kRowBatch);
    if (got == 0) break;
    for (JDIMENSION i = 0; i < got; ++i) {
      const uint8_t* row = rows[i];
      if (cmyk) {
        CmykToRgb(row, rgb[0], width, inverted);
        row = rgb[0];
      }
      sink.Row(static_cast<int>(first + i), row);
    }
  }
  // A progressive picture is read whole before its first row: data that ends before the end
  // marker has lost scans, and the picture would come out blurred or half refined.
  bool ok = cinfo->output_scanline == cinfo->output_height && !d.err.dataMissing &&
            !(cinfo->progressive_mode && d.err.endOfData);
  // Whatever follows the last row (a missing end marker, trailing bytes) does not matter.
  jpeg_destroy_decompress(cinfo);
  return ok;
}

struct StringDestination {
  jpeg_destination_mgr pub;  // first
  std::string* out;
};

// Resizes the output; false when the memory is not there. The caller then leaves through
// error_exit outside any catch block (a longjmp out of a handler would skip its end).
bool Resize(std::string& out, size_t size) {
  try {
    out.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

void OutOfMemory(j_compress_ptr cinfo) {
  cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
  cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
}

void DestInit(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  if (!Resize(*dest->out, dest->out->capacity() < 65536 ? 65536 : dest->out->capacity())) OutOfMemory(cinfo);
  dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(&(*dest->out)[0]);
  dest->pub.free_in_buffer = dest->out->size();
}

boolean DestGrow(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  size_t used = dest->out->size();
  if (!Resize(*dest->out, used * 2)) OutOfMemory(cinfo);
  dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(&(*dest->out)[used]);
  dest->pub.free_in_buffer = dest->out->size() - used;
  return TRUE;
}

void DestTerm(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<StringDestination*>(cinfo->dest);
  dest->out->resize(dest->out->size() - dest->pub.free_in_buffer);
}

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  StringDestination dest{};
  ~Encoder() { jpeg_destroy_compress(&cinfo); }
};

bool Encode(Encoder& e, const Image& img, int quality, std::string& out) {
  j_compress_ptr cinfo = &e.cinfo;
  cinfo->err = &e.err.pub;
  InitErrors(e.err);
  if (setjmp(e.err.jump)) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  e.dest.out = &out;
  e.dest.pub.init_destination = DestInit;
  e.dest.pub.empty_output_buffer = DestGrow;
  e.dest.pub.term_destination = DestTerm;
  cinfo->dest = &e.dest.pub;
  cinfo->image_width = static_cast<JDIMENSION>(img.width());
  cinfo->image_height = static_cast<JDIMENSION>(img.height());
  cinfo->input_components = img.channels();
  cinfo->in_color_space = img.IsGrey() ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(cinfo);  // YCbCr with 2×2 luma sampling: 4:2:0
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(img.Row(static_cast<int>(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

}  // namespace

bool DecodeJpegRows(const uint8_t* data, size_t size, ImageRowSink& sink, uint64_t maxPixels) {
  if (size > ULONG_MAX) return false;  // jpeg_mem_src takes an unsigned long (32 bits on Windows)
  Decoder d;
  return Decode(d, data, size, sink, maxPixels);
}

bool EncodeJpegImage(const Image& img, int quality, std::string& out) {
  if (img.Empty()) return false;
  Encoder e;
  if (Encode(e, img, quality, out)) return true;
  out.clear();
  return false;
}

}  // namespace lumora::detail
