#pragma once
// What the web clip widget reads from its command line, and the identifier that names its clip
// file.
#include <optional>
#include <string>

namespace lumora::tessel {

struct ClipCommand {
  std::string address;
  std::string suffix;  // empty for none
};
// The own path is skipped as a program's first argument is (up to its closing quote, or up to the first blank or
// tab); the address runs from the next non-blank to the next blank; the suffix is everything after
// that blank, blanks included. Nothing when there is no address (the widget ends without a window).
std::optional<ClipCommand> ParseClipCommandLine(const std::string& line);

// The SHA-1 of the address's ANSI bytes, followed by "#" and the suffix when there is one, as 40
// upper-case hexadecimal digits. Empty when the digest cannot be made.
std::string ClipIdentifier(const ClipCommand& command);

}  // namespace lumora::tessel
