#pragma once
// What the mini browser widget reads from its command line and what it sends to start another
// widget: the fields, the script arguments of IM_LumoraOpen / IM_LumoraOpenFull, the address
// resolution against the calling page and the command lines of the children.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/browser_policy.h"

namespace lumora::pocketlens {

inline constexpr int kMaxPageSide = 8192;

struct WidgetCommand {
  std::string address;
  int width = 0, height = 0;
  bool framed = false;
  std::string mask;  // path, relative path or http(s) address; empty for none
};
// Blank-separated fields: own path, address, width, height, framed ("1"), optional mask. The own
// path, the address and the mask may be quoted (a path with a blank; starters of ours send an
// address's blanks as %20). Nothing when the widget must end without a window: fewer than five or
// more than six fields, an empty address, a side below 1 or above 8192.
std::optional<WidgetCommand> ParseWidgetCommandLine(const std::string& line);

using browser::ScriptArg;

struct OpenRequest {
  std::string address;
  int width = 600, height = 800;
  bool framed = true;
  std::string mask;
};
// IM_LumoraOpen (address, width, height, framed, mask), arguments in script order. No argument
// or more than five: every value takes its default. What can't be read takes its default.
OpenRequest OpenArguments(const std::vector<ScriptArg>& args, const std::string& homePage);
// IM_LumoraOpenFull (address, framed); no argument or more than two: the defaults.
OpenRequest OpenFullArguments(const std::vector<ScriptArg>& args, const std::string& homePage);

// The address to open, seen from the page at current: an address with a scheme stays as it is,
// "/path" goes to the current page's site, anything else is relative to the current page's folder.
std::string ResolvePageAddress(const std::string& current, const std::string& address);

// The child's command line (base/widget_command.h): six fields with the mask (open), five
// without it (full screen).
std::string OpenCommandLine(const std::string& shortPath, const OpenRequest& request);
std::string OpenFullCommandLine(const std::string& shortPath, const OpenRequest& request);

// The temporary file a downloaded mask goes to: tick count and process id make it unique.
std::string MaskDownloadName(uint32_t tickCount, uint32_t processId);
// Whether a mask is downloaded (http:// or https://, any case).
bool IsDownloadedMask(const std::string& mask);

}  // namespace lumora::pocketlens
