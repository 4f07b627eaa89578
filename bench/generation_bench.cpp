// Generation benchmark.
//   generation_bench make-set <folder> <width> <height> <count>
//       writes <count> photographic-looking JPEGs (quality 92, 4:2:0) of one size
//   generation_bench make-templates <folder> <count>
//       installs <count> templates (each with "template.info", its pages and a 400x300 preview)
//   generation_bench catalogue <template folder>
//       builds the main window's catalogue from them (scan, order, categories, previews) and
//       prints one line: templates=<n> ms=<first build> rescan_ms=<second build>
//   generation_bench run <photo folder> <work folder> [workers]
//       runs the whole generation of a photo desktop folder on them (one thread unless workers is
//       given) and prints
//       one line: photos=<n> ms=<total> ms_per_photo=<x> peak_rss_kb=<k>
// bench/run-generation-bench.sh compares it with its peers on the same files.
#include <sys/resource.h>

#include <chrono>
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
#include "lumora/generate.h"
#include "lumora/templates.h"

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

Image MakePhoto(int w, int h, uint64_t seed) {
  Rng rng{seed * 7919 + 17};
  Image img = Image::Create(w, h);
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
    uint8_t* out = img.Row(y);
    for (int x = 0; x < w * 3; ++x) {
      float grain = float(int(rng.Next() % 19) - 9);  // sensor noise
      float v = row[x] + grain;
      out[x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  return img;
}

int MakeSet(const std::string& folder, int w, int h, int count) {
  files::CreateFolders(folder);
  std::string jpeg;
  uint64_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    Image img = MakePhoto(w, h, static_cast<uint64_t>(i) + static_cast<uint64_t>(w) * 1000);
    if (!EncodeJpeg(img, 92, jpeg) || !files::WriteAll(JoinPath(folder, Format("photo%03d.jpg", i)), jpeg)) {
      std::fprintf(stderr, "cannot write the set in %s\n", folder.c_str());
      return 1;
    }
    bytes += jpeg.size();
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

int Run(const std::string& photoFolder, const std::string& work, unsigned workers) {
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

  int converted = 0;
  GenerateProgress progress{nullptr, [&] { ++converted; }, nullptr};
  std::string page;
  auto t0 = std::chrono::steady_clock::now();
  GenerateStatus status = Generate(photoFolder, JoinPath(work, "Share"), JoinPath(work, "Wallpaper"), tpl, page,
                                   1280, progress, nullptr, workers);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (status != GenerateStatus::Ok) {
    std::fprintf(stderr, "generation failed: %d\n", static_cast<int>(status));
    return 1;
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("photos=%d ms=%.1f ms_per_photo=%.2f peak_rss_kb=%ld\n", converted, ms, ms / converted, ru.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 5 && a[0] == "make-set") return MakeSet(a[1], std::atoi(a[2].c_str()), std::atoi(a[3].c_str()), std::atoi(a[4].c_str()));
  if (a.size() == 3 && a[0] == "make-templates") return MakeTemplates(a[1], std::atoi(a[2].c_str()));
  if (a.size() == 2 && a[0] == "catalogue") return CatalogueRun(a[1]);
  if ((a.size() == 3 || a.size() == 4) && a[0] == "run")
    return Run(a[1], a[2], a.size() == 4 ? static_cast<unsigned>(std::atoi(a[3].c_str())) : 1u);
  std::fprintf(stderr, "usage: %s make-set <folder> <width> <height> <count> | make-templates <folder> <count> | "
                       "catalogue <template folder> | run <photo folder> <work folder> [workers]\n", argv[0]);
  return 2;
}
