#include "nightveil/saver_page.h"

#include "base/protocol.h"

namespace lumora::nightveil {

std::u16string PageFromValue(bool isString, const std::u16string& data) {
  if (!isString) return {};
  std::u16string page = data.substr(0, data.find(u'\0'));
  if (page.size() > protocol::kScreensaverPageMaxChars) return {};
  return page;
}

bool NamesLocalFile(const std::u16string& page) {
  if (page.size() >= 2 && page[0] == u'\\' && page[1] == u'\\') return true;
  if (page.size() < 2 || page[1] != u':') return false;
  const char16_t c = page[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace lumora::nightveil
