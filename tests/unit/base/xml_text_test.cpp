#include "base/xml_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool Parses(const std::string& text, TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN) {
  TiXmlDocument doc;
  ParseXmlText(doc, text, encoding);
  return !doc.Error() && doc.RootElement();
}

// Deep nesting and long attribute lists cost TinyXML time with the square of their size and, for
// nesting, a stack frame per level: they are refused before TinyXML sees them.
TEST(XmlText, NestingAndAttributesBeyondTheLimitsAreRefusedUnparsed) {
  const std::string deep = Repeat("<a>", kMaxXmlDepth) + Repeat("</a>", kMaxXmlDepth);
  EXPECT_TRUE(Parses(deep));
  EXPECT_FALSE(Parses("<r>" + deep + "</r>"));
  // A megabyte of open elements: minutes in TinyXML and a stack overflow on a Windows thread.
  EXPECT_FALSE(Parses(Repeat("<a>", 350000)));
  EXPECT_FALSE(Parses(Repeat("<a>", 20000) + Repeat("</a>", 20000)));

  std::string wide = "<a";
  for (int i = 0; i < kMaxXmlAttributes; ++i) wide += " b" + std::to_string(i) + "=\"\"";
  EXPECT_TRUE(Parses(wide + "/>"));
  EXPECT_FALSE(Parses(wide + " last='x'/>"));
  std::string huge = "<a";
  for (int i = 0; i < 60000; ++i) huge += " b" + std::to_string(i) + "=\"\"";
  EXPECT_FALSE(Parses(huge + "/>"));
}

// What ordinary documents do stays allowed, however long: siblings, empty elements, comments and
// CDATA full of markup-like text, values holding ">" and "/>".
TEST(XmlText, WideAndMarkupLikeDocumentsStillParse) {
  EXPECT_TRUE(Parses("<files>" + Repeat("<file><path>a\\b.txt</path><url zip=\"1\">u</url></file>", 20000) +
                     "</files>"));
  EXPECT_TRUE(Parses("<r>" + Repeat("<e/>", 5000) + "</r>"));
  EXPECT_TRUE(Parses("<r><!--" + Repeat("<a>", 500) + "-->" + "<![CDATA[" + Repeat("<a>", 500) + "]]></r>"));
  EXPECT_TRUE(Parses("<r>" + Repeat("<a k=\"/>\" j='>'>", 60) + Repeat("</a>", 60) + "</r>"));
  EXPECT_TRUE(Parses("<?xml version=\"1.0\" encoding=\"gb2312\"?><files><file><path>\xD6\xD0</path></file></files>"));
}

// Each way TinyXML reads past markup that a plain reading would count; the walk must count what
// TinyXML builds. The first rows were found by fuzzing the walk against TinyXML; the first of all
// is what made the manifest fuzzer crawl (nested unclosed elements, 75 ms for 11 KB).
TEST(XmlText, TheWalkCountsWhatTinyXmlBuilds) {
  const int over = kMaxXmlDepth + 1;
  struct Case {
    const char* what;
    std::string text;
    TiXmlEncoding encoding;
  } cases[] = {
      {"unclosed nesting", Repeat("<files><file><path>a", over), TIXML_ENCODING_UNKNOWN},
      {"a character reference reaching over '<'", "<r>" + Repeat("<b>&#x<x;", over), TIXML_ENCODING_UNKNOWN},
      {"a decimal reference reaching over '<'", "<r>" + Repeat("<b>&#<#1;", over), TIXML_ENCODING_UNKNOWN},
      {"a byte-order mark before the name", Repeat("<\xEF\xBB\xBF x>", over), TIXML_ENCODING_UTF8},
      {"a byte-order mark between attributes", Repeat("<a \xEF\xBB\xBF x='1'>", over), TIXML_ENCODING_UTF8},
      {"UTF-8 stepping over a quote", Repeat("<a x=\"\xE4\"/>\">", over), TIXML_ENCODING_UTF8},
      {"UTF-8 stepping over '<' of an end tag", "<r>" + Repeat("<a>\xE4</a>", over), TIXML_ENCODING_UTF8},
      {"a declaration naming UTF-8",
       "<?xml version='1.0' encoding='UTF-8'?>" + Repeat("<a>\xE4</a>", over), TIXML_ENCODING_UNKNOWN},
      {"a declaration naming no encoding",
       "<?xml version=\"1.0\"?><r>" + Repeat("<a>\xE4</a>", over), TIXML_ENCODING_UNKNOWN},
      {"a declaration value holding end tags",
       "<r>" + Repeat("<?xml version=\"</r></r>\"?><a>", over), TIXML_ENCODING_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(XmlShapeWithinLimits(c.text, c.encoding));
    EXPECT_FALSE(Parses(c.text, c.encoding));
  }
  // Read as single bytes (another encoding declared), the same lead byte swallows nothing.
  EXPECT_TRUE(Parses("<?xml version='1.0' encoding='gb2312'?><r>" + Repeat("<a>\xE4</a>", over) + "</r>"));
}

TEST(XmlText, TextEndsAtItsFirstZeroByte) {
  EXPECT_TRUE(Parses(std::string("<r/>\0", 5) + Repeat("<a>", 100000)));
  EXPECT_FALSE(Parses(std::string("\0<r/>", 5)));
}

}  // namespace
}  // namespace lumora
