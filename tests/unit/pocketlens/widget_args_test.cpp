// The widget's command line, the script arguments of the open calls, address resolution and the
// command lines sent to child widgets.
#include <gtest/gtest.h>

#include <tuple>

#include "base/widget_command.h"
#include "pocketlens/widget_args.h"
#include "shortcut/launcher.h"

namespace lumora::pocketlens {
namespace {

TEST(WidgetCommandLine, FieldsAndQuirks) {
  struct Case {
    const char* line;
    bool window;
    const char* address = "";
    int width = 0, height = 0;
    bool framed = false;
    const char* mask = "";
  } cases[] = {
      {"P.exe http://a/ 300 200 1", true, "http://a/", 300, 200, true, ""},
      {"P.exe http://a/ 300 200 0 mask.gif", true, "http://a/", 300, 200, false, "mask.gif"},
      {"P.exe http://a/ 300px 200 1", true, "http://a/", 300, 200, true, ""},
      {"P.exe http://a/ 300 200 1 ", true, "http://a/", 300, 200, true, ""},  // trailing blank: empty mask
      {"P.exe http://a/ 300 200 yes", true, "http://a/", 300, 200, false, ""},
      {"\"C:\\Program Files\\L\\Menu\\Pocketlens.exe\" http://a/ 300 200 1 m.gif", true, "http://a/", 300, 200, true,
       "m.gif"},
      {"P.exe http://a/ 8192 1 1", true, "http://a/", 8192, 1, true, ""},
      {"P.exe http://a/ 300 200 1 \"C:\\My Masks\\m.gif\"", true, "http://a/", 300, 200, true, "C:\\My Masks\\m.gif"},
      // A quoted address, as older launchers sent an inline page's path.
      {"P.exe \"C:\\a b\\lumoraTemp.html\" 300 200 1", true, "C:\\a b\\lumoraTemp.html", 300, 200, true, ""},
      {"\"C:\\a b\\P.exe\" \"x y\" 300 200 0 \"m n.gif\"", true, "x y", 300, 200, false, "m n.gif"},
      {"P.exe \"a b 300 200 1", false},   // unclosed
      {"P.exe \"a b\"300 200 1", false},  // no blank after the quote
      {"P.exe http://a/ 300 200 1 \"a b\" c", false},  // a quoted mask and a seventh field
      {"P.exe http://a/ 300 200 1 \"a\"b c\"", false},
      {"P.exe http://a/ 300 200 1 m.gif extra", false},  // seven fields
      {"P.exe http://a/ 300 200", false},                // four fields
      {"P.exe http://a/ abc 200 1", false},
      {"P.exe http://a/ 0 200 1", false},
      {"P.exe http://a/ -5 200 1", false},
      {"P.exe http://a/ 300 99999 1", false},
      {"P.exe http://a/ 8193 200 1", false},
      {"P.exe http://a/  300 200 1", false},  // two blanks before the width
      {"P.exe  http://a/ 300 200 1", false},  // empty address
      {"\"C:\\P.exe http://a/ 300 200 1", false},  // unclosed quote
      {"", false},
  };
  for (const Case& c : cases) {
    auto cmd = ParseWidgetCommandLine(c.line);
    ASSERT_EQ(cmd.has_value(), c.window) << c.line;
    if (!cmd) continue;
    EXPECT_EQ(cmd->address, c.address) << c.line;
    EXPECT_EQ(cmd->width, c.width) << c.line;
    EXPECT_EQ(cmd->height, c.height) << c.line;
    EXPECT_EQ(cmd->framed, c.framed) << c.line;
    EXPECT_EQ(cmd->mask, c.mask) << c.line;
  }
}

ScriptArg Text(const char* s) { return {std::string(s), std::nullopt}; }
ScriptArg Num(int32_t n) { return {std::to_string(n), n}; }
ScriptArg Unreadable() { return {}; }

TEST(OpenArguments, DefaultsAndConversions) {
  const std::string home = "http://home/";
  OpenRequest none = OpenArguments({}, home);
  EXPECT_EQ(none.address, home);
  EXPECT_EQ(none.width, 600);
  EXPECT_EQ(none.height, 800);
  EXPECT_TRUE(none.framed);

  OpenRequest one = OpenArguments({Text("a.html")}, home);
  EXPECT_EQ(one.address, "a.html");
  EXPECT_EQ(one.width, 600);
  EXPECT_EQ(one.height, 800);
  EXPECT_TRUE(one.framed);
  EXPECT_EQ(one.mask, "");

  // A width given as a string the caller could convert, an unreadable height, framed 0.
  OpenRequest five = OpenArguments({Text("b.html"), Num(320), Unreadable(), Num(0), Text("m.gif")}, home);
  EXPECT_EQ(five.width, 320);
  EXPECT_EQ(five.height, 800);
  EXPECT_FALSE(five.framed);
  EXPECT_EQ(five.mask, "m.gif");
  // framed is read as 16 bits: 0x10000 is not framed.
  EXPECT_FALSE(OpenArguments({Text("c"), Num(1), Num(1), Num(0x10000)}, home).framed);

  OpenRequest six = OpenArguments({Text("x"), Num(1), Num(2), Num(0), Text("m"), Text("y")}, home);
  EXPECT_EQ(six.address, home);
  EXPECT_EQ(six.width, 600);

  EXPECT_EQ(OpenArguments({Unreadable()}, home).address, home);

  EXPECT_EQ(OpenFullArguments({}, home).address, home);
  EXPECT_FALSE(OpenFullArguments({Text("f.html"), Num(0)}, home).framed);
  EXPECT_TRUE(OpenFullArguments({Text("f.html")}, home).framed);
  EXPECT_EQ(OpenFullArguments({Text("f"), Num(0), Num(0)}, home).address, home);
}

TEST(ResolvePageAddress, SchemesSitesAndFolders) {
  struct Case {
    const char* current;
    const char* address;
    const char* resolved;
  } cases[] = {
      {"http://a.com/dir/page.html", "other.html", "http://a.com/dir/other.html"},
      {"http://a.com/dir/page.html", "/top.html", "http://a.com/top.html"},
      {"http://a.com/dir/page.html", "https://b.com/x", "https://b.com/x"},
      {"http://a.com/dir/page.html", "HTTP://b.com/x", "HTTP://b.com/x"},
      {"http://a.com/dir/page.html", "file:///C:/x.html", "file:///C:/x.html"},
      {"https://a.com/dir/page.html", "/top.html", "https://a.com/top.html"},
      {"https://a.com/dir/page.html", "sub/x.html", "https://a.com/dir/sub/x.html"},
      {"http://a.com", "/top.html", "http://a.com/top.html"},
      {"http://a.com", "x.html", "http://a.com/x.html"},
      {"http://a.com?q=1/2", "x.html", "http://a.com/x.html"},
      {"http://a.com/d/p.php?u=a/b", "x.html", "http://a.com/d/x.html"},
      {"file:///C:/Menu/lumoraTemp.html", "next.html", "file:///C:/Menu/next.html"},
      {"about:blank", "x.html", "about:blankx.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePageAddress(c.current, c.address), c.resolved) << c.current << " + " << c.address;
}

TEST(ChildCommandLines, FormatEscapeAndQuote) {
  OpenRequest r;
  r.address = "http://a.com/my page.html";
  r.width = 300;
  r.height = 200;
  r.framed = false;
  EXPECT_EQ(OpenCommandLine("C:\\PROGRA~1\\Menu\\POCKET~1.EXE", r),
            "C:\\PROGRA~1\\Menu\\POCKET~1.EXE http://a.com/my%20page.html 300 200 0 ");
  r.mask = "m.gif";
  r.framed = true;
  std::string line = OpenCommandLine("C:\\Program Files\\Menu\\Pocketlens.exe", r);
  EXPECT_EQ(line, "\"C:\\Program Files\\Menu\\Pocketlens.exe\" http://a.com/my%20page.html 300 200 1 m.gif");
  // The receiver reads back what was sent.
  auto back = ParseWidgetCommandLine(line);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->address, "http://a.com/my%20page.html");
  EXPECT_EQ(back->mask, "m.gif");
  EXPECT_EQ(OpenFullCommandLine("P.EXE", r), "P.EXE http://a.com/my%20page.html 300 200 1");
  // A mask with a blank still reaches the child as one field: a path quoted, an address escaped.
  for (auto [mask, sent, read] : {std::tuple{"masks\\my mask.gif", "\"masks\\my mask.gif\"", "masks\\my mask.gif"},
                                  std::tuple{"http://a.com/my mask.gif", "http://a.com/my%20mask.gif",
                                             "http://a.com/my%20mask.gif"}}) {
    r.mask = mask;
    line = OpenCommandLine("P.EXE", r);
    EXPECT_EQ(line, std::string("P.EXE http://a.com/my%20page.html 300 200 1 ") + sent);
    back = ParseWidgetCommandLine(line);
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(back->mask, read);
  }
}

// What the launcher sends, the widget reads as one address: an inline page under a folder with a
// blank (no short names there) and a shortcut's source with blanks.
TEST(ChildCommandLines, LauncherAndWidgetAgree) {
  struct Case {
    const char* source;
    const char* address;
  } cases[] = {
      {"C:\\Program Files\\Lumora\\Menu\\lumoraTemp.html", "file:///C:/Program%20Files/Lumora/Menu/lumoraTemp.html"},
      {"C:\\100% #1\\lumoraTemp2.html", "file:///C:/100%25%20%231/lumoraTemp2.html"},
      {"\\\\server\\share\\p.html", "file://server/share/p.html"},
      {"http://a.com/my page.html?q=\"x\"", "http://a.com/my%20page.html?q=%22x%22"},
      {"http://a.com/p.html?a=%20", "http://a.com/p.html?a=%20"},  // an address's own escapes stay
      {"C:\\PROGRA~1\\L\\Menu\\LUMORA~1.HTM", "file:///C:/PROGRA~1/L/Menu/LUMORA~1.HTM"},
  };
  for (const Case& c : cases) {
    const std::string line = launcher::WidgetCommandLine("C:\\Program Files\\L\\Menu\\Pocketlens.exe", c.source, 320, 240);
    auto cmd = ParseWidgetCommandLine(line);
    ASSERT_TRUE(cmd) << line;
    EXPECT_EQ(cmd->address, c.address) << line;
    EXPECT_EQ(cmd->width, 320);
    EXPECT_EQ(cmd->height, 240);
    EXPECT_TRUE(cmd->framed);
    EXPECT_EQ(cmd->mask, "");
  }
}

TEST(Masks, DownloadedOnlyOverHttpAndUniquelyNamed) {
  EXPECT_TRUE(IsDownloadedMask("HTTP://a/m.gif"));
  EXPECT_TRUE(IsDownloadedMask("https://a/m.gif"));
  EXPECT_FALSE(IsDownloadedMask("C:\\m.gif"));
  EXPECT_FALSE(IsDownloadedMask("m.gif"));
  EXPECT_EQ(MaskDownloadName(0xAB, 42), "000000AB-42.gif");
  EXPECT_NE(MaskDownloadName(7, 1), MaskDownloadName(7, 2));
}

}  // namespace
}  // namespace lumora::pocketlens
