#include "shortcut/launcher.h"

#include <tinyxml.h>

#include "base/numbers.h"
#include "base/protocol.h"
#include "base/widget_command.h"
#include "base/text.h"
#include "base/xml_text.h"

namespace lumora::launcher {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// TinyXML condenses whitespace by default, which would join a script's "//" comment with the line
// after it; the page's text is kept as written. The switch is process-wide, so it is set back.
class KeepWhiteSpace {
 public:
  KeepWhiteSpace() : m_was(TiXmlBase::IsWhiteSpaceCondensed()) { TiXmlBase::SetCondenseWhiteSpace(false); }
  ~KeepWhiteSpace() { TiXmlBase::SetCondenseWhiteSpace(m_was); }

 private:
  bool m_was;
};

int IntAttribute(const TiXmlElement& e, const char* name) {
  const char* v = e.Attribute(name);
  return v ? AtoiLike(v) : 0;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string IdentifierFromCommandLine(const std::string& commandLine) {
  size_t start = 0;
  const bool quoted = !commandLine.empty() && commandLine[0] == '"';
  if (quoted) {
    size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) return std::string();
    start = close + 1;
  } else {
    while (start < commandLine.size() && !IsBlank(commandLine[start])) ++start;
  }
  size_t end = commandLine.size();
  while (end > start && IsBlank(commandLine[end - 1])) --end;
  size_t begin = end;
  while (begin > start && !IsBlank(commandLine[begin - 1])) --begin;
  // Right after an unquoted program path the token would be part of the path.
  if (!quoted && begin == start) return std::string();
  return commandLine.substr(begin, end - begin);
}

std::string PageFileName(int n) {
  std::string base = protocol::kLauncherPage;  // "Menu\lumoraTemp.html"
  if (n < 2) return base;
  return base.insert(base.size() - 5, std::to_string(n));
}

Plan PlanShortcut(const std::optional<std::string>& fileText) {
  Plan plan;
  if (!fileText) {
    plan.error = kBadConfig;
    return plan;
  }
  TiXmlDocument doc;
  {
    KeepWhiteSpace keep;
    ParseXmlText(doc, *fileText, TIXML_ENCODING_UNKNOWN);
  }
  const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
  if (!root) {
    plan.error = kBadConfig;
    return plan;
  }
  if (const char* id = root->Attribute("id"); id && AtoiLike(id) < 0) {
    plan.menu = true;
    return plan;
  }
  int inlinePages = 0;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!EqualsNoCase(e->ValueStr(), "code")) continue;
    Widget w;
    w.width = IntAttribute(*e, "width");
    w.height = IntAttribute(*e, "height");
    if (const char* source = e->Attribute("source")) w.source = source;
    if (w.source.empty()) {
      const char* text = e->GetText();
      if (!text || !*text) continue;  // nothing to show
      w.page = WithCrLf(text);
      w.pageFile = PageFileName(++inlinePages);
    }
    plan.widgets.push_back(std::move(w));
  }
  if (plan.widgets.empty()) plan.error = kBadType;
  return plan;
}

std::string WidgetCommandLine(const std::string& shortExe, const std::string& source, int width, int height) {
  return protocol::WidgetCommandLine(shortExe, {source, width, height, true, std::nullopt});
}

std::string HostCommandLine(const std::string& folder, const std::string& exeName, const std::string& id) {
  return "\"" + folder + exeName + "\" " + id;
}

}  // namespace lumora::launcher
