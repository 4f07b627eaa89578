// The saver's window, its page and the preview picture.
#include <gtest/gtest.h>

#include "nightveil/saver_layout.h"
#include "nightveil/saver_page.h"

namespace lumora::nightveil {
namespace {

TEST(SaverLayout, WindowAndPage) {
  ScreenMetrics one{1, 0, 0, 1280, 1024, 1280, 1024};
  EXPECT_EQ(SaverWindowRect(one), (Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(PageRect(one, SaverWindowRect(one)), (Rect{0, 0, 1280, 1024}));

  ScreenMetrics unknown{0, -1920, 0, 3200, 1080, 1280, 1024};  // no monitor count: the primary screen
  EXPECT_EQ(SaverWindowRect(unknown), (Rect{0, 0, 1280, 1024}));

  // A second monitor left of and taller than the primary one: the window spans both, the page
  // covers the primary monitor's part only.
  ScreenMetrics two{2, -1920, -200, 3200, 1280, 1280, 1024};
  const Rect window = SaverWindowRect(two);
  EXPECT_EQ(window, (Rect{-1920, -200, 1280, 1080}));
  EXPECT_EQ(PageRect(two, window), (Rect{1920, 200, 3200, 1224}));

  ScreenMetrics right{2, 0, 0, 2560, 1024, 1280, 1024};
  EXPECT_EQ(PageRect(right, SaverWindowRect(right)), (Rect{0, 0, 1280, 1024}));
}

TEST(SaverLayout, PreviewPicture) {
  EXPECT_EQ(PreviewPictureRect(155, 112, 155, 112), (Rect{0, 0, 155, 112}));
  EXPECT_EQ(PreviewPictureRect(152, 112, 155, 112), (Rect{0, 0, 155, 112}));
  EXPECT_EQ(PreviewPictureRect(300, 112, 155, 112), (Rect{0, 0, 155, 112}));  // larger one way only: 1:1
  EXPECT_EQ(PreviewPictureRect(310, 224, 155, 112), (Rect{0, 0, 310, 224}));
}

TEST(SaverPage, RegistryValue) {
  const std::u16string chinese = u"C:\\程序\\Screensaver\\0A1B2C3D.html";
  EXPECT_EQ(PageFromValue(true, chinese + u'\0'), chinese);
  EXPECT_EQ(PageFromValue(true, chinese), chinese);  // stored without its zero
  EXPECT_EQ(PageFromValue(true, u"a\0b"), u"a");
  EXPECT_EQ(PageFromValue(false, chinese), u"");
  EXPECT_EQ(PageFromValue(true, u""), u"");
  // 259 characters in Chinese are 777 bytes of UTF-8 and 518 of UTF-16: still taken.
  const std::u16string longest(259, u'屏');
  EXPECT_EQ(PageFromValue(true, longest + u'\0'), longest);
  EXPECT_EQ(PageFromValue(true, std::u16string(260, u'a')), u"");
  EXPECT_EQ(PageFromValue(true, std::u16string(300, u'a') + u'\0'), u"");
}

TEST(SaverPage, LocalFiles) {
  for (const char16_t* local : {u"C:\\a.html", u"z:/a.html", u"\\\\server\\share\\a.html"}) EXPECT_TRUE(NamesLocalFile(local));
  for (const char16_t* other : {u"http://x/a.html", u"file:///C:/a.html", u"about:blank", u"1:\\a", u"\\a", u"C"})
    EXPECT_FALSE(NamesLocalFile(other));
}

}  // namespace
}  // namespace lumora::nightveil
