// The shortcut launcher: its command line and what a shortcut file asks for.
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "shortcut/launcher.h"

namespace lumora::launcher {
namespace {

TEST(Launcher, IdentifierIsTheLastTokenOutsideTheProgramPath) {
  struct Case {
    const char* line;
    const char* id;
  } cases[] = {
      {"\"C:\\a b\\Shortcut.exe\" 12", "12"},
      {"\"C:\\a b\\Shortcut.exe\" 12  ", "12"},
      {"\"C:\\a b\\Shortcut.exe\" x 12", "12"},
      {"\"C:\\a b\\Shortcut.exe\"", ""},
      {"\"C:\\a b\\Shortcut 12.exe\"", ""},  // never inside the quoted path
      {"\"C:\\a b\\Shortcut.exe\"12", "12"},
      {"\"unclosed 12", ""},
      {"C:\\x\\Shortcut.exe 12", "12"},
      {"C:\\x\\Shortcut.exe\t-3", "-3"},
      {"C:\\x\\Shortcut.exe", ""},
      {"C:\\x\\Shortcut.exe   ", ""},
      {"C:\\a b\\Shortcut.exe", "b\\Shortcut.exe"},  // fails the integer check
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(IdentifierFromCommandLine(c.line), c.id) << c.line;
  EXPECT_FALSE(IsDecimalInt32(IdentifierFromCommandLine("x.exe ..\\x")));
}

TEST(Launcher, WidgetShortcutStartsOneWindowPerCode) {
  Plan p = PlanShortcut(std::string(
      "<s><CODE width=\"120\">l1\nl2</CODE><other/><code source=\"a.html\" height=\"90\"/>"
      "<Code>  // x\n  y</Code></s>"));
  ASSERT_EQ(p.error, nullptr);
  EXPECT_FALSE(p.menu);
  ASSERT_EQ(p.widgets.size(), 3u);
  EXPECT_EQ(p.widgets[0].source, "");
  EXPECT_EQ(p.widgets[0].width, 120);
  EXPECT_EQ(p.widgets[0].height, 0);
  EXPECT_EQ(p.widgets[0].page, "l1\r\nl2");
  EXPECT_EQ(p.widgets[0].pageFile, "Menu\\lumoraTemp.html");
  EXPECT_EQ(p.widgets[1].source, "a.html");
  EXPECT_EQ(p.widgets[1].height, 90);
  EXPECT_EQ(p.widgets[1].pageFile, "");
  EXPECT_EQ(p.widgets[2].page, "  // x\r\n  y");  // whitespace kept: the comment ends at its line
  EXPECT_EQ(p.widgets[2].pageFile, "Menu\\lumoraTemp2.html");
}

TEST(Launcher, MessagesAndMenuShortcuts) {
  struct Case {
    std::optional<std::string> file;
    const char* error;
    bool menu;
  } cases[] = {
      {std::nullopt, kBadConfig, false},
      {std::string("not xml <"), kBadConfig, false},
      {std::string("<?xml version=\"1.0\"?>"), kBadConfig, false},
      {std::string(""), kBadConfig, false},
      {std::string("<s><a/></s>"), kBadType, false},
      {std::string("<s><code/><code source=\"\"></code></s>"), kBadType, false},  // nothing to show
      {std::string("<m id=\"-3\"/>"), nullptr, true},
      {std::string("<m id=\"0\"><code source=\"x\"/></m>"), nullptr, false},
      {std::string("<m id=\"\"><code source=\"x\"/></m>"), nullptr, false},
      {std::string("<m id=\"-1\"><code source=\"x\"/></m>"), nullptr, true},
  };
  for (const Case& c : cases) {
    Plan p = PlanShortcut(c.file);
    EXPECT_EQ(p.error, c.error) << c.file.value_or("(missing)");
    EXPECT_EQ(p.menu, c.menu) << c.file.value_or("(missing)");
  }
}

TEST(Launcher, GbkBytesAndCommandLines) {
  const std::string gbk = "\xD7\xC0\xC3\xE6";
  Plan p = PlanShortcut("<s><code source=\"" + gbk + ".html\" width=\"x\"/><code>" + gbk + "</code></s>");
  ASSERT_EQ(p.widgets.size(), 2u);
  EXPECT_EQ(p.widgets[0].source, gbk + ".html");
  EXPECT_EQ(p.widgets[0].width, 0);
  EXPECT_EQ(p.widgets[1].page, gbk);
  EXPECT_EQ(WidgetCommandLine("C:\\PROGRA~1\\L\\Menu\\POCKET~1.EXE", "a.html", 120, 0),
            "C:\\PROGRA~1\\L\\Menu\\POCKET~1.EXE a.html 120 0 1");
  EXPECT_EQ(WidgetCommandLine("C:\\a b\\Menu\\Pocketlens.exe", "C:\\a b\\Menu\\lumoraTemp.html", 1, 2),
            "\"C:\\a b\\Menu\\Pocketlens.exe\" file:///C:/a%20b/Menu/lumoraTemp.html 1 2 1");
  EXPECT_EQ(HostCommandLine("C:\\a b\\", "Duskwall.exe", "12"), "\"C:\\a b\\Duskwall.exe\" 12");
  EXPECT_EQ(PageFileName(3), "Menu\\lumoraTemp3.html");
}

}  // namespace
}  // namespace lumora::launcher
