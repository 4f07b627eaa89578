// Who gets the script object, and which addresses a page may open as new widgets.
#include <gtest/gtest.h>

#include "ui/script_bridge.h"

namespace lumora::browser {
namespace {

TEST(ScriptBridge, OnlyTheMakersSiteAndTheStartSitesGetTheObject) {
  const std::vector<std::string> started = {"http://partner.example.org:8080/w/start.html",
                                            "file:///C:/Program%20Files/L/Menu/lumoraTemp.html"};
  struct Case {
    const char* document;
    bool allowed;
  } cases[] = {
      {"http://lumora.example.com/", true},
      {"HTTPS://Lumora.Example.COM/pages/a.html?x=1", true},   // the maker's host over https too
      {"http://lumora.example.com:80/a.html", true},
      {"http://partner.example.org:8080/other/page.html", true},  // the site the widget was started for
      {"http://PARTNER.example.org:8080/", true},
      {"file:///c:/program files/l/menu/LUMORATEMP.HTML#top", true},  // the same file, as the browser may spell it
      {"file:///C:\\Program Files\\L\\Menu\\lumoraTemp.html", true},
      {"http://partner.example.org/", false},         // another port
      {"https://partner.example.org:8080/", false},   // another scheme
      {"http://evil.example.net/", false},            // reached by a link
      {"http://lumora.example.com.evil.net/", false},
      {"http://lumora.example.com@evil.net/", false},  // a user name, then another host
      {"http://evil.net\\@lumora.example.com/", false},
      {"http://evil.net/?u=http://lumora.example.com/", false},
      {"http://sub.lumora.example.com/", false},
      {"file:///C:/Program%20Files/L/Menu/lumoraTemp2.html", false},  // another file
      {"file:///C:/Users/x/Downloads/a.html", false},
      {"ftp://lumora.example.com/", false},
      {"javascript:alert(1)", false},
      {"about:blank", false},
      {"res://Pocketlens.exe/4", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMakerDocument(c.document, started), c.allowed) << c.document;
  EXPECT_FALSE(IsMakerDocument("http://partner.example.org:8080/", {}));
  EXPECT_FALSE(IsMakerDocument("about:blank", {"about:blank"}));  // no site matches no site
}

TEST(ScriptBridge, NewWidgetsOnlyForWebAddresses) {
  for (const char* ok : {"http://a.com/x.html", "HTTPS://a.com", "http://127.0.0.1:9/c.html"})
    EXPECT_TRUE(IsWidgetAddress(ok)) << ok;
  for (const char* refused : {"file:///C:/Windows/x.html", "javascript:while(1){}", "C:\\x.html", "about:blank",
                              "http://", "res://x/1", "vbscript:x", "\\\\server\\share\\x.html", ""})
    EXPECT_FALSE(IsWidgetAddress(refused)) << refused;
}

}  // namespace
}  // namespace lumora::browser
