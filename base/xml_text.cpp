#include "base/xml_text.h"

#include <cctype>
#include <cstring>

namespace lumora {

namespace {

bool StartsWith(const std::string& s, size_t at, const char* prefix, bool ignoreCase = false) {
  size_t n = std::strlen(prefix);
  if (at + n > s.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[at + i], b = prefix[i];
    if (ignoreCase ? std::tolower(static_cast<unsigned char>(a)) != b : a != b) return false;
  }
  return true;
}

// TinyXML's character classes: every byte from 127 up counts as a letter.
bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
bool IsNameChar(unsigned char c) {
  return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}
bool IsBlank(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }

// The byte length TinyXML gives a character starting with c when it reads UTF-8.
int Utf8Length(unsigned char c) {
  if (c >= 0xc2 && c <= 0xdf) return 2;
  if (c >= 0xe0 && c <= 0xef) return 3;
  if (c >= 0xf0 && c <= 0xf4) return 4;
  return 1;
}

// Walks the text as TinyXML's parser does, counting open elements and attributes. It reads every
// piece of markup to the same end TinyXML does (text and quoted values a whole character at a time
// when TinyXML reads UTF-8, comments, CDATA and unknown markup a byte at a time), so the two never
// disagree about what is markup. Where TinyXML reports an error and stops, the walk stops too.
class ShapeWalk {
 public:
  ShapeWalk(const std::string& text, TiXmlEncoding encoding, int maxDepth, int maxAttributes)
      : t_(text), n_(text.size()), maxDepth_(maxDepth), maxAttributes_(maxAttributes) {
    utf8_ = encoding == TIXML_ENCODING_UTF8 || (encoding == TIXML_ENCODING_UNKNOWN && StartsWith(t_, 0, "\xef\xbb\xbf"));
    undecided_ = encoding == TIXML_ENCODING_UNKNOWN && !utf8_;
  }

  bool WithinLimits() {
    size_t i = 0;
    while (i < n_) {
      SkipBlanks(i);
      if (i >= n_) break;
      if (at(i) != '<') {  // text, up to the next markup
        i = ReadTo(i, "<");
        if (i == std::string::npos) break;
        continue;
      }
      if (StartsWith(t_, i, "</")) {  // an end tag; a wrong one is an error for TinyXML
        if (depth_ > 0) --depth_;
        i = Past(t_.find('>', i), 1);
      } else if (StartsWith(t_, i, "<?xml", true)) {
        if (!Declaration(i)) return true;
      } else if (StartsWith(t_, i, "<!--")) {
        i = Past(t_.find("-->", i + 4), 3);
      } else if (StartsWith(t_, i, "<![CDATA[")) {
        i = Past(t_.find("]]>", i + 9), 3);
      } else if (StartsWith(t_, i, "<!") || !IsNameStart(at(i + 1))) {
        i = Past(t_.find('>', i), 1);
      } else {
        if (++depth_ > maxDepth_) return false;
        ++i;
        SkipBlanks(i);  // TinyXML allows white space (a byte-order mark, say) before the name
        if (!IsNameStart(at(i))) return true;
        while (IsNameChar(at(i))) ++i;
        for (int attributes = 0;;) {
          SkipBlanks(i);
          if (at(i) == 0) return true;
          if (at(i) == '/') {
            if (at(i + 1) != '>') return true;
            --depth_;
            i += 2;
            break;
          }
          if (at(i) == '>') {
            ++i;
            break;
          }
          if (!Attribute(i, nullptr)) return true;
          if (++attributes > maxAttributes_) return false;
        }
      }
    }
    return true;
  }

 private:
  unsigned char at(size_t i) const { return i < n_ ? static_cast<unsigned char>(t_[i]) : 0; }

  // TinyXML's white space; reading UTF-8 it also passes over byte-order marks and U+FFFE, U+FFFF.
  void SkipBlanks(size_t& i) const {
    for (;;) {
      if (IsBlank(at(i))) {
        ++i;
      } else if (utf8_ && at(i) == 0xef && ((at(i + 1) == 0xbb && at(i + 2) == 0xbf) ||
                                            (at(i + 1) == 0xbf && (at(i + 2) == 0xbe || at(i + 2) == 0xbf)))) {
        i += 3;
      } else {
        return;
      }
    }
  }
  size_t Past(size_t found, size_t length) const { return found == std::string::npos ? n_ : found + length; }

  // Where TinyXML's text reading from 'from' meets end, or npos where the text ends first or
  // TinyXML gives up. It reads a character at a time, a whole one when reading UTF-8, and takes a
  // character reference from "&#" up to the next ';' at once, whatever lies between, as long as
  // the characters before that ';' back to an 'x' (or '#') are digits.
  size_t ReadTo(size_t from, const char* end) const {
    for (size_t j = from; j < n_;) {
      if (StartsWith(t_, j, end)) return j;
      if (at(j) == '&' && at(j + 1) == '#' && at(j + 2)) {
        const bool hex = at(j + 2) == 'x';
        if (hex && !at(j + 3)) return std::string::npos;
        size_t semicolon = t_.find(';', j + (hex ? 3 : 2));
        if (semicolon == std::string::npos) return std::string::npos;
        for (size_t q = semicolon - 1; at(q) != (hex ? 'x' : '#'); --q) {
          if (!(hex ? std::isxdigit(at(q)) : std::isdigit(at(q)))) return std::string::npos;
        }
        j = semicolon + 1;
      } else {
        j += utf8_ ? Utf8Length(at(j)) : 1;
      }
    }
    return std::string::npos;
  }

  // name = "value", name = 'value' or a bare value; false where TinyXML reports an error.
  bool Attribute(size_t& i, std::string* value) const {
    SkipBlanks(i);
    if (!IsNameStart(at(i))) return false;
    while (IsNameChar(at(i))) ++i;
    SkipBlanks(i);
    if (at(i) != '=') return false;
    ++i;
    SkipBlanks(i);
    unsigned char c = at(i);
    if (c == 0) return false;
    if (c == '"' || c == '\'') {
      const char quote[2] = {static_cast<char>(c), 0};
      size_t close = ReadTo(i + 1, quote);
      if (close == std::string::npos) return false;
      if (value) *value = t_.substr(i + 1, close - i - 1);
      i = close + 1;
      return true;
    }
    size_t from = i;
    while (at(i) && !IsBlank(at(i)) && at(i) != '/' && at(i) != '>') {
      if (at(i) == '"' || at(i) == '\'') return false;
      ++i;
    }
    if (value) *value = t_.substr(from, i - from);
    return true;
  }

  // "<?xml" with version, encoding and standalone values; the first one outside any element
  // settles whether TinyXML reads the rest as UTF-8 when it was not told.
  bool Declaration(size_t& i) {
    i += 5;
    std::string encoding;
    for (;;) {
      if (at(i) == '>') {
        ++i;
        break;
      }
      SkipBlanks(i);
      if (at(i) == 0) return false;
      if (StartsWith(t_, i, "version", true) || StartsWith(t_, i, "standalone", true)) {
        if (!Attribute(i, nullptr)) return false;
      } else if (StartsWith(t_, i, "encoding", true)) {
        if (!Attribute(i, &encoding)) return false;
      } else {
        while (at(i) && at(i) != '>' && !IsBlank(at(i))) ++i;
      }
    }
    if (undecided_ && depth_ == 0) {
      undecided_ = false;
      utf8_ = encoding.empty() || StartsWith(encoding, 0, "utf-8", true) || StartsWith(encoding, 0, "utf8", true);
    }
    return true;
  }

  const std::string& t_;
  const size_t n_;
  const int maxDepth_, maxAttributes_;
  bool utf8_ = false;
  bool undecided_ = false;
  int depth_ = 0;
};

}  // namespace

bool XmlShapeWithinLimits(const std::string& text, TiXmlEncoding encoding, int maxDepth, int maxAttributes) {
  return ShapeWalk(text, encoding, maxDepth, maxAttributes).WithinLimits();
}

void ParseXmlText(TiXmlDocument& doc, const std::string& whole, TiXmlEncoding encoding) {
  // The document ends at a zero byte: TinyXML would otherwise step over one inside a multi-byte
  // character and read on.
  const std::string text = whole.substr(0, whole.find('\0'));
  if (!XmlShapeWithinLimits(text, encoding)) {
    doc.Clear();
    doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
    return;
  }
  std::string padded = text;
  padded.append(8, '\0');
  doc.Parse(padded.c_str(), nullptr, encoding);
}

}  // namespace lumora
