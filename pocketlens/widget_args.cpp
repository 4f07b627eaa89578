#include "pocketlens/widget_args.h"

#include "base/numbers.h"
#include "base/protocol.h"
#include "base/widget_command.h"
#include "base/text.h"

namespace lumora::pocketlens {

namespace {
bool StartsNoCase(const std::string& s, const char* prefix) {
  return AsciiLower(s.substr(0, std::char_traits<char>::length(prefix))) == prefix;
}

// "scheme://" with a scheme of letters, digits, '+', '-', '.'.
size_t SchemeEnd(const std::string& s) {
  size_t colon = s.find("://");
  if (colon == std::string::npos || colon == 0) return std::string::npos;
  for (size_t i = 0; i < colon; ++i) {
    char c = s[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (i > 0 && ((c >= '0' && c <= '9') || c == '+' ||
                                                                          c == '-' || c == '.'));
    if (!ok) return std::string::npos;
  }
  return colon + 3;
}

}  // namespace

std::optional<WidgetCommand> ParseWidgetCommandLine(const std::string& line) {
  std::vector<std::string> fields;
  std::string rest = line;
  int cuts = 0;
  if (!rest.empty() && rest[0] == '"') {  // a quoted own path
    size_t close = rest.find('"', 1);
    if (close == std::string::npos) return std::nullopt;
    fields.push_back(rest.substr(1, close - 1));
    rest = rest.substr(close + 1);
    if (rest.empty() || rest[0] != ' ') return std::nullopt;
    rest = rest.substr(1);
    ++cuts;
  }
  for (; cuts < 5; ++cuts) {
    if (cuts == 1 && !rest.empty() && rest[0] == '"') {  // a quoted address (older starters)
      size_t close = rest.find('"', 1);
      if (close == std::string::npos) return std::nullopt;
      fields.push_back(rest.substr(1, close - 1));
      rest = rest.substr(close + 1);
      if (rest.empty() || rest[0] != ' ') return std::nullopt;
      rest = rest.substr(1);
      continue;
    }
    size_t blank = rest.find(' ');
    if (blank == std::string::npos || blank == 0) break;
    fields.push_back(rest.substr(0, blank));
    rest = rest.substr(blank + 1);
  }
  // A mask path with a blank arrives quoted as the sixth field.
  if (fields.size() == 5 && rest.size() >= 2 && rest.front() == '"' && rest.back() == '"' &&
      rest.find('"', 1) == rest.size() - 1)
    rest = rest.substr(1, rest.size() - 2);
  else if (rest.find(' ', 1) != std::string::npos)
    return std::nullopt;  // more than six fields
  fields.push_back(rest);
  if (fields.size() < 5) return std::nullopt;
  WidgetCommand cmd;
  cmd.address = fields[1];
  cmd.width = AtoiLike(fields[2]);
  cmd.height = AtoiLike(fields[3]);
  cmd.framed = fields[4] == "1";
  if (fields.size() > 5) cmd.mask = fields[5];
  if (cmd.address.empty()) return std::nullopt;
  if (cmd.width < 1 || cmd.height < 1 || cmd.width > kMaxPageSide || cmd.height > kMaxPageSide) return std::nullopt;
  return cmd;
}

OpenRequest OpenArguments(const std::vector<ScriptArg>& args, const std::string& homePage) {
  OpenRequest r;
  r.address = homePage;
  if (args.empty() || args.size() > 5) return r;
  if (args[0].text) r.address = *args[0].text;
  if (args.size() > 1 && args[1].number) r.width = *args[1].number;
  if (args.size() > 2 && args[2].number) r.height = *args[2].number;
  if (args.size() > 3 && args[3].number) r.framed = static_cast<int16_t>(*args[3].number) != 0;
  if (args.size() > 4 && args[4].text) r.mask = *args[4].text;
  return r;
}

OpenRequest OpenFullArguments(const std::vector<ScriptArg>& args, const std::string& homePage) {
  OpenRequest r;
  r.address = homePage;
  if (args.empty() || args.size() > 2) return r;
  if (args[0].text) r.address = *args[0].text;
  if (args.size() > 1 && args[1].number) r.framed = static_cast<int16_t>(*args[1].number) != 0;
  return r;
}

std::string ResolvePageAddress(const std::string& current, const std::string& address) {
  if (SchemeEnd(address) != std::string::npos) return address;
  const size_t hostStart = SchemeEnd(current);
  if (hostStart == std::string::npos) {
    // No site to resolve against (about:blank, a written page): the old joining rules.
    if (!address.empty() && address[0] == '/') return current + address;
    size_t slash = current.rfind('/');
    return (slash != std::string::npos && slash > 7 ? current.substr(0, slash + 1) : current) + address;
  }
  size_t pathStart = current.find_first_of("/?#", hostStart);
  const std::string origin = current.substr(0, pathStart);
  if (!address.empty() && address[0] == '/') return origin + address;
  if (pathStart == std::string::npos || current[pathStart] != '/') return origin + "/" + address;
  size_t pathEnd = current.find_first_of("?#", pathStart);
  size_t lastSlash = current.rfind('/', pathEnd == std::string::npos ? std::string::npos : pathEnd - 1);
  return current.substr(0, lastSlash + 1) + address;
}

std::string OpenCommandLine(const std::string& shortPath, const OpenRequest& r) {
  return protocol::WidgetCommandLine(shortPath, {r.address, r.width, r.height, r.framed, r.mask});
}

std::string OpenFullCommandLine(const std::string& shortPath, const OpenRequest& r) {
  return protocol::WidgetCommandLine(shortPath, {r.address, r.width, r.height, r.framed, std::nullopt});
}

std::string MaskDownloadName(uint32_t tickCount, uint32_t processId) {
  return Format("%08X-%u.gif", tickCount, processId);
}

bool IsDownloadedMask(const std::string& mask) {
  return StartsNoCase(mask, "http://") || StartsNoCase(mask, "https://");
}

}  // namespace lumora::pocketlens
