// The mini browser's command line and the page-relative address resolution over arbitrary text;
// what the parser accepts always has a usable size and survives being written again by the
// starters' formatter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/widget_command.h"
#include "pocketlens/widget_args.h"
#include "ui/browser_policy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto cmd = lumora::pocketlens::ParseWidgetCommandLine(text)) {
    if (cmd->width < 1 || cmd->width > 8192 || cmd->height < 1 || cmd->height > 8192 || cmd->address.empty())
      std::abort();
    // What a starter writes for what was read is read back with the same sizes and frame.
    const std::string again = lumora::protocol::WidgetCommandLine(
        "C:\\Program Files\\P.exe", {cmd->address, cmd->width, cmd->height, cmd->framed, std::nullopt});
    auto back = lumora::pocketlens::ParseWidgetCommandLine(again);
    if (!back || back->width != cmd->width || back->height != cmd->height || back->framed != cmd->framed) std::abort();
  }
  size_t half = text.size() / 2;
  lumora::pocketlens::ResolvePageAddress(text.substr(0, half), text.substr(half));
  lumora::browser::DecodeHtmlResource(text);
  return 0;
}
