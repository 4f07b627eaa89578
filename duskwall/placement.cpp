#include "duskwall/placement.h"

#include <cmath>
#include <cstdlib>

#include "base/files.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/xml_text.h"

namespace lumora::host {

TemplateFiles FilesForScreen(int screenWidth) {
  if (screenWidth <= 1024) return {"bg_1024.jpg", "config_1024.xml"};
  return {"bg_1280.jpg", "config_1280.xml"};
}

namespace {

Rect DefaultRect(int cx, int cy) { return {cx - kDefaultWidth, cy - kDefaultHeight, cx, cy}; }

// An integer attribute; missing or empty keeps def.
int IntAttribute(const TiXmlElement& e, const char* name, int def) {
  const char* v = e.Attribute(name);
  if (!v || !*v) return def;
  return AtoiLike(v);
}

double DecimalAttribute(const TiXmlElement& e, const char* name) {
  const char* v = e.Attribute(name);
  if (!v) return 0.0;
  double d = std::strtod(v, nullptr);
  return std::isfinite(d) ? d : 0.0;
}

// A value far outside any screen becomes the nearest int instead of undefined behaviour.
int TruncateToInt(double v) {
  if (!(v > -2e9)) return -2000000000;
  if (!(v < 2e9)) return 2000000000;
  return static_cast<int>(v);  // toward zero
}

}  // namespace

Rect PlacementFromText(const std::string& xml, int cx, int cy) {
  TiXmlDocument doc;
  ParseXmlText(doc, xml, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return DefaultRect(cx, cy);
  const TiXmlElement* t = root->FirstChildElement();
  while (t && !EqualsNoCase(t->ValueStr(), "template")) t = t->NextSiblingElement();
  if (!t) return DefaultRect(cx, cy);
  double width = IntAttribute(*t, "width", kDefaultWidth);
  double height = IntAttribute(*t, "height", kDefaultHeight);
  double scaleX = DecimalAttribute(*t, "scaleX"), scaleY = DecimalAttribute(*t, "scaleY");
  int toRight = IntAttribute(*t, "toRight", 0), toBottom = IntAttribute(*t, "toBottom", 0);
  Rect r;
  r.left = TruncateToInt(static_cast<double>(cx) - width * scaleX - toRight);
  r.top = TruncateToInt(static_cast<double>(cy) - height * scaleY - toBottom);
  r.right = TruncateToInt(static_cast<double>(cx) - toRight);
  r.bottom = TruncateToInt(static_cast<double>(cy) - toBottom);
  return r;
}

Rect ReadPlacement(const std::string& path, int cx, int cy) {
  std::string text;
  if (!files::ReadAll(path, text)) return DefaultRect(cx, cy);
  return PlacementFromText(text, cx, cy);
}

}  // namespace lumora::host
