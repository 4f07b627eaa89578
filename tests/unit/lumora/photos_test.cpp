// Which files count as photos and which of them a generation takes.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/text.h"
#include "lumora/photos.h"
#include "tests/support/temp_dir.h"

namespace lumora {
namespace {

TEST(Photos, PhotoFileTestLooksAtTheLastExtensionOnly) {
  for (const char* yes : {"IMG.JPG", "img.jpeg", "a.Png", "b.gif", "c.bmp", "x.y.jpg", "jpg", ".JPEG", "IMG_0001.HEIC",
                          "p.heif", "s.webp", "t.AVIF"})
    EXPECT_TRUE(IsPhotoFile(yes)) << yes;
  for (const char* no : {"c.jpe", "d.tif", "e.JPG.txt", "photo", "f.jpg ", "g.", ""})
    EXPECT_FALSE(IsPhotoFile(no)) << no;
}

TEST(Photos, CollectsTheFirstHundredInListingOrderWithoutSubfolders) {
  test::TempDir dir;
  for (int i = 0; i < 150; ++i) dir.Write(Format("p%03d.jpg", i), "x");
  dir.Write("notes.txt", "x");
  dir.Write("a_sub.jpg\\inside.jpg", "x");  // a folder named like a photo, and a photo in it
  auto photos = CollectPhotos(dir.path());
  ASSERT_EQ(photos.size(), 100u);
  EXPECT_EQ(photos.front(), dir / "p000.jpg");
  EXPECT_EQ(photos.back(), dir / "p099.jpg");
  EXPECT_TRUE(CollectPhotos(dir / "missing").empty());
}

}  // namespace
}  // namespace lumora
