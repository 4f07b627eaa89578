#include "packages/template_offers.h"

#include <tinyxml.h>

#include <algorithm>

#include "base/ansi.h"
#include "packages/byte_size.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/xml_text.h"

namespace lumora {

std::vector<TemplateOffer> ParseVersionList(const std::string& xml) {
  std::vector<TemplateOffer> offers;
  TiXmlDocument doc;
  ParseXmlText(doc, xml, TIXML_ENCODING_UTF8);
  if (doc.Error()) return offers;
  for (const TiXmlElement* root = doc.FirstChildElement("templates"); root;
       root = root->NextSiblingElement("templates")) {
    for (const TiXmlElement* t = root->FirstChildElement("template"); t; t = t->NextSiblingElement("template")) {
      TemplateOffer offer;
      for (const TiXmlElement* c = t->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* text = c->GetText();
        std::string value = text ? text : "";
        const std::string& name = c->ValueStr();
        if (name == "id") offer.id = AtoiLike(value);
        else if (name == "version") offer.version = AtoiLike(value);
        else if (name == "name") offer.name = value;
        else if (name == "url") offer.url = value;
        else if (name == "size") offer.size = AtoiLike(value);
      }
      if (offer.id > 0 && offer.version > 0 && offer.url.compare(0, 7, "http://") == 0) offers.push_back(offer);
    }
  }
  std::stable_sort(offers.begin(), offers.end(), [](const TemplateOffer& a, const TemplateOffer& b) { return a.id > b.id; });
  return offers;
}

std::string DecodeVersionList(const std::string& bytes) {
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  if (text.compare(0, 5, "<?xml") != 0) return text;
  std::string declaration = AsciiLower(text.substr(0, text.find("?>")));
  size_t at = declaration.find("encoding");
  if (at == std::string::npos) return text;
  size_t quote = declaration.find_first_of("\"'", at);
  if (quote == std::string::npos) return text;
  size_t end = declaration.find(declaration[quote], quote + 1);
  std::string encoding = Trim(declaration.substr(quote + 1, end == std::string::npos ? std::string::npos : end - quote - 1));
  if (encoding == "gbk" || encoding == "gb2312" || encoding == "gb18030") return FromGbk(text);
  return text;
}

void AppendNewTemplates(const std::vector<TemplateOffer>& offers, const std::vector<InstalledTemplate>& installed,
                        std::vector<TemplateOffer>& newList) {
  size_t o = 0, i = 0;
  while (o < offers.size()) {
    if (i >= installed.size()) {
      newList.insert(newList.end(), offers.begin() + static_cast<std::ptrdiff_t>(o), offers.end());
      return;
    }
    const TemplateOffer& offer = offers[o];
    if (offer.id == installed[i].id) {
      if (offer.version > installed[i].version) newList.push_back(offer);
      ++o;
      ++i;
    } else if (installed[i].id < offer.id) {
      newList.push_back(offer);
      ++o;
    } else {
      ++i;
    }
  }
}

std::string ChooserRequestBody(const std::vector<InstalledTemplate>& installed) {
  std::string body = "<templates>";
  for (const InstalledTemplate& t : installed)
    body += Format("<template><id>%d</id><version>%d</version></template>", t.id, t.version);
  return body + "</templates>";
}

std::vector<int32_t> SplitChosenIds(const std::string& text) {
  std::vector<int32_t> ids;
  std::string rest = text;
  auto keep = [&ids](const std::string& item) {
    int32_t id = AtoiLike(item);
    if (id > 0) ids.push_back(id);
  };
  for (size_t comma = rest.find(','); comma != std::string::npos && comma > 0; comma = rest.find(',')) {
    keep(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
  }
  keep(rest);
  return ids;
}

std::vector<TemplateOffer> SelectChosenTemplates(const std::vector<TemplateOffer>& newList,
                                                 const std::vector<int32_t>& ids) {
  std::vector<TemplateOffer> chosen;
  for (const TemplateOffer& offer : newList) {
    if (std::find(ids.begin(), ids.end(), offer.id) != ids.end()) chosen.push_back(offer);
  }
  return chosen;
}

uint32_t TotalAnnouncedBytes(const std::vector<TemplateOffer>& list) {
  uint32_t total = 0;
  for (const TemplateOffer& t : list) total += static_cast<uint32_t>(t.size);
  return total;
}

// value × 100 / whole, truncated and held within the bars' range 0 to 100: a package larger than
// announced, or a server that sends more than the length it gave, would otherwise run past the end.
static int Percent(long double value, long double whole) {
  long double p = value * 100.0L / whole;
  if (p >= 100.0L) return 100;
  if (p <= 0.0L) return 0;
  return static_cast<int>(p);
}

ProgressBars ComputeProgressBars(uint32_t progress, uint32_t maximum, uint32_t doneBytes, uint32_t totalBytes,
                                 int doneEntries, int totalEntries) {
  ProgressBars bars;
  if (maximum == 0) return bars;
  bars.fileBar = Percent(progress, maximum);
  if (totalBytes != 0) {
    bars.overallBar = Percent(static_cast<long double>(progress) + doneBytes, totalBytes);
  } else {
    bars.overallBar = totalEntries > 0 ? Percent(doneEntries, totalEntries) : 0;
  }
  return bars;
}

std::string DownloadStatusText(const char* knownFormat, const char* startFormat, const std::string& name,
                               uint32_t progress, uint32_t maximum) {
  if (maximum == 0) return Format(startFormat, name.c_str());
  return Format(knownFormat, name.c_str(), FormatByteSize(maximum).c_str(), FormatByteSize(progress).c_str());
}

}  // namespace lumora
