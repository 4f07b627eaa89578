#pragma once
// The shortcut launcher's decisions: which identifier its command line names and what a shortcut
// file asks for (mini browser windows, or the host for a menu shortcut). The Win32 side only reads
// the file, writes pages, starts programs and shows the one message.
#include <optional>
#include <string>
#include <vector>

namespace lumora::launcher {

inline constexpr char kCaption[] = "Shortcut";
inline constexpr char kBadArgument[] = "参数不正确";
inline constexpr char kBadConfig[] = "配置不正确";
inline constexpr char kBadType[] = "类型不正确";

// The identifier: the last blank-separated token of the command line (trailing blanks dropped),
// never a piece of the program path (a quoted path ends at its quote; an unquoted path is the
// first token). Empty when there is none. It must still pass IsDecimalInt32.
std::string IdentifierFromCommandLine(const std::string& commandLine);

// One mini browser window to start.
struct Widget {
  std::string source;    // address or path as written; empty for an inline page
  int width = 0, height = 0;
  std::string page;      // the inline page (bytes as in the file, LF written as CR LF)
  std::string pageFile;  // "Menu\lumoraTemp.html", "Menu\lumoraTemp2.html", ... for inline pages
};

struct Plan {
  const char* error = nullptr;  // one of the three messages, or null
  bool menu = false;            // hand the shortcut to the host
  std::vector<Widget> widgets;
};

// What the shortcut file's text asks for; fileText is empty when the file is missing. The text is
// in the ANSI code page and its bytes are kept as they are.
Plan PlanShortcut(const std::optional<std::string>& fileText);

// The name of the n-th inline page (n from 1).
std::string PageFileName(int n);
// "<widget exe> <source> <width> <height> 1": the mini browser's command line, written by the
// formatter the widgets use too (base/widget_command.h): a source with blanks stays one field, an
// inline page's path goes as a file: address.
std::string WidgetCommandLine(const std::string& shortExe, const std::string& source, int width, int height);
// "\"<folder><exe>\" <id>": the host's command line.
std::string HostCommandLine(const std::string& folder, const std::string& exeName, const std::string& id);

}  // namespace lumora::launcher
