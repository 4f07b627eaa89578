// The web clip widget's command line over arbitrary text: an accepted line has an address without
// a blank, and its identifier is 40 hexadecimal digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tessel/clip_args.h"
#include "tessel/clip_flow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::tessel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<ClipCommand> cmd = ParseClipCommandLine(text);
  if (!cmd) return 0;
  if (cmd->address.empty() || cmd->address.find(' ') != std::string::npos) std::abort();
  if (ClipIdentifier(*cmd).size() != 40) std::abort();
  DecideNavigation(true, cmd->address);
  DecideNewWindow(true, cmd->suffix);
  return 0;
}
