// The walk that keeps outside XML within TinyXML's depth and attribute limits, against TinyXML
// itself: whatever the walk lets through, TinyXML must not build deeper or wider than it counted.
// Small limits let short inputs reach them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/xml_text.h"

namespace {

constexpr int kDepth = 4, kAttributes = 3;

void Measure(const TiXmlNode* node, int depth, int& maxDepth, int& maxAttributes) {
  for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (const TiXmlElement* e = child->ToElement()) {
      if (depth + 1 > maxDepth) maxDepth = depth + 1;
      int attributes = 0;
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) ++attributes;
      if (attributes > maxAttributes) maxAttributes = attributes;
      Measure(child, depth + 1, maxDepth, maxAttributes);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  for (TiXmlEncoding encoding : {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8}) {
    if (!lumora::XmlShapeWithinLimits(text, encoding, kDepth, kAttributes)) continue;
    std::string padded = text + std::string(8, '\0');
    TiXmlDocument doc;
    doc.Parse(padded.c_str(), nullptr, encoding);
    int depth = 0, attributes = 0;
    Measure(&doc, 0, depth, attributes);
    if (depth > kDepth || attributes > kAttributes) __builtin_trap();
  }
  return 0;
}
