#include "duskwall/startup.h"

#include "base/text.h"

namespace lumora::host {

std::string ShortcutArgument(const std::string& commandLine) {
  size_t rest;
  if (!commandLine.empty() && commandLine[0] == '"') {
    size_t close = commandLine.find('"', 1);
    if (close == std::string::npos) return std::string();
    rest = close + 1;
  } else {
    std::string lower = AsciiLower(commandLine);
    size_t exe = lower.find(".exe ");
    size_t blank = commandLine.find(' ');
    if (exe != std::string::npos) rest = exe + 4;
    else if (blank != std::string::npos) rest = blank;
    else return std::string();
  }
  return Trim(commandLine.substr(rest));
}

}  // namespace lumora::host
