// Generation benchmark.
//   generation_bench make-set <folder> <width> <height> <count> [phone]
//       writes <count> photographic-looking JPEGs (quality 92, 4:2:0) of one size; "phone" stores
//       them as phones do: sideways with an orientation tag (6 and 8 in turn) and in Display P3
//       with its ICC profile
//   generation_bench floor <photo folder>
//       the floor every JPEG reader pays: libjpeg-turbo decoding each photo (read from its file) at
//       1/8 scale, every row, all entropy-coded data read, in this one process; prints one line:
//       photos=<n> ms=<total> ms_per_photo=<x>
//   generation_bench make-templates <folder> <count>
//       installs <count> templates (each with "template.info", its pages and a 400x300 preview)
//   generation_bench catalogue <template folder>
//       builds the main window's catalogue from them (scan, order, categories, previews) and
//       prints one line: templates=<n> ms=<first build> rescan_ms=<second build>
//   generation_bench run <photo folder> <work folder> [workers] [frame side]
//       runs the whole generation of a photo desktop folder on them (one thread unless workers is
//       given; with a frame side, for a template whose frame is that wide on its monitor, so the
//       photos are written that large) and prints
//       one line: photos=<n> ms=<total> ms_per_photo=<x> peak_rss_kb=<k> side=<longer side written>
//   generation_bench make-detail <file> <width> <height>
//       writes a JPEG of fine detail (lines of small text, a fence of thin bars) of that size
//   generation_bench quality <photo>...
//       per photo: the output as generated (shrink-on-load) against the exact area average of the
//       full decode; one line each: file=<name> size=<w>x<h> scale=1/<d> psnr_db=<x> max_diff=<n>
//   generation_bench side-by-side <photo> <bmp>
//       writes the exact output, ours and their difference (times 16 on grey) side by side
//   generation_bench one <photo> [runs]
//       one conversion of a (large) photo, full decode against shrink-on-load in the same run:
//       full_ms=<x> shrink_ms=<y> ratio=<y / x> (best of the runs)
//   generation_bench apply <width> <height> <template folder> [runs] [dpi]
//       the host's template apply for a screen of that size: background picture read and
//       composed, "background.bmp" and "bg_swf.jpg" written, the mask read and turned into the
//       window region: apply_ms=<median> scale=<s> (the template is written first if the folder is
//       new). With a DPI the background is a template's 1280x960 one, enlarged by the template
//       scale for that screen and DPI (written into <template folder>-1280 apart).
// bench/run-generation-bench.sh compares it with its peers on the same files.
#include <dirent.h>
#include <sys/resource.h>

#include <cstdio>

#include <jpeglib.h>
#include <lcms2.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/files.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/template_scale.h"
#include "duskwall/background.h"
#include "lumora/generate.h"
#include "lumora/photo_convert.h"
#include "lumora/templates.h"
#include "tests/support/icc_profile.h"
#include "tests/support/jpeg_writer.h"

namespace {

using namespace lumora;

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 33);
  }
  float Unit() { return (Next() & 0xFFFFFF) / float(0x1000000); }
};

// Value noise on a lattice with the given cell size, bilinear between lattice points: one layer of
// the picture's structure. Summed over cell sizes with falling weights it gives the 1/f spectrum
// of natural scenes, which is what makes the JPEG data (and its decoding cost) photo-like.
class Layer {
 public:
  Layer(int w, int h, int cell, Rng& rng) : cell_(cell), cols_(w / cell + 2) {
    int rows = h / cell + 2;
    v_.resize(static_cast<size_t>(cols_) * rows * 3);
    for (float& x : v_) x = rng.Unit() * 2 - 1;
  }
  void Add(int y, int w, float amp, float* row) const {
    int cy = y / cell_;
    float fy = float(y % cell_) / cell_;
    const float* a = &v_[static_cast<size_t>(cy) * cols_ * 3];
    const float* b = a + cols_ * 3;
    for (int x = 0; x < w; ++x) {
      int cx = x / cell_;
      float fx = float(x % cell_) / cell_;
      float v[3];
      for (int c = 0; c < 3; ++c) {
        float top = a[cx * 3 + c] + (a[cx * 3 + 3 + c] - a[cx * 3 + c]) * fx;
        float bot = b[cx * 3 + c] + (b[cx * 3 + 3 + c] - b[cx * 3 + c]) * fx;
        v[c] = top + (bot - top) * fy;
      }
      // Mostly brightness, a little colour: scenes are far less saturated than random channels.
      row[x * 3] += amp * (v[0] + 0.3f * v[1]);
      row[x * 3 + 1] += amp * (v[0] - 0.15f * (v[1] + v[2]));
      row[x * 3 + 2] += amp * (v[0] + 0.3f * v[2]);
    }
  }

 private:
  int cell_, cols_;
  std::vector<float> v_;
};

// Hands the rows of a photographic-looking picture to row(y, pixels), top to bottom, so a picture
// larger than any we hold can be written too.
template <typename RowFn>
void MakePhotoRows(int w, int h, uint64_t seed, RowFn&& rowFn) {
  Rng rng{seed * 7919 + 17};
  std::vector<uint8_t> out(static_cast<size_t>(w) * 3);
  const int scale = std::max(w, h);
  std::vector<Layer> layers;
  std::vector<float> amps;
  for (int cell = scale / 4, i = 0; cell >= 2; cell /= 3, ++i) {
    layers.emplace_back(w, h, cell, rng);
    amps.push_back(60.0f / (1 + i * 0.5f));
  }
  // A few hard-edged shapes (buildings, horizon) over the soft structure.
  struct Box { int x0, y0, x1, y1; float r, g, b; };
  std::vector<Box> boxes;
  for (int i = 0; i < 12; ++i) {
    int x0 = rng.Next() % w, y0 = rng.Next() % h;
    boxes.push_back({x0, y0, x0 + int(rng.Next() % (w / 4)), y0 + int(rng.Next() % (h / 3)),
                     rng.Unit() * 80 - 40, rng.Unit() * 80 - 40, rng.Unit() * 80 - 40});
  }
  float base[3] = {rng.Unit() * 100 + 70, rng.Unit() * 100 + 70, rng.Unit() * 100 + 70};
  std::vector<float> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    float sky = 40.0f * (0.5f - float(y) / h);  // brighter towards the top
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = base[c] + sky;
    for (size_t i = 0; i < layers.size(); ++i) layers[i].Add(y, w, amps[i], row.data());
    for (const Box& b : boxes)
      if (y >= b.y0 && y < b.y1)
        for (int x = b.x0; x < b.x1 && x < w; ++x) row[x * 3] += b.r, row[x * 3 + 1] += b.g, row[x * 3 + 2] += b.b;
    for (int x = 0; x < w * 3; ++x) {
      float grain = float(int(rng.Next() % 19) - 9);  // sensor noise
      float v = row[x] + grain;
      out[x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    rowFn(y, out.data());
  }
}

Image MakePhoto(int w, int h, uint64_t seed) {
  Image img = Image::Create(w, h);
  MakePhotoRows(w, h, seed, [&](int y, const uint8_t* row) { std::memcpy(img.Row(y), row, img.Stride()); });
  return img;
}

// The same picture as a JPEG (quality 92, 4:2:0) encoded row by row: any size, little memory.
bool WritePhotoJpeg(const std::string& file, int w, int h, uint64_t seed, uint64_t& bytes) {
  test::JpegWriteOptions o;
  o.quality = 92;
  test::JpegRowWriter jpeg(w, h, o);
  MakePhotoRows(w, h, seed, [&](int, const uint8_t* row) { jpeg.Row(row); });
  const std::string data = jpeg.Finish();
  bytes = data.size();
  return files::WriteAll(file, data);
}

// A Display P3 profile as phones embed it (D65 white, the sRGB tone curve).
std::string DisplayP3Profile() { return test::RgbProfile(test::kP3Primaries, 0); }

// An APP segment after the start marker.
std::string WithSegment(const std::string& jpeg, uint8_t marker, const std::string& body) {
  size_t length = body.size() + 2;
  return jpeg.substr(0, 2) + std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                                         static_cast<char>(length & 0xFF)} +
         body + jpeg.substr(2);
}

// The EXIF block of a phone photo: its TIFF structure with the orientation in the first directory.
std::string ExifOrientation(int orientation) {
  std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
  tiff += static_cast<char>(orientation);
  tiff += std::string(7, '\0');
  return std::string("Exif\0\0", 6) + tiff;
}

int MakeSet(const std::string& folder, int w, int h, int count, bool phone) {
  files::CreateFolders(folder);
  uint64_t bytes = 0;
  const std::string p3 = phone ? DisplayP3Profile() : std::string();
  for (int i = 0; i < count; ++i) {
    uint64_t size = 0;
    const std::string file = JoinPath(folder, Format("photo%03d.jpg", i));
    if (!WritePhotoJpeg(file, w, h, static_cast<uint64_t>(i) + static_cast<uint64_t>(w) * 1000, size)) {
      std::fprintf(stderr, "cannot write the set in %s\n", folder.c_str());
      return 1;
    }
    if (phone) {
      std::string data;
      files::ReadAll(file, data);
      data = WithSegment(data, 0xE2, std::string("ICC_PROFILE\0\x01\x01", 14) + p3);
      data = WithSegment(data, 0xE1, ExifOrientation(i % 2 ? 8 : 6));  // APP1 first, as cameras write
      if (!files::WriteAll(file, data)) return 1;
    }
    bytes += size;
  }
  std::printf("made %d photos of %dx%d in %s, %.2f MB each on average\n", count, w, h, folder.c_str(),
              bytes / 1e6 / count);
  return 0;
}

int MakeTemplates(const std::string& folder, int count) {
  std::string jpeg;
  for (int i = 0; i < count; ++i) {
    std::string t = JoinPath(folder, Format("group%02d\\tpl%03d", i / 50, i));
    files::CreateFolders(t);
    std::string info = Format("[Template]\r\nID=%d\r\nVersion=1\r\nName=tpl%03d\r\nCategory=c%d, c%d\r\n", i + 1, i,
                              i % 7, i % 5);
    bool ok = EncodeJpeg(MakePhoto(400, 300, static_cast<uint64_t>(i) + 77), 90, jpeg) &&
              files::WriteAll(JoinPath(t, "template.info"), info) && files::WriteAll(JoinPath(t, "preview.jpg"), jpeg) &&
              files::WriteAll(JoinPath(t, "1024.htm"), "<html></html>") &&
              files::WriteAll(JoinPath(t, "1280.htm"), "<html></html>");
    if (!ok) {
      std::fprintf(stderr, "cannot write the templates in %s\n", folder.c_str());
      return 1;
    }
  }
  std::printf("made %d templates in %s\n", count, folder.c_str());
  return 0;
}

// libjpeg-turbo alone at 1/8 scale: what no JPEG reader can go below.
int Floor(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".jpg") == 0) names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  std::string data;
  int decoded = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (const std::string& n : names) {
    if (!files::ReadAll(JoinPath(folder, n), data)) return 1;
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&c, TRUE);
    c.scale_num = 1;
    c.scale_denom = 8;
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    std::vector<unsigned char> row(static_cast<size_t>(c.output_width) * c.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (c.output_scanline < c.output_height) jpeg_read_scanlines(&c, rows, 1);
    jpeg_finish_decompress(&c);  // reads to the end marker: every entropy-coded byte
    jpeg_destroy_decompress(&c);
    ++decoded;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("photos=%d ms=%.1f ms_per_photo=%.2f\n", decoded, ms, decoded ? ms / decoded : 0.0);
  return decoded ? 0 : 1;
}

int CatalogueRun(const std::string& folder) {
  Catalogue cat;
  int previews = 0;
  auto add = [&](const Image* img) { return img ? previews++ : -1; };
  auto t0 = std::chrono::steady_clock::now();
  cat.Rescan(folder, add);
  auto t1 = std::chrono::steady_clock::now();
  cat.Rescan(folder, add);  // after a template update: the previews are not decoded again
  auto t2 = std::chrono::steady_clock::now();
  if (previews != static_cast<int>(cat.templates.size())) {
    std::fprintf(stderr, "%d previews for %zu templates\n", previews, cat.templates.size());
    return 1;
  }
  std::printf("templates=%zu ms=%.1f rescan_ms=%.1f\n", cat.templates.size(),
              std::chrono::duration<double, std::milli>(t1 - t0).count(),
              std::chrono::duration<double, std::milli>(t2 - t1).count());
  return 0;
}

int Run(const std::string& photoFolder, const std::string& work, unsigned workers, int frameSide) {
  // A minimal template: the generation copies it, then converts the photos.
  TemplateInfo tpl;
  tpl.id = 1;
  tpl.folder = JoinPath(work, "Template");
  tpl.preview = "preview.jpg";
  tpl.page1 = "1024.htm";
  tpl.page2 = "1280.htm";
  files::CreateFolders(tpl.folder);
  files::WriteAll(JoinPath(tpl.folder, "1024.htm"), "<html></html>");
  files::WriteAll(JoinPath(tpl.folder, "1280.htm"), "<html></html>");
  files::CreateFolders(JoinPath(work, "Share"));
  // A frame frameSide × 3/4 of it on a 1280 × 1024 monitor at 100 %, whose background covers it.
  Monitor monitor;
  monitor.rect = {0, 0, 1280, 1024};
  monitor.primary = true;
  if (frameSide > 0) {
    std::string bg;
    if (!EncodeJpeg(MakePhoto(1280, 1024, 5), 90, bg) || !files::WriteAll(JoinPath(tpl.folder, "bg_1280.jpg"), bg))
      return 1;
    files::WriteAll(JoinPath(tpl.folder, "config_1280.xml"),
                    Format("<config><template width=\"%d\" height=\"%d\" scaleX=\"1\" scaleY=\"1\" /></config>",
                           frameSide, frameSide * 3 / 4));
  }

  int converted = 0;
  GenerateProgress progress{nullptr, [&] { ++converted; }, nullptr};
  std::vector<PhotoEntry> written;
  std::string page;
  auto t0 = std::chrono::steady_clock::now();
  GenerateStatus status = Generate(photoFolder, JoinPath(work, "Share"), JoinPath(work, "Wallpaper"), tpl, page,
                                   1280, progress, &written, workers, nullptr, frameSide > 0 ? &monitor : nullptr);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (status != GenerateStatus::Ok) {
    std::fprintf(stderr, "generation failed: %d\n", static_cast<int>(status));
    return 1;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  int side = 0;
  for (const PhotoEntry& e : written) side = std::max({side, e.width, e.height});
  std::printf("photos=%d ms=%.1f ms_per_photo=%.2f peak_rss_kb=%ld side=%d\n", converted, ms, ms / converted,
              ru.ru_maxrss, side);
  return 0;
}

// Black strokes on paper in lines, like a scanned page or a sign, and a fence of bars two and three
// pixels wide: the detail a DCT-domain reduction could smear differently from an exact average.
Image MakeDetail(int w, int h) {
  Image img = Image::Create(w, h);
  Rng rng{12345};
  img.Fill({235, 232, 220});
  const int fenceTop = h / 2;
  for (int y = 0; y < fenceTop; ++y) {  // text: lines 14 px high with glyph cells of 8 px
    int line = y / 22, inLine = y % 22;
    if (inLine >= 14) continue;
    uint8_t* row = img.Row(y);
    Rng glyphs{static_cast<uint64_t>(line) * 977 + 3};
    for (int cell = 0; cell * 8 < w; ++cell) {
      uint32_t shape = glyphs.Next();
      if ((shape & 7) == 0) continue;  // a blank between words
      for (int x = cell * 8; x < cell * 8 + 7 && x < w; ++x) {
        int cx = x - cell * 8;
        bool ink = ((shape >> (cx % 5)) & 1) && (inLine == 0 || inLine == 13 || cx == 0 || cx == 5 ||
                                                 ((shape >> (8 + inLine % 8)) & 1 && cx < 3));
        if (ink) row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = 20;
      }
    }
  }
  for (int y = fenceTop; y < h; ++y) {  // the fence, slightly slanted, over grass
    uint8_t* row = img.Row(y);
    for (int x = 0; x < w; ++x) {
      int phase = (x + (y - fenceTop) / 7) % 5;
      bool bar = phase < 2 || (phase == 3 && (y / 40) % 2);
      uint8_t g = static_cast<uint8_t>(90 + rng.Next() % 30);
      row[x * 3] = bar ? 200 : 40;
      row[x * 3 + 1] = bar ? 190 : g;
      row[x * 3 + 2] = bar ? 170 : 30;
    }
  }
  return img;
}

int MakeDetailFile(const std::string& file, int w, int h) {
  std::string jpeg;
  if (!EncodeJpeg(MakeDetail(w, h), 92, jpeg) || !files::WriteAll(file, jpeg)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  return 0;
}

struct Comparison {
  double psnr = 0;
  int maxDiff = 0;
};

Comparison Compare(const Image& a, const Image& b) {
  double sum = 0;
  int maxDiff = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t *pa = a.Row(y), *pb = b.Row(y);
    for (size_t i = 0; i < a.Stride(); ++i) {
      int d = int(pa[i]) - int(pb[i]);
      sum += double(d) * d;
      maxDiff = std::max(maxDiff, std::abs(d));
    }
  }
  double mse = sum / (double(a.Stride()) * a.height());
  return {mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse), maxDiff};
}

// Both outputs of one photo: the exact one from the full decode, and the generation's own.
bool BothOutputs(const std::string& file, Image& exact, Image& ours, int& scale) {
  std::string data;
  if (!files::ReadAll(file, data)) return false;
  PhotoConverter full(PhotoDecode::Full), shrink;
  const Image* e = full.Shrink(data.data(), data.size());
  const Image* o = shrink.Shrink(data.data(), data.size());
  if (!e || !o || e->width() != o->width() || e->height() != o->height() || e->channels() != o->channels()) return false;
  exact = *e;
  ours = *o;
  struct Probe : ImageRowSink {
    int w = 0, h = 0;
    int ReducedScale(int width, int height) override { w = width, h = height; return 8; }
    bool Begin(int, int, int) override { return false; }
    void Row(int, const uint8_t*) override {}
  } probe;
  DecodeImageRows(data.data(), data.size(), probe);
  PhotoSize size = PhotoOutputSize(probe.w, probe.h);
  scale = probe.w ? ShrinkOnLoadScale(probe.w, probe.h, size.width, size.height) : 1;
  return true;
}

int Quality(const std::vector<std::string>& photos) {
  double worst = 99;
  for (const std::string& file : photos) {
    Image exact, ours;
    int scale = 1;
    if (!BothOutputs(file, exact, ours, scale)) {
      std::fprintf(stderr, "cannot convert %s\n", file.c_str());
      return 1;
    }
    Comparison c = Compare(exact, ours);
    worst = std::min(worst, c.psnr);
    std::printf("file=%s size=%dx%d scale=1/%d psnr_db=%.2f max_diff=%d\n", FileNameOf(file).c_str(), exact.width(),
                exact.height(), scale, c.psnr, c.maxDiff);
  }
  std::printf("worst_psnr_db=%.2f\n", worst);
  return 0;
}

int SideBySide(const std::string& file, const std::string& bmp) {
  Image exact, ours;
  int scale = 1;
  if (!BothOutputs(file, exact, ours, scale)) return 1;
  exact.ToRgb();
  ours.ToRgb();
  const int w = exact.width(), h = exact.height();
  Image out = Image::Create(w * 3 + 8, h);
  out.Fill({255, 255, 255});
  out.Paste(exact, 0, 0);
  out.Paste(ours, w + 4, 0);
  Image diff = Image::Create(w, h);
  for (int y = 0; y < h; ++y)
    for (size_t i = 0; i < exact.Stride(); ++i)
      diff.Row(y)[i] = static_cast<uint8_t>(std::clamp(128 + 16 * (int(ours.Row(y)[i]) - int(exact.Row(y)[i])), 0, 255));
  out.Paste(diff, 2 * w + 8, 0);
  return SaveBmp(out, bmp) ? 0 : 1;
}

int One(const std::string& file, int runs) {
  std::string data;
  if (!files::ReadAll(file, data)) return 1;
  std::string jpeg;
  double best[2] = {1e30, 1e30};
  for (int r = 0; r < runs; ++r)
    for (int mode = 0; mode < 2; ++mode) {  // interleaved, so a busy moment hits both alike
      PhotoConverter conv(mode == 0 ? PhotoDecode::Full : PhotoDecode::ShrinkOnLoad);
      auto t0 = std::chrono::steady_clock::now();
      const Image* out = conv.Shrink(data.data(), data.size());
      if (!out || !EncodeJpeg(*out, kPhotoJpegQuality, jpeg)) return 1;
      best[mode] = std::min(best[mode], std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  std::printf("full_ms=%.1f shrink_ms=%.1f ratio=%.3f\n", best[0], best[1], best[1] / best[0]);
  return 0;
}

// A template as the host finds it: its background picture (a photo-like JPEG larger than the
// screen) and its mask, a black window shape with rounded corners on white.
bool MakeApplyTemplate(const std::string& folder, int w, int h) {
  files::CreateFolders(folder);
  std::string jpeg;
  if (!EncodeJpeg(MakePhoto(w, h, 99), 90, jpeg) || !files::WriteAll(JoinPath(folder, "background.jpg"), jpeg))
    return false;
  const int mw = 480, mh = 360, r = 24;
  Image mask = Image::Create(mw, mh);
  for (int y = 0; y < mh; ++y)
    for (int x = 0; x < mw; ++x) {
      int dx = std::max({r - x, x - (mw - 1 - r), 0}), dy = std::max({r - y, y - (mh - 1 - r), 0});
      uint8_t v = dx * dx + dy * dy > r * r ? 255 : 0;
      mask.SetPixel(x, y, {v, v, v});
    }
  return SaveBmp(mask, JoinPath(folder, "mask.bmp"));
}

int Apply(int w, int h, const std::string& templateFolder, int runs, int dpi) {
  const std::string folder = dpi > 0 ? templateFolder + "-1280" : templateFolder;
  const int bw = dpi > 0 ? 1280 : w + 64, bh = dpi > 0 ? 960 : h + 48;
  if (!files::IsFile(JoinPath(folder, "background.jpg")) && !MakeApplyTemplate(folder, bw, bh)) return 1;
  const double s = dpi > 0 ? TemplateScale(dpi, w, h, bw, bh) : 1.0;
  TemplatePlacement frame;
  frame.width = 480;
  frame.height = 360;
  frame.toRight = 80;
  frame.toBottom = 60;
  const host::Rect rect = PlaceTemplate(frame, w, h, s);
  std::vector<double> times;
  size_t runsOfRegion = 0;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    auto picture = LoadImageFile(JoinPath(folder, "background.jpg"));
    if (!picture || !host::ComposeBackground(*picture, w, h, rect, folder, s)) return 1;
    auto mask = LoadImageFile(JoinPath(folder, "mask.bmp"));
    if (!mask) return 1;
    runsOfRegion = host::MaskRegion(*mask, rect.width(), rect.height()).size();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("screen=%dx%d apply_ms=%.1f region_rects=%zu scale=%.3f\n", w, h, times[times.size() / 2], runsOfRegion, s);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if ((a.size() == 5 || (a.size() == 6 && a[5] == "phone")) && a[0] == "make-set")
    return MakeSet(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), std::atoi(a[4].c_str()), a.size() == 6);
  if (a.size() == 2 && a[0] == "floor") return Floor(a[1]);
  if (a.size() == 3 && a[0] == "make-templates") return MakeTemplates(a[1], std::atoi(a[2].c_str()));
  if (a.size() == 2 && a[0] == "catalogue") return CatalogueRun(a[1]);
  if (a.size() == 4 && a[0] == "make-detail") return MakeDetailFile(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()));
  if (a.size() >= 2 && a[0] == "quality") return Quality({a.begin() + 1, a.end()});
  if (a.size() == 3 && a[0] == "side-by-side") return SideBySide(a[1], a[2]);
  if ((a.size() == 2 || a.size() == 3) && a[0] == "one") return One(a[1], a.size() == 3 ? std::atoi(a[2].c_str()) : 3);
  if (a.size() >= 4 && a.size() <= 6 && a[0] == "apply")
    return Apply(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), a[3], a.size() >= 5 ? std::atoi(a[4].c_str()) : 5,
                 a.size() == 6 ? std::atoi(a[5].c_str()) : 0);
  if (a.size() >= 3 && a.size() <= 5 && a[0] == "run")
    return Run(a[1], a[2], a.size() >= 4 ? static_cast<unsigned>(std::atoi(a[3].c_str())) : 1u,
               a.size() == 5 ? std::atoi(a[4].c_str()) : 0);
  std::fprintf(stderr, "usage: %s make-set <folder> <width> <height> <count> [phone] | floor <photo folder> | make-templates <folder> <count> | "
                       "catalogue <template folder> | run <photo folder> <work folder> [workers] [frame side] | make-detail <file> <w> <h> | "
                       "quality <photo>... | side-by-side <photo> <bmp> | one <photo> [runs] | apply <w> <h> <folder> [runs] [dpi]\n",
               argv[0]);
  return 2;
}
