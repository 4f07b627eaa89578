#pragma once
// The decisions of the browser hosting core, kept apart from the control so that they are tested
// natively: which control events become which notifications for the parent, which keys the page
// never sees, how the script object answers names and calls, how the loading page stored in the
// program is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora::browser {

// Notification codes SimpleBrowser sends its parent with WM_NOTIFY.
enum NotifyCode : int {
  NotifyBeforeNavigate = 0,
  NotifyDocumentComplete = 1,
  NotifyDownloadBegin = 2,
  NotifyProgressChange = 3,
  NotifyDownloadComplete = 4,
  NotifyNavigateComplete = 5,
  NotifyStatusTextChange = 6,
  NotifyTitleChange = 7,
  NotifyWindowClosing = 8,
  NotifyNewWindow = 9,  // a page asks for a new window; a non-zero reply cancels it
};

// Dispatch ids of the control's events (DWebBrowserEvents2).
inline constexpr int kEventStatusTextChange = 102;
inline constexpr int kEventDownloadComplete = 104;
inline constexpr int kEventDownloadBegin = 106;
inline constexpr int kEventProgressChange = 108;
inline constexpr int kEventTitleChange = 113;
inline constexpr int kEventBeforeNavigate2 = 250;
inline constexpr int kEventNewWindow2 = 251;
inline constexpr int kEventNavigateComplete2 = 252;
inline constexpr int kEventDocumentComplete = 259;
inline constexpr int kEventWindowClosing = 263;
inline constexpr int kEventNewWindow3 = 273;

// How a program uses the events. The defaults are the mini browser's.
struct EventOptions {
  bool sinkWindowClosing = true;     // the main program leaves window.close to the control
  bool sinkNewWindow2 = false;       // the clip widget answers it (and does nothing with it)
  bool httpDocumentsOnly = false;    // the clip widget: DocumentComplete only for http(s) pages
  bool tracksInjection = false;      // the clip widget: a top-level DocumentComplete clears the flag
  bool newWindowsToParent = false;   // the clip widget: NewWindow3 (with its address) to the parent
};

struct EventDecision {
  bool sunk = false;            // the sink answers this event at all
  int notify = -1;              // the notification to send, -1 for none
  bool cancelClose = false;     // WindowClosing: Cancel is set before the parent hears of it
  bool clearInjected = false;   // the script-injected flag is cleared
  bool cancelFromReply = false; // Cancel is set from the parent's reply (navigations, new windows)
};

// topLevel: the event's first argument is the control's own dispatch (the events that carry one).
EventDecision MapBrowserEvent(int dispid, bool topLevel, const std::string& address, const EventOptions& options);

// One keyboard message bound for the page, with the key state the filter reads.
struct KeyState {
  unsigned message = 0;     // WM_KEYDOWN, WM_KEYUP, WM_CHAR, ...
  uintptr_t wParam = 0;
  bool f5Down = false;
  bool ctrlDown = false;
  bool oDown = false, pDown = false, nDown = false;
  bool editableFocus = false;  // the page's focused element takes text (input, textarea, editable)
};
// True: swallowed (the page never sees it); false: passed on to the browser.
bool SwallowBrowserKey(const KeyState& key);

// The widget dialog's own keys, before dialog processing: Esc closes wherever the focus is, Enter
// never closes (it reaches the page only where the page takes text).
enum class WidgetKey { Dialog, ToPage, Swallow, Close };
WidgetKey WidgetDialogKey(unsigned message, uintptr_t wParam, bool pageEditableFocus);

// A script object's method table: case-sensitive names (ANSI bytes) to dispatch ids.
struct ScriptMethod {
  const char* name;
  int id;
};
inline constexpr int kUnknownName = -1;  // DISPID_UNKNOWN
int FindScriptMethod(const std::vector<ScriptMethod>& table, const std::string& ansiName);
// GetIDsOfNames: every name's id (unknown ones -1); allKnown tells the overall result.
std::vector<int> ScriptIdsOfNames(const std::vector<ScriptMethod>& table, const std::vector<std::string>& names,
                                  bool* allKnown);

const std::vector<ScriptMethod>& PocketlensMethods();
const std::vector<ScriptMethod>& TesselMethods();
// The main program's: "IM_IsLumoraBrowser" 1, "IM_LumoraClose" 2, "IM_LumoraTest" 3,
// "IM_LumoraUpdate" 4.
const std::vector<ScriptMethod>& LumoraMethods();

// One script argument, converted to text and to a 32-bit number where it converts.
struct ScriptArg {
  std::optional<std::string> text;
  std::optional<int32_t> number;
};

// What Invoke does with a call: a method call runs the action (also when the engine sets both
// flags), a property read only answers true, anything else does nothing.
enum class InvokeKind { Nothing, PropertyRead, MethodCall };
inline constexpr unsigned kDispatchMethod = 1, kDispatchPropertyGet = 2;
InvokeKind ClassifyInvoke(bool known, unsigned flags);

// RT_HTML bytes as UTF-8 text: UTF-16 with a byte-order mark, UTF-16 that starts with "<html"
// (any case), else ANSI bytes.
std::string DecodeHtmlResource(const std::string& bytes);

}  // namespace lumora::browser
