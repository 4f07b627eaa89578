// The menu layer's texts for the movie, its drop rule, its messages and the two-buffer alpha.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "base/ansi.h"
#include "base/numbers.h"
#include "duskwall/flash_call.h"
#include "duskwall/menu_layer.h"

namespace lumora::host {
namespace {

TEST(MenuLayer, ShortcutFileReachesTheMovieJoinedAndEscaped) {
  struct Case {
    std::string file, argument;
  } cases[] = {
      {"a\nb", "ab"},
      {"a\r\nb\r\n", "ab"},
      {"a\rb", "a&#x0D;b"},  // a lone CR is no line break
      {"x < y & z", "x &lt; y &amp; z"},
      {"&#x41; \"q\" 'a'\t>", "&#x41; &quot;q&quot; &apos;a&apos;&#x09;&gt;"},
      {"&#x1F600;&#xa;&#x0;", "&#x1F600;&#xa;&#x0;"},  // 1 to 6 hex digits and ';': a reference
      // Anything else after "&#x" is text, escaped as such.
      {"&#x41<b>;", "&amp;#x41&lt;b&gt;;"},
      {"&#x", "&amp;#x"},
      {"&#x;", "&amp;#x;"},
      {"&#x1234567;", "&amp;#x1234567;"},
      {"&#xG1;", "&amp;#xG1;"},
      {"&#x41", "&amp;#x41"},
      {"&#X41;", "&amp;#X41;"},
      {"&#", "&amp;#"},
      {"\x01\x1f", "&#x01;&#x1F;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutFileRequest(c.file), InvokeShortcutFile(c.argument)) << c.file;
  }
  EXPECT_EQ(ShortcutFileRequest(""), "");
  EXPECT_EQ(ShortcutFileRequest("\r\n\n"), "");  // only line breaks: nothing to send
}

// Markup in a shortcut's text stays text: the movie's call keeps its one argument.
TEST(MenuLayer, MarkupAfterAnUnfinishedReferenceAddsNoArgument) {
  const std::string request = ShortcutFileRequest("&#x</string><string>injected</string>;");
  EXPECT_EQ(request, InvokeShortcutFile("&amp;#x&lt;/string&gt;&lt;string&gt;injected&lt;/string&gt;;"));
  size_t strings = 0;
  for (size_t at = request.find("<string>"); at != std::string::npos; at = request.find("<string>", at + 1)) ++strings;
  EXPECT_EQ(strings, 1u);
}

TEST(MenuLayer, GbkShortcutFileReachesTheMovieAsTheSameCharacters) {
  const std::string gbk = "\xD7\xC0\xC3\xE6";  // 桌面 in code page 936
  EXPECT_EQ(ShortcutFileRequest(FromAnsi(gbk)), InvokeShortcutFile("桌面"));
}

TEST(MenuLayer, RequestTextsAreByteForByte) {
  EXPECT_EQ(InvokeShortcutFile("ab"),
            "<invoke name=\"excuteMenu2\" returntype=\"xml\">\t\t\t\t\t\t\t   <arguments><string>ab</string>"
            "</arguments>\t\t\t\t\t\t\t   </invoke>");
  EXPECT_EQ(InvokeWriteServerFileEnd("a", "b"),
            "<invoke name=\"onWriteServerFileEnd\" returntype=\"xml\">\t\t\t\t<arguments><string>a</string>"
            "<string>b</string></arguments>\t\t\t\t</invoke>");
  EXPECT_EQ(InvokeSelectedFile("a&", "b"),
            "<invoke name=\"onSelectedFile\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>a&</string>"
            "<string>b</string></arguments>\t\t\t\t\t\t   </invoke>");
  EXPECT_EQ(InvokeDragIcon("a", "b", 7, -2, 3),
            "<invoke name=\"onDragIcon\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>a</string>"
            "<string>b</string><string>7</string><number>-2</number><number>3</number></arguments>"
            "\t\t\t\t\t\t   </invoke>");
  EXPECT_EQ(InvokeDragIcon2("<s>", 1, 2, 3),
            "<invoke name=\"onDragIcon2\" returntype=\"xml\">\t\t\t\t\t\t   <arguments><string>&lt;s&gt;</string>"
            "<number>1</number><number>2</number><number>3</number></arguments>\t\t\t\t\t\t   </invoke>");
}

TEST(MenuLayer, DropsPassOnlyInsideAReportedRectangleEdgesIncluded) {
  DropRect r;
  EXPECT_FALSE(r.Contains(0, 0));  // nothing before the library reports a rectangle
  r.Set(100, 100, 50, 50);
  EXPECT_TRUE(r.Contains(150, 150));
  EXPECT_TRUE(r.Contains(100, 100));
  EXPECT_FALSE(r.Contains(151, 150));
  EXPECT_FALSE(r.Contains(150, 99));
  r.Set(2147483600, 0, 1000, 10);  // the far edge lies beyond 32 bits and does not wrap
  EXPECT_TRUE(r.Contains(2147483647, 5));
  EXPECT_FALSE(r.Contains(-5, 5));
}

TEST(MenuLayer, ShortcutMessages) {
  struct Case {
    long long lParam;
    bool valid;
    int set;
    bool on;
  } cases[] = {{0, true, 0, false},      {0x101, true, 1, true}, {0x100, true, 1, false},
               {0x1FF, true, 1, true},   {0x201, false, 0, false}, {-1, false, 0, false}};
  for (const Case& c : cases) {
    auto s = ShortcutStateChange(c.lParam);
    ASSERT_EQ(s.has_value(), c.valid) << c.lParam;
    if (s) {
      EXPECT_EQ(s->set, c.set) << c.lParam;
      EXPECT_EQ(s->on, c.on) << c.lParam;
    }
  }
  EXPECT_EQ(ShortcutOpenId(0xFFFFFFFDLL), -3);           // from a 32-bit poster
  EXPECT_EQ(ShortcutOpenId(0x7FFFFFFF00000005LL), 5);    // only the low 32 bits count
}

TEST(MenuLayer, HostIdentifierMustBeA32BitDecimalInteger) {
  for (const char* ok : {"12", "-3", "0", "2147483647", "-2147483648"}) EXPECT_EQ(HostShortcutIdentifier(ok), ok);
  for (const char* bad : {"", "-", "+1", "1 2", "..\\x", "12abc", "2147483648", "-2147483649", "00000000001"})
    EXPECT_EQ(HostShortcutIdentifier(bad), "") << bad;
  EXPECT_EQ(ShortcutFilePath("C:\\L\\", "12"), "C:\\L\\Shortcut\\12.conf");
  auto r = MenuLayerRect(1920, 1080);
  EXPECT_EQ(r.right, 1920);
  EXPECT_EQ(r.bottom, 1079);
}

// Black/white frame pixels (B, G, R the same in each case) and the alpha that results.
TEST(MenuLayer, TwoBufferAlpha) {
  struct Case {
    uint8_t black, white, alpha;
  } cases[] = {{0x00, 0x00, 255}, {0xFF, 0xFF, 255}, {0x80, 0x80, 255}, {0x00, 0xFF, 0}, {0x40, 0xBF, 128}};
  for (const Case& c : cases) {
    uint32_t b = 0x010101u * c.black, w = 0x010101u * c.white;
    AlphaFromTwoBuffers(&b, &w, 1);
    EXPECT_EQ(b >> 24, c.alpha) << int(c.black) << "/" << int(c.white);
    EXPECT_EQ(b & 0xFFFFFFu, 0x010101u * c.black);  // colours untouched
  }
  // Against the plain reading of the rule over random pixels (a length that leaves a tail).
  std::mt19937 rng(7);
  std::vector<uint32_t> black(4099), white(4099);
  for (size_t i = 0; i < black.size(); ++i) black[i] = rng(), white[i] = rng();
  std::vector<uint32_t> out = black;
  AlphaFromTwoBuffers(out.data(), white.data(), out.size());
  for (size_t i = 0; i < black.size(); ++i) {
    int sum = 0;
    for (int ch = 0; ch < 3; ++ch)
      sum += ((white[i] >> (8 * ch)) - (black[i] >> (8 * ch))) & 0xFF;
    ASSERT_EQ(out[i] >> 24, 255u - sum / 3) << i;
  }
}

}  // namespace
}  // namespace lumora::host
