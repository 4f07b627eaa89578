// The template catalogue: the package format, scan, duplicates, order, categories, buttons, filter.
#include <gtest/gtest.h>

#include "base/ansi.h"
#include "imaging/image_codec.h"
#include "base/paths.h"
#include "lumora/templates.h"
#include "base/files.h"
#include "tests/support/folder_link.h"
#include "tests/support/large_jpeg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

// A template package under dir: "template.info" (ANSI, as installed packages are) with the given
// lines, plus the files it names unless told otherwise.
void MakeTemplate(const test::TempDir& dir, const std::string& folder, const std::string& infoLines,
                  const std::vector<std::string>& files = {"preview.jpg", "1024.htm", "1280.htm"}) {
  dir.Write(folder + "\\template.info", ToAnsi("[Template]\r\n" + infoLines));
  for (const std::string& f : files) {
    std::string data = "page";
    if (ExtensionOf(f) == "jpg") EncodeJpeg(test::Pattern(380, 140), 90, data);
    dir.Write(folder + "\\" + f, data);
  }
}

std::vector<int> Ids(const std::vector<TemplateInfo>& list) {
  std::vector<int> out;
  for (const auto& t : list) out.push_back(t.id);
  return out;
}

TEST(Templates, ReadsTheInfoFileWithItsDefaults) {
  test::TempDir dir;
  MakeTemplate(dir, "a", "ID=12\r\n");
  auto t = ReadTemplateInfo(dir / "a");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->id, 12);
  EXPECT_EQ(t->folder, dir / "a");
  EXPECT_EQ(t->version, 0);
  EXPECT_EQ(t->name, "无");
  EXPECT_EQ(t->preview, "preview.jpg");
  EXPECT_EQ(t->page1, "1024.htm");
  EXPECT_EQ(t->page2, "1280.htm");
  EXPECT_TRUE(t->categories.empty());

  MakeTemplate(dir, "b", "ID=3\r\nVersion=4\r\nName=春天\r\nPreview=p.png\r\nHTML1=s.html\r\nHTML2=w.html\r\n",
               {"p.png", "s.html", "w.html"});
  t = ReadTemplateInfo(dir / "b");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->version, 4);
  EXPECT_EQ(t->name, "春天");
  EXPECT_EQ(t->page2, "w.html");
}

TEST(Templates, FoldersThatAreNoTemplateAreIgnored) {
  test::TempDir dir;
  MakeTemplate(dir, "no_id", "Version=1\r\n");
  MakeTemplate(dir, "zero_id", "ID=0\r\n");
  MakeTemplate(dir, "no_preview", "ID=1\r\n", {"1024.htm", "1280.htm"});
  MakeTemplate(dir, "no_page2", "ID=2\r\n", {"preview.jpg", "1024.htm"});
  MakeTemplate(dir, "page_is_folder", "ID=3\r\nHTML1=sub\r\n", {"preview.jpg", "1280.htm", "sub\\x"});
  for (const char* f : {"no_id", "zero_id", "no_preview", "no_page2", "page_is_folder"})
    EXPECT_FALSE(ReadTemplateInfo(dir / f)) << f;
}

TEST(Templates, CategoriesAreTrimmedAndEmptyItemsDropped) {
  EXPECT_EQ(SplitCategories("  风景 ,, 人物\t"), (std::vector<std::string>{"风景", "人物"}));
  EXPECT_TRUE(SplitCategories("").empty());
  EXPECT_TRUE(SplitCategories(" , ,").empty());
}

TEST(Templates, ScanFindsNestedPackagesAndKeepsTheNewestOfEachId) {
  test::TempDir dir;
  MakeTemplate(dir, "a_v3", "ID=7\r\nVersion=3\r\n");
  MakeTemplate(dir, "b_v5", "ID=7\r\nVersion=5\r\n");
  MakeTemplate(dir, "c_first", "ID=9\r\nVersion=2\r\n");
  MakeTemplate(dir, "d_later", "ID=9\r\nVersion=2\r\n");
  MakeTemplate(dir, "e", "ID=256\r\n");
  MakeTemplate(dir, "e\\nested", "ID=512\r\n");  // a template inside a template
  MakeTemplate(dir, "f\\deep\\er", "ID=1\r\n");
  auto list = ScanTemplates(dir.path());
  EXPECT_EQ(Ids(list), (std::vector<int>{7, 7, 9, 9, 256, 512, 1}));
  RemoveSupersededDuplicates(list);
  SortById(list);
  EXPECT_EQ(Ids(list), (std::vector<int>{512, 256, 9, 7, 1}));
  EXPECT_EQ(list[2].folder, dir / "d_later") << "equal versions: the one found later stays";
  EXPECT_EQ(list[3].folder, dir / "b_v5");
  EXPECT_EQ(list[3].version, 5);
}

TEST(Templates, ScanDoesNotFollowLinksBackUp) {
  test::TempDir dir;
  MakeTemplate(dir, "Template\\a", "ID=1\r\n");
  MakeTemplate(dir, "Template\\b\\c", "ID=2\r\n");
  if (!test::MakeFolderLink(dir / "Template\\a\\loop", dir / "Template") ||
      !test::MakeFolderLink(dir / "Template\\b\\c\\up", dir / "Template\\b"))
    GTEST_SKIP() << "no folder links here";
  EXPECT_EQ(Ids(ScanTemplates(dir / "Template")), (std::vector<int>{1, 2}));
}

TEST(Templates, PreviewsComeFromAReducedDecodeAndOnlyOncePerStart) {
  test::TempDir dir;
  MakeTemplate(dir, "t\\a", "ID=1\r\n");
  MakeTemplate(dir, "t\\big", "ID=2\r\n", {"1024.htm", "1280.htm"});
  dir.Write("t\\big\\preview.jpg", test::LargeJpeg(4000, 3000));
  Catalogue cat;
  std::vector<Image> added;
  auto add = [&](const Image* img) {
    added.push_back(img ? *img : Image());
    return static_cast<int>(added.size() - 1);
  };
  cat.Rescan(dir / "t", add);
  ASSERT_EQ(added.size(), 2u);
  const Image& big = added[cat.templates[0].imageIndex];
  ASSERT_EQ(big.width(), kPreviewWidth);
  ASSERT_EQ(big.height(), kPreviewHeight);
  EXPECT_GT(big.GetPixel(40, 70).r, 180) << "left half red";
  EXPECT_GT(big.GetPixel(150, 70).b, 180) << "right half blue";

  MakeTemplate(dir, "t\\new", "ID=3\r\n");
  cat.Rescan(dir / "t", add);
  EXPECT_EQ(added.size(), 3u) << "only the new template's preview is decoded";
  EXPECT_EQ(cat.templates[1].imageIndex, 0) << "the known previews keep their images";
  EXPECT_EQ(cat.templates[2].imageIndex, 1);

  ASSERT_TRUE(files::SetTimes(dir / "t\\a\\preview.jpg", 0, 1000, 1000));  // replaced by an update
  cat.Rescan(dir / "t", add);
  EXPECT_EQ(added.size(), 4u);
}

TEST(Templates, CatalogueBuildsCategoriesPreviewsAndFilters) {
  test::TempDir dir;
  MakeTemplate(dir, "t\\a", "ID=1\r\nCategory=风景, 可爱\r\n");
  MakeTemplate(dir, "t\\b", "ID=2\r\nCategory= 可爱 ,,节日\r\n");
  MakeTemplate(dir, "t\\c", "ID=3\r\n");  // no category: only under "全部"
  MakeTemplate(dir, "t\\d", "ID=4\r\nPreview=bad.jpg\r\n", {"bad.jpg", "1024.htm", "1280.htm"});
  dir.Write("t\\d\\bad.jpg", "not a picture");
  Catalogue cat;
  cat.categories = {"节日"};  // left from an earlier scan
  std::vector<std::pair<int, int>> previews;  // sizes handed out, in order
  int nulls = 0;
  cat.Rescan(dir / "t", [&](const Image* img) {
    if (!img) return ++nulls, -1;
    previews.push_back({img->width(), img->height()});
    return static_cast<int>(previews.size() - 1);
  });
  EXPECT_EQ(Ids(cat.templates), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(cat.categories, (std::vector<std::string>{"节日", "可爱", "风景"}));
  EXPECT_EQ(previews, (std::vector<std::pair<int, int>>(3, {kPreviewWidth, kPreviewHeight})));
  EXPECT_EQ(nulls, 1) << "an unreadable preview still lists the template";
  EXPECT_EQ(cat.templates[0].imageIndex, -1);
  EXPECT_EQ(cat.templates[1].imageIndex, 0);

  auto visible = [&] {
    std::vector<int> ids;
    for (const auto& t : cat.templates)
      if (t.visible) ids.push_back(t.id);
    return ids;
  };
  cat.Filter("可爱");
  EXPECT_EQ(visible(), (std::vector<int>{2, 1}));
  cat.Filter("风景 ");
  EXPECT_TRUE(visible().empty()) << "exact comparison";
  cat.ShowAll();
  EXPECT_EQ(visible(), (std::vector<int>{4, 3, 2, 1}));
  ASSERT_TRUE(cat.FindByFolder(dir / "t\\b"));
  EXPECT_EQ(cat.FindByFolder(dir / "t\\b")->id, 2);
  EXPECT_FALSE(cat.FindByFolder(dir / "t\\B"));
}

TEST(Templates, CategoryButtonsStopBeforeTheLimit) {
  // 8 pixels per GBK byte: a Chinese character is 16 pixels, a letter 8.
  auto buttons = LayoutCategoryButtons({"风景", "Cute", std::string(40, 'x'), "节日"});
  ASSERT_EQ(buttons.size(), 2u) << "the third would end past 650, and nothing after it gets a button";
  EXPECT_EQ(buttons[0].id, 8000);
  EXPECT_EQ(buttons[0].left, 266);
  EXPECT_EQ(buttons[0].right, 298);
  EXPECT_EQ(buttons[0].top, 178);
  EXPECT_EQ(buttons[0].bottom, 198);
  EXPECT_EQ(buttons[1].id, 8001);
  EXPECT_EQ(buttons[1].left, 303);
  EXPECT_EQ(buttons[1].right, 335);
  // Right edges land exactly on 650: still created.
  auto exact = LayoutCategoryButtons({std::string(48, 'a')});  // 266 + 384 = 650
  ASSERT_EQ(exact.size(), 1u);
  EXPECT_EQ(exact[0].right, 650);
  EXPECT_TRUE(LayoutCategoryButtons({std::string(49, 'a')}).empty());
}

}  // namespace
}  // namespace lumora
