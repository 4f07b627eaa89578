#include "nightveil/saver_command.h"

#include <limits>

namespace lumora::nightveil {

namespace {

// Leading decimal digits; 0 without any, and 0 when the number does not fit a handle.
std::uintptr_t ReadHandle(std::string_view text, size_t at) {
  constexpr std::uintptr_t kMax = std::numeric_limits<std::uintptr_t>::max();
  std::uintptr_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const unsigned digit = static_cast<unsigned>(text[at] - '0');
    if (value > (kMax - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// Past the switch letter and every blank or colon after it.
size_t AfterLetter(std::string_view text, size_t letter) {
  size_t at = letter + 1;
  while (at < text.size() && (text[at] == ' ' || text[at] == ':')) ++at;
  return at;
}

}  // namespace

SaverCommand ParseSaverCommandLine(std::string_view line) {
  SaverCommand cmd;
  size_t at = 0;
  // The program path: up to the closing quote, or up to the first blank.
  if (!line.empty() && line[0] == '"') {
    at = 1;
    while (at < line.size() && line[at] != '"') ++at;
  } else {
    while (at < line.size() && line[at] != ' ') ++at;
  }
  if (at < line.size()) ++at;
  while (at < line.size() && line[at] == ' ') ++at;

  if (at == line.size()) {
    cmd.mode = SaverMode::Configure;
    return cmd;
  }
  if (line[at] == '-' || line[at] == '/') ++at;
  const char letter = at < line.size() ? line[at] : '\0';
  switch (letter) {
    case 's': case 'S':
      cmd.mode = SaverMode::Run;
      break;
    case 'p': case 'P': case 'l': case 'L':
      cmd.mode = SaverMode::Preview;
      cmd.handle = ReadHandle(line, AfterLetter(line, at));
      break;
    case 'a': case 'A':
      cmd.mode = SaverMode::ChangePassword;
      cmd.handle = ReadHandle(line, AfterLetter(line, at));
      break;
    case 'c': case 'C': {
      cmd.mode = SaverMode::Configure;
      const size_t rest = AfterLetter(line, at);
      if (rest == line.size()) cmd.foregroundOwner = true;
      else cmd.handle = ReadHandle(line, rest);
      break;
    }
    default:
      break;
  }
  return cmd;
}

}  // namespace lumora::nightveil
