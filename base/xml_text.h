#pragma once
// Parsing outside XML text with TinyXML.
#include <tinyxml.h>

#include <string>

namespace lumora {

// Parses text into doc. TinyXML steps over a whole multi-byte character at once and so can step
// past the terminating zero when the text ends inside such a character; the text is handed over
// with spare zeros so that every read stays inside our buffer.
inline void ParseXmlText(TiXmlDocument& doc, const std::string& text, TiXmlEncoding encoding) {
  std::string padded = text;
  padded.append(8, '\0');
  doc.Parse(padded.c_str(), nullptr, encoding);
}

}  // namespace lumora
