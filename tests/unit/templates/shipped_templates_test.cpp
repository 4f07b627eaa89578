// The templates that ship with the release, as the build draws them: the main program's catalogue
// lists each with its preview and categories, and the desktop host finds on every screen of a
// size class a background that covers it, a window inside it and masks that agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "base/paths.h"
#include "duskwall/background.h"
#include "duskwall/placement.h"
#include "imaging/image_codec.h"
#include "lumora/templates.h"

namespace lumora {
namespace {

const std::string kRoot = LUMORA_SHIPPED_TEMPLATES;

std::vector<TemplateInfo> Shipped() {
  Catalogue c;
  c.Rescan(kRoot, [](const Image*) { return 0; });
  return c.templates;
}

double Spread(const Image& img) {
  double sum = 0, sq = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      Rgb p = img.GetPixel(x, y);
      double v = (p.r + p.g + p.b) / 3.0;
      sum += v, sq += v * v, ++n;
    }
  double mean = sum / n;
  return std::sqrt(sq / n - mean * mean);
}

TEST(ShippedTemplates, TheCatalogueListsEightWithPreviewsAndEveryCategory) {
  std::vector<TemplateInfo> all = Shipped();
  ASSERT_GE(all.size(), 8u) << kRoot;
  std::set<int32_t> ids;
  std::set<std::string> categories;
  for (const TemplateInfo& t : all) {
    SCOPED_TRACE(t.folder);
    EXPECT_TRUE(ids.insert(t.id).second) << "ID " << t.id << " twice";
    EXPECT_FALSE(t.categories.empty());
    EXPECT_NE(t.name, "无");
    categories.insert(t.categories.begin(), t.categories.end());
    auto preview = LoadImageFile(JoinPath(t.folder, t.preview));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width(), kPreviewWidth);
    EXPECT_EQ(preview->height(), kPreviewHeight);
    EXPECT_GT(Spread(*preview), 20.0) << "a flat preview";
  }
  for (const char* c : {"生活", "旅行", "亲情", "城市", "自然", "海洋", "花卉"}) EXPECT_EQ(categories.count(c), 1u) << c;
}

// The smallest and largest screens each size class serves as it is (scaling beyond 2560 × 1440
// is the display work's), and the window's soft mask inside its region.
TEST(ShippedTemplates, EveryScreenGetsACoveringBackgroundAndAWindowWithSoftEdges) {
  struct Screen {
    int cx, cy;
  } screens[] = {{800, 600}, {1024, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}, {2560, 1440}};
  for (const TemplateInfo& t : Shipped()) {
    SCOPED_TRACE(t.folder);
    auto gif = LoadImageFile(JoinPath(t.folder, "mask.gif"));
    auto png = LoadImageFile(JoinPath(t.folder, "mask.png"));
    ASSERT_TRUE(gif && png);
    ASSERT_EQ(gif->width(), png->width());
    ASSERT_EQ(gif->height(), png->height());
    for (const Screen& s : screens) {
      SCOPED_TRACE(std::to_string(s.cx) + "x" + std::to_string(s.cy));
      host::TemplateFiles files = host::FilesForScreen(s.cx);
      auto bg = LoadImageFile(JoinPath(t.folder, files.background));
      ASSERT_TRUE(bg);
      EXPECT_GE(bg->width(), s.cx) << "a black band on the left";
      EXPECT_GE(bg->height(), s.cy) << "a black band on the top";
      host::Rect r = host::ReadPlacement(JoinPath(t.folder, files.placement), s.cx, s.cy);
      EXPECT_GE(r.left, 0);
      EXPECT_GE(r.top, 0);
      EXPECT_LE(r.right, s.cx);
      EXPECT_LE(r.bottom, s.cy - 48) << "under the taskbar";
      // The region cut from mask.gif at the window's size holds every pixel the soft mask shows.
      Image soft = png->ResampleNearest(r.width(), r.height());
      std::vector<host::Rect> region = host::MaskRegion(*gif, r.width(), r.height());
      Image inside = Image::Create(r.width(), r.height(), 1);
      for (const host::Rect& run : region)
        for (int y = run.top; y < run.bottom; ++y)
          for (int x = run.left; x < run.right; ++x) inside.SetPixel(x, y, {255, 255, 255});
      int shown = 0, outside = 0, partial = 0;
      for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
          int a = soft.GetPixel(x, y).r;
          if (a > 0 && inside.GetPixel(x, y).r == 0) ++outside;
          if (a == 255) ++shown;
          if (a > 0 && a < 255) ++partial;
        }
      EXPECT_EQ(outside, 0) << "soft mask outside the window's region";
      // The window lies exactly in the frame's opening: where the photo shows fully, the screen's
      // background is the opening's plain inset, not mat, frame or scenery.
      Image screen = host::ScreenBackground(*bg, s.cx, s.cy);
      std::vector<int> levels;
      for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
          if (soft.GetPixel(x, y).r != 255) continue;
          Rgb p = screen.GetPixel(r.left + x, r.top + y);
          levels.push_back((p.r + p.g + p.b) / 3);
        }
      std::vector<int> sorted = levels;
      std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
      int median = sorted[sorted.size() / 2];
      size_t off = std::count_if(levels.begin(), levels.end(), [&](int v) { return std::abs(v - median) > 12; });
      EXPECT_LT(off * 1000, levels.size()) << off << " of " << levels.size() << " pixels under the photo are not the opening's";
      EXPECT_GT(shown, r.width() * r.height() / 2);
      EXPECT_GT(partial, r.width() + r.height()) << "no soft edge";
    }
  }
}

}  // namespace
}  // namespace lumora
