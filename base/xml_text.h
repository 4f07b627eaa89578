#pragma once
// Parsing outside XML text with TinyXML.
#include <tinyxml.h>

#include <string>

namespace lumora {

// TinyXML recurses once per open element and spends time growing with the square of the nesting
// depth and of the attribute count of one element: 60 KB of nested "<a>" take seconds, a megabyte
// takes minutes and overflows a thread's stack, and 60,000 attributes on one element take 24 s.
// No document this suite reads comes near these limits.
inline constexpr int kMaxXmlDepth = 64;
inline constexpr int kMaxXmlAttributes = 256;

// Whether TinyXML, reading text with the given encoding, stays within kMaxXmlDepth open elements
// and kMaxXmlAttributes attributes on any element. The walk reads markup exactly as TinyXML does
// (comments, CDATA, declarations and the encoding they name, quoted and bare attribute values, whole
// UTF-8 characters where TinyXML steps over them, and where it gives up on an error), so no trick of
// quoting or encoding lets TinyXML build more than the walk counted.
bool XmlShapeWithinLimits(const std::string& text, TiXmlEncoding encoding, int maxDepth = kMaxXmlDepth,
                          int maxAttributes = kMaxXmlAttributes);

// Parses text, up to its first zero byte, into doc; text beyond the limits above is an error
// without being parsed. TinyXML steps over a whole multi-byte character at once and so can step
// past the terminating zero when the text ends inside such a character; the text is handed over
// with spare zeros so that every read stays inside our buffer.
void ParseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding);

}  // namespace lumora
