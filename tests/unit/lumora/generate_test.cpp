// The generation of a photo desktop folder: sizes, numbering, list.xml, pages and failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/clock.h"
#include "base/files.h"
#include "imaging/image_codec.h"
#include "base/paths.h"
#include "base/text.h"
#include "lumora/generate.h"
#include "lumora/messages.h"
#include "lumora/photo_convert.h"
#include "lumora/photo_size.h"
#include "tests/support/folder_link.h"
#include "tests/support/large_jpeg.h"
#include "tests/support/temp_dir.h"
#include "tests/support/picture_fixtures.h"

namespace lumora {
namespace {

using test::Names;
using test::Read;

TEST(PhotoSize, DoublePrecisionAndTruncation) {
  struct Case {
    int w, h, nw, nh;
  } cases[] = {
      {1200, 900, 600, 450}, {900, 1200, 450, 600}, {1000, 700, 600, 420}, {800, 600, 599, 449},
      {1024, 768, 600, 449}, {600, 600, 600, 600},  {601, 10, 600, 9},     {30000, 20, 600, 1},
      {20, 1, 20, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PhotoOutputSize(c.w, c.h), (PhotoSize{c.nw, c.nh})) << c.w << "x" << c.h;
}

TEST(PhotoSize, LargerFramesTakeLargerPhotos) {
  // 600 at least, the frame's longer side when larger, 1920 at most.
  struct Frame {
    int w, h, side;
  } frames[] = {{480, 360, 600}, {600, 600, 600}, {1080, 810, 1080}, {700, 1400, 1400}, {2400, 1800, 1920}, {0, 0, 600}};
  for (const Frame& f : frames) EXPECT_EQ(PhotoSideForFrame(f.w, f.h), f.side) << f.w << "x" << f.h;
  // The same rule of truncation at any side.
  struct Case {
    int w, h, side, nw, nh;
  } cases[] = {{4000, 3000, 1080, 1080, 810}, {3000, 4000, 1080, 810, 1080}, {1000, 700, 1080, 1000, 700},
               {1600, 1200, 1200, 1199, 899},  // the quotients fall just below, as 800 × 600 does at 600
               {1200, 900, 600, 600, 450}, {20, 1, 0, 20, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(PhotoOutputSize(c.w, c.h, c.side), (PhotoSize{c.nw, c.nh})) << c.w << "x" << c.h << " at " << c.side;
}

class Generation : public testing::Test {
 protected:
  void SetUp() override {
    tpl.id = 1;
    tpl.folder = dir / "Template\\spring";
    tpl.preview = "preview.jpg";
    tpl.page1 = "1024.htm";
    tpl.page2 = "1280.htm";
    dir.Write("Template\\spring\\template.info", "[Template]\r\nID=1\r\n");
    dir.Write("Template\\spring\\1024.htm", "small page");
    dir.Write("Template\\spring\\1280.htm", "wide page");
    dir.Write("Template\\spring\\main.swf", "template movie");
    dir.Write("Template\\spring\\img\\a.png", "template a");
    dir.Write("Share\\main.swf", "shared movie");
    dir.Write("Share\\img\\b.png", "shared b");
    files::CreateFolders(photos);
    SetTickSource([this] { return tick; });
  }
  void TearDown() override { SetTickSource(nullptr); }

  void Photo(const std::string& name, int w, int h) {
    std::string jpeg;
    ASSERT_TRUE(EncodeJpeg(test::Pattern(w, h), 92, jpeg));
    dir.Write("photos\\" + name, jpeg);
  }
  GenerateStatus Run(int screenWidth = 1024) {
    return Generate(photos, dir / "Share", target, tpl, page, screenWidth, progress, &list, 1, &unreadable);
  }

  test::TempDir dir;
  std::string photos = dir / "photos";
  std::string target = dir / "Wallpaper";
  TemplateInfo tpl;
  std::string page;
  std::vector<PhotoEntry> list;
  int unreadable = -1;
  uint32_t tick = 0x00ABCDEF;
  int range = -1, steps = 0, finished = 0;
  GenerateProgress progress{[this](int r) { range = r; }, [this] { ++steps; }, [this] { ++finished; }};
};

TEST_F(Generation, ConvertsPhotosSkippingUnreadableOnesAndWritesTheList) {
  Photo("a.jpg", 1200, 900);
  Photo("b & c.jpg", 800, 600);
  dir.Write("photos\\c.jpg", "not a picture");
  Photo("照片.jpg", 300, 500);
  dir.Write("photos\\d.txt", "ignored");

  ASSERT_EQ(Run(), GenerateStatus::Ok);
  EXPECT_EQ(range, 4);
  EXPECT_EQ(steps, 3) << "the unreadable file makes no step";
  EXPECT_EQ(finished, 1);
  for (auto [name, w, h] : {std::tuple{"0.jpg", 600, 450}, {"1.jpg", 599, 449}, {"2.jpg", 300, 500}}) {
    auto img = LoadImageFile(JoinPath(target, name));
    ASSERT_TRUE(img) << name;
    EXPECT_EQ(img->width(), w);
    EXPECT_EQ(img->height(), h);
  }
  EXPECT_FALSE(files::Exists(JoinPath(target, "3.jpg")));
  EXPECT_EQ(Read(JoinPath(target, "list.xml")),
            "<?xml version='1.0' encoding='UTF-8'?>\r\n"
            "<photo>\r\n"
            "\t<pic file_url=\"0.jpg\" title=\"a.jpg\" jpg_width=\"600\" jpg_height=\"450\" />\r\n"
            "\t<pic file_url=\"1.jpg\" title=\"b &amp; c.jpg\" jpg_width=\"599\" jpg_height=\"449\" />\r\n"
            "\t<pic file_url=\"2.jpg\" title=\"照片.jpg\" jpg_width=\"300\" jpg_height=\"500\" />\r\n"
            "</photo>");
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(unreadable, 1);
  EXPECT_EQ(DesktopDoneText(unreadable), "桌面已设置成功，请查看！\n有 1 张图片无法读取，已跳过。");
  EXPECT_EQ(DesktopDoneText(0), "桌面已设置成功，请查看！") << "no second line when nothing was skipped";
}

// The photos follow the frame the host makes of the template on the photo desktop's monitor: a
// 480 × 360 frame with a 1280 × 960 background is 1080 × 810 on a 2880 × 1800 laptop at 200 %.
TEST_F(Generation, PhotosAreAsLargeAsTheFrameOnTheMonitor) {
  std::string bg;
  ASSERT_TRUE(EncodeJpeg(test::Pattern(1280, 960), 80, bg));
  dir.Write("Template\\spring\\bg_1280.jpg", bg);
  dir.Write("Template\\spring\\config_1280.xml",
            "<config><template width=\"480\" height=\"360\" scaleX=\"1\" scaleY=\"1\" /></config>");
  Photo("a.jpg", 4000, 3000);
  Photo("b.jpg", 900, 1200);
  Monitor laptop;
  laptop.rect = {0, 0, 2880, 1800};
  laptop.dpi = 192;
  laptop.primary = true;
  Monitor plain = laptop;  // 1280 × 1024 at 100 %: the template as drawn
  plain.rect = {0, 0, 1280, 1024};
  plain.dpi = 96;
  struct Case {
    const Monitor* monitor;
    PhotoSize a, b;
  } cases[] = {{&laptop, {1080, 810}, {810, 1080}}, {&plain, {600, 450}, {450, 600}}, {nullptr, {600, 450}, {450, 600}}};
  for (const Case& c : cases) {
    ASSERT_EQ(Generate(photos, dir / "Share", target, tpl, page, 1280, progress, &list, 1, &unreadable, c.monitor),
              GenerateStatus::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ((PhotoSize{list[0].width, list[0].height}), c.a);
    EXPECT_EQ((PhotoSize{list[1].width, list[1].height}), c.b);
    auto img = LoadImageFile(JoinPath(target, "0.jpg"));
    ASSERT_TRUE(img);
    EXPECT_EQ((PhotoSize{img->width(), img->height()}), c.a) << "list.xml carries the real size";
  }
  // The page follows the host's size class on that monitor: 2048 at 200 % is a 1024 screen.
  Monitor dense = laptop;
  dense.rect = {0, 0, 2048, 1536};
  ASSERT_EQ(Generate(photos, dir / "Share", target, tpl, page, 2048, progress, &list, 1, &unreadable, &dense),
            GenerateStatus::Ok);
  EXPECT_EQ(Read(page), "small page");
  ASSERT_EQ(Generate(photos, dir / "Share", target, tpl, page, 1000, progress, &list, 1, &unreadable, &laptop),
            GenerateStatus::Ok);
  EXPECT_EQ(Read(page), "wide page");
}

TEST_F(Generation, ACameraJpegOverAHundredMegapixelsIsConverted) {
  dir.Write("photos\\big.jpg", test::LargeJpeg(12000, 9000));
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  EXPECT_EQ(unreadable, 0);
  auto img = LoadImageFile(JoinPath(target, "0.jpg"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width(), 600);
  EXPECT_EQ(img->height(), 450);
  EXPECT_GT(img->GetPixel(100, 200).r, 180) << "left half red";
  EXPECT_GT(img->GetPixel(500, 200).b, 180) << "right half blue";
}

TEST_F(Generation, ALinkInsideTheTemplateIsNotFollowed) {
  if (!test::MakeFolderLink(dir / "Template\\spring\\img\\up", dir / "Template"))
    GTEST_SKIP() << "no folder links here";
  Photo("a.jpg", 10, 10);
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  EXPECT_EQ(Names(JoinPath(target, "img")), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(Generation, WorkerThreadsGiveExactlyTheResultOfOneThread) {
  for (int i = 0; i < 9; ++i) {
    if (i % 3 == 1)
      dir.Write(Format("photos\\p%d.jpg", i), "broken");
    else
      Photo(Format("p%d.jpg", i), 700 + i * 50, 500 + i * 30);
  }
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  std::map<std::string, std::string> single;
  for (const auto& name : Names(target)) single[name] = Read(JoinPath(target, name));
  const int singleSteps = steps;
  steps = 0;
  ASSERT_EQ(Generate(photos, dir / "Share", target, tpl, page, 1024, progress, &list, 2), GenerateStatus::Ok);
  EXPECT_EQ(steps, singleSteps);
  EXPECT_EQ(steps, 6);
  std::map<std::string, std::string> parallel;
  for (const auto& name : Names(target)) parallel[name] = Read(JoinPath(target, name));
  EXPECT_EQ(parallel, single) << "same names, same bytes, same list.xml";
}

TEST_F(Generation, EscapesEverythingAnAttributeCannotHold) {
  EXPECT_EQ(EscapeAttribute("a<b\"c&d>e'f"), "a&lt;b&quot;c&amp;d>e'f");
  EXPECT_EQ(FormatPhotoList({}), "<?xml version='1.0' encoding='UTF-8'?>\r\n<photo>\r\n</photo>");
}

TEST_F(Generation, SharedFilesReplaceTemplateFilesAndThePageFollowsTheScreen) {
  Photo("a.jpg", 10, 10);
  ASSERT_EQ(Run(1280), GenerateStatus::Ok);
  EXPECT_EQ(Read(JoinPath(target, "main.swf")), "shared movie");
  EXPECT_EQ(Read(JoinPath(target, "img\\a.png")), "template a");
  EXPECT_EQ(Read(JoinPath(target, "img\\b.png")), "shared b");
  EXPECT_EQ(Read(JoinPath(target, "template.info")), "[Template]\r\nID=1\r\n");
  EXPECT_EQ(page, JoinPath(target, "00ABCDEF.html"));
  EXPECT_EQ(Read(page), "wide page");
  ASSERT_EQ(Run(1024), GenerateStatus::Ok);
  EXPECT_EQ(Read(page), "small page") << "1024 is not wider than 1024";
}

TEST_F(Generation, EachRunStartsFromScratchWithANewPageName) {
  Photo("a.jpg", 10, 10);
  Photo("b.jpg", 10, 10);
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  std::string first = page;
  dir.Write("Wallpaper\\stale.txt", "left over");
  files::DeleteTree(dir / "photos\\b.jpg");
  tick = 0xFFFFFFFF;
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  EXPECT_NE(page, first);
  EXPECT_EQ(FileNameOf(page), "FFFFFFFF.html");
  EXPECT_FALSE(files::Exists(first)) << "only the newest page exists";
  EXPECT_FALSE(files::Exists(JoinPath(target, "stale.txt")));
  EXPECT_FALSE(files::Exists(JoinPath(target, "1.jpg")));
}

// Every file of a folder, below it too, with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder, const std::string& prefix = "") {
  std::map<std::string, std::string> out;
  for (const files::Entry& e : files::List(folder)) {
    std::string path = JoinPath(folder, e.name);
    if (e.isFolder) {
      for (auto& [k, v] : Snapshot(path, prefix + e.name + "\\")) out[k] = v;
    } else {
      out[prefix + e.name] = Read(path);
    }
  }
  return out;
}

TEST_F(Generation, AFailedRunLeavesThePreviousFolderAsItWas) {
  Photo("a.jpg", 10, 10);
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  const auto before = Snapshot(target);
  ASSERT_TRUE(before.count("list.xml"));

  struct Case {
    const char* what;
    std::function<void()> arrange;
    GenerateStatus status;
  } cases[] = {
      {"the photo folder lost its photos", [&] {
         files::DeleteTree(photos + "\\a.jpg");
         dir.Write("photos\\readme.txt", "x");
       }, GenerateStatus::NoPhotosFound},
      {"no photo can be read", [&] { dir.Write("photos\\broken.jpg", "x"); }, GenerateStatus::NoPhotoReadable},
      {"a photo cannot be written", [&] {
         Photo("ok.jpg", 8, 8);
         files::CreateFolders(tpl.folder + "\\0.jpg");  // the photo's name is taken by a folder
       }, GenerateStatus::PhotoWriteFailed},
      {"the page is missing", [&] {
         files::DeleteTree(tpl.folder + "\\0.jpg");
         tpl.page2 = "missing.htm";
       }, GenerateStatus::PageCopyFailed},
      {"the template is gone", [&] { tpl.folder = dir / "Template\\gone"; }, GenerateStatus::TemplateCopyFailed},
  };
  for (const Case& c : cases) {
    c.arrange();
    range = -1;
    EXPECT_EQ(Run(1280), c.status) << c.what;
    EXPECT_EQ(Snapshot(target), before) << c.what;
    EXPECT_FALSE(files::Exists(target + kBuildingSuffix)) << c.what;
    EXPECT_FALSE(files::Exists(target + kPreviousSuffix)) << c.what;
  }
  EXPECT_EQ(finished, 1) << "the bar is hidden after the success only";

  struct Message {
    GenerateStatus status;
    const char* text;
    const char* caption;
  } messages[] = {
      {GenerateStatus::PhotoFolderInTarget, messages::kPhotoFolderIsTarget, "提示"},
      {GenerateStatus::TemplateCopyFailed, "生成目录文件夹失败", "错误"},
      {GenerateStatus::ShareCopyFailed, "生成目录文件夹失败", "错误"},
      {GenerateStatus::SwapFailed, "生成目录文件夹失败", "错误"},
      {GenerateStatus::NoPhotosFound, "在选定的文件夹中没有找到图片文件", "提示"},
      {GenerateStatus::NoPhotoReadable, "在选定的文件夹中没有找到图片文件", "提示"},
      {GenerateStatus::PhotoWriteFailed, "拷贝文件失败", "错误"},
      {GenerateStatus::PageCopyFailed, "拷贝文件失败", "错误"},
  };
  for (const Message& m : messages) {
    EXPECT_STREQ(MessageFor(m.status).text, m.text);
    EXPECT_STREQ(MessageFor(m.status).caption, m.caption);
  }
  EXPECT_EQ(MessageFor(GenerateStatus::Ok).text, nullptr);
}

TEST_F(Generation, ALeftoverBesideTheTargetDoesNotMergeIntoTheNewFolder) {
  Photo("a.jpg", 10, 10);
  dir.Write("Wallpaper.new\\5.jpg", "old photo");
  dir.Write("Wallpaper.new\\0000BEEF.html", "old page");
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  EXPECT_EQ(Names(target), (std::vector<std::string>{"0.jpg", "00ABCDEF.html", "1024.htm", "1280.htm", "img",
                                                     "list.xml", "main.swf", "template.info"}));
}

TEST_F(Generation, APhotoFolderInsideTheTargetIsRefusedBeforeAnythingIsDeleted) {
  dir.Write("Wallpaper\\Photos\\mine.jpg", "precious");
  // A link to the photos (on Windows also a short name, a substituted drive or a share) reaches
  // them under a path the text comparison cannot match; so does a trailing dot.
  std::string linkTarget = dir / "Wallpaper/Photos", link = dir / "Linked";
  for (std::string* p : {&linkTarget, &link}) std::replace(p->begin(), p->end(), '\\', '/');
  ASSERT_EQ(symlink(linkTarget.c_str(), link.c_str()), 0);
  for (std::string folder : {target, target + "\\", dir / "WALLPAPER\\photos", dir / "Wallpaper/Photos",
                             dir / "Linked", dir / "Wallpaper\\Photos."}) {
    photos = folder;
    EXPECT_EQ(Run(), GenerateStatus::PhotoFolderInTarget) << folder;
  }
  EXPECT_EQ(Read(dir / "Wallpaper\\Photos\\mine.jpg"), "precious");
  photos = dir / "Wallpaper2";  // only a common prefix
  EXPECT_EQ(Run(), GenerateStatus::NoPhotosFound);
}

TEST_F(Generation, GreyAndNonJpegPhotosAreConverted) {
  std::string png = test::MakePng(700, 2, 0, 8, std::vector<std::string>(2, std::string(700, '\x80')));
  dir.Write("photos\\grey.png", png);
  std::string bmp;
  EncodeBmp(test::Pattern(5, 1200), bmp);
  dir.Write("photos\\tall.bmp", bmp);
  ASSERT_EQ(Run(), GenerateStatus::Ok);
  auto grey = LoadImageFile(JoinPath(target, "0.jpg"));
  ASSERT_TRUE(grey);
  EXPECT_TRUE(grey->IsGrey()) << "a grey picture is written as grey";
  EXPECT_EQ(grey->width(), 600);
  EXPECT_EQ(grey->height(), 1);
  EXPECT_EQ(grey->GetPixel(300, 0).r, 0x80);
  auto tall = LoadImageFile(JoinPath(target, "1.jpg"));
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->width(), 2);
  EXPECT_EQ(tall->height(), 600);
}

}  // namespace
}  // namespace lumora
