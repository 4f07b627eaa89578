/*
 * Turns a monitor's size and DPI, a background picture's size and a placement XML into one scale
 * and a frame rectangle. TemplateScale and ParsePlacement work independently, and their results
 * meet in PlaceTemplate; no state is kept between calls. Missing or unreadable input ends in
 * default values, not in an error.
 */
#include "base/template_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/files.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/xml_text.h"

namespace lumora {
namespace {

double ScaleOf(int dpi) { return dpi > 0 ? static_cast<double>(dpi) / kBaseDpi : 1.0; }

// An integer attribute; missing or empty keeps def.
int IntAttribute(const TiXmlElement& e, const char* name, int def) {
  const char* v = e.Attribute(name);
  if (!v || !*v) return def;
  return AtoiLike(v);
}

// strtod also accepts "inf" and "nan"; these become 0 like unreadable text, so the placement
// arithmetic starts from finite factors.
double DecimalAttribute(const TiXmlElement& e, const char* name) {
  const char* v = e.Attribute(name);
  if (!v) return 0.0;
  double d = std::strtod(v, nullptr);
  return std::isfinite(d) ? d : 0.0;
}

// A value far outside any screen becomes the nearest int instead of undefined behaviour.
int TruncateToInt(double v) {
  // The negated test also catches NaN, which fails every comparison and must not reach the cast.
  if (!(v > -2e9)) return -2000000000;
  if (!(v < 2e9)) return 2000000000;
  return static_cast<int>(v);  // toward zero
}

}  // namespace

bool IsSmallClass(int physicalWidth, int dpi) { return physicalWidth / ScaleOf(dpi) <= kSmallClassWidth; }

TemplateFiles FilesForMonitor(int physicalWidth, int dpi) {
  if (IsSmallClass(physicalWidth, dpi)) return {"bg_1024.jpg", "config_1024.xml"};
  return {"bg_1280.jpg", "config_1280.xml"};
}

// A 1920 × 1080 monitor at 96 DPI with a 1280 × 1024 picture gives max(1, 1.5, 1.05) = 1.5.
double TemplateScale(int dpi, int cx, int cy, int bw, int bh) {
  double s = ScaleOf(dpi);
  if (bw > 0) s = std::max(s, static_cast<double>(cx) / bw);
  if (bh > 0) s = std::max(s, static_cast<double>(cy) / bh);
  return s;
}

TemplatePlacement ParsePlacement(const std::string& xml) {
  TiXmlDocument doc;
  ParseXmlText(doc, xml, TIXML_ENCODING_UNKNOWN);
  const TiXmlElement* root = doc.RootElement();
  if (!root) return {};
  const TiXmlElement* t = root->FirstChildElement();
  while (t && !EqualsNoCase(t->ValueStr(), "template")) t = t->NextSiblingElement();
  if (!t) return {};
  TemplatePlacement p;
  p.width = IntAttribute(*t, "width", kDefaultFrameWidth);
  p.height = IntAttribute(*t, "height", kDefaultFrameHeight);
  p.scaleX = DecimalAttribute(*t, "scaleX");
  p.scaleY = DecimalAttribute(*t, "scaleY");
  p.toRight = IntAttribute(*t, "toRight", 0);
  p.toBottom = IntAttribute(*t, "toBottom", 0);
  return p;
}

TemplatePlacement ReadPlacementFile(const std::string& path) {
  std::string text;
  if (!files::ReadAll(path, text)) return {};
  return ParsePlacement(text);
}

Rect PlaceTemplate(const TemplatePlacement& p, int cx, int cy, double s) {
  const double x = cx, y = cy;
  const double toRight = p.toRight * s, toBottom = p.toBottom * s;
  Rect r;
  // The left edge truncates the whole difference, the right edge only its margin: with cx 1920,
  // width 500, scaleX 1, toRight 15 and s 1.25, left is trunc(1276.25) = 1276 and right is 1920 -
  // 18 = 1902.
  r.left = TruncateToInt(x - p.width * p.scaleX * s - toRight);
  r.top = TruncateToInt(y - p.height * p.scaleY * s - toBottom);
  r.right = TruncateToInt(x - std::trunc(toRight));
  r.bottom = TruncateToInt(y - std::trunc(toBottom));
  return r;
}

}  // namespace lumora
