#pragma once
// The command line that starts a mini browser widget, written the same way by every starter (the
// shortcut launcher and a widget opening another one) so that the widget reads back exactly the
// fields it was sent: own path, address, width, height, framed ("1" or "0"), optional mask.
#include <optional>
#include <string>

namespace lumora::protocol {

struct WidgetStart {
  std::string address;  // address, or a Windows path of a page (sent as a file: address)
  int width = 0, height = 0;
  bool framed = true;
  std::optional<std::string> mask;  // no value: five fields; a value (even empty): six
};

// A Windows path as a file: address: "C:\a b\p.html" → "file:///C:/a%20b/p.html",
// "\\server\share\p.html" → "file://server/share/p.html". Blanks, '%', '#' and '"' are escaped.
std::string FileAddress(const std::string& windowsPath);

// The address as one field: a Windows path becomes a file: address; in any other address blanks
// are sent as %20 and quotes as %22.
std::string WidgetAddressField(const std::string& address);

// "<own path> <address> <width> <height> <framed>[ <mask>]". The own path is quoted when it holds a
// blank (a short path still does where the volume has no short names); a downloaded mask
// (http:// or https://) has its blanks sent as %20, a mask path with a blank is quoted.
std::string WidgetCommandLine(const std::string& ownPath, const WidgetStart& start);

}  // namespace lumora::protocol
