#include "tessel/clip_args.h"

#include "base/ansi.h"
#include "packages/sha1.h"

namespace lumora::tessel {

namespace {
bool Blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::optional<ClipCommand> ParseClipCommandLine(const std::string& line) {
  size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    size_t close = line.find('"', 1);
    at = close == std::string::npos ? line.size() : close + 1;  // a quoted own path ends at its quote
  } else {
    while (at < line.size() && !Blank(line[at])) ++at;
  }
  while (at < line.size() && Blank(line[at])) ++at;
  size_t end = line.find(' ', at);
  ClipCommand cmd;
  cmd.address = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
  if (end != std::string::npos) cmd.suffix = line.substr(end + 1);
  if (cmd.address.empty()) return std::nullopt;
  return cmd;
}

std::string ClipIdentifier(const ClipCommand& command) {
  std::string bytes = ToAnsi(command.address);
  if (!command.suffix.empty()) bytes += "#" + ToAnsi(command.suffix);
  std::optional<Sha1Digest> digest = Sha1(bytes);
  return digest ? Sha1Words(*digest) : std::string();
}

}  // namespace lumora::tessel
