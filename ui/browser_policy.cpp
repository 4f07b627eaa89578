#include "ui/browser_policy.h"

#include "base/ansi.h"
#include "base/text.h"

namespace lumora::browser {

namespace {
constexpr unsigned kWmKeyDown = 0x0100;
constexpr uintptr_t kBackspace = 0x08, kEnter = 0x0D, kEscape = 0x1B;

bool IsKeyboardMessage(unsigned m) { return m >= kWmKeyDown && m <= 0x0109; }

bool IsHttpAddress(const std::string& address) {
  std::string lower = AsciiLower(address.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}
}  // namespace

EventDecision MapBrowserEvent(int dispid, bool topLevel, const std::string& address, const EventOptions& options) {
  EventDecision d;
  switch (dispid) {
    case kEventBeforeNavigate2:
      d.sunk = true;
      if (topLevel) d.notify = NotifyBeforeNavigate;
      d.cancelFromReply = topLevel;
      break;
    case kEventDocumentComplete:
      d.sunk = true;
      if (!topLevel) break;
      if (options.tracksInjection) d.clearInjected = true;
      if (!options.httpDocumentsOnly || IsHttpAddress(address)) d.notify = NotifyDocumentComplete;
      break;
    case kEventNavigateComplete2:
      d.sunk = true;
      if (topLevel) d.notify = NotifyNavigateComplete;
      break;
    case kEventDownloadBegin: d.sunk = true; d.notify = NotifyDownloadBegin; break;
    case kEventProgressChange: d.sunk = true; d.notify = NotifyProgressChange; break;
    case kEventDownloadComplete: d.sunk = true; d.notify = NotifyDownloadComplete; break;
    case kEventStatusTextChange: d.sunk = true; d.notify = NotifyStatusTextChange; break;
    case kEventTitleChange: d.sunk = true; d.notify = NotifyTitleChange; break;
    case kEventWindowClosing:
      if (options.sinkWindowClosing) {
        d.sunk = true;
        d.notify = NotifyWindowClosing;
        d.cancelClose = true;
      }
      break;
    case kEventNewWindow2:
      d.sunk = options.sinkNewWindow2;  // answered, nothing done: new windows behave as unhandled
      break;
    case kEventNewWindow3:  // follows NewWindow2 and carries the address
      if (options.newWindowsToParent) {
        d.sunk = true;
        d.notify = NotifyNewWindow;
        d.cancelFromReply = true;
      }
      break;
  }
  return d;
}

bool SwallowBrowserKey(const KeyState& key) {
  if (!IsKeyboardMessage(key.message)) return false;
  if (key.message == kWmKeyDown && key.f5Down) return true;                                 // refresh
  if (key.message == kWmKeyDown && key.ctrlDown && (key.oDown || key.pDown || key.nDown)) return true;  // open, print, new
  if (key.wParam == kBackspace) return !key.editableFocus;  // history back; text fields keep their Backspace
  return false;
}

WidgetKey WidgetDialogKey(unsigned message, uintptr_t wParam, bool pageEditableFocus) {
  if (message != kWmKeyDown) return WidgetKey::Dialog;
  if (wParam == kEscape) return WidgetKey::Close;
  if (wParam == kEnter) return pageEditableFocus ? WidgetKey::ToPage : WidgetKey::Swallow;
  return WidgetKey::Dialog;
}

int FindScriptMethod(const std::vector<ScriptMethod>& table, const std::string& ansiName) {
  for (const ScriptMethod& m : table)
    if (ansiName == m.name) return m.id;
  return kUnknownName;
}

std::vector<int> ScriptIdsOfNames(const std::vector<ScriptMethod>& table, const std::vector<std::string>& names,
                                  bool* allKnown) {
  std::vector<int> ids;
  bool all = true;
  for (const std::string& n : names) {
    ids.push_back(FindScriptMethod(table, n));
    if (ids.back() == kUnknownName) all = false;
  }
  if (allKnown) *allKnown = all;
  return ids;
}

const std::vector<ScriptMethod>& PocketlensMethods() {
  static const std::vector<ScriptMethod> table = {
      {"IM_IsLumoraBrowser", 1}, {"IM_LumoraClose", 2}, {"IM_LumoraOpen", 3},
      {"IM_LumoraOpenFull", 4},  {"IM_LumoraTest", 5},
  };
  return table;
}

const std::vector<ScriptMethod>& LumoraMethods() {
  static const std::vector<ScriptMethod> table = {
      {"IM_IsLumoraBrowser", 1}, {"IM_LumoraClose", 2}, {"IM_LumoraTest", 3}, {"IM_LumoraUpdate", 4}};
  return table;
}

const std::vector<ScriptMethod>& TesselMethods() {
  static const std::vector<ScriptMethod> table = {
      {"LumoraWebWidget", 6}, {"LumoraWebWidget_ClipApply", 7}, {"LumoraWebWidget_ClipCancel", 8}};
  return table;
}

InvokeKind ClassifyInvoke(bool known, unsigned flags) {
  if (!known) return InvokeKind::Nothing;
  if (flags & kDispatchMethod) return InvokeKind::MethodCall;
  if (flags & kDispatchPropertyGet) return InvokeKind::PropertyRead;
  return InvokeKind::Nothing;
}

std::string DecodeHtmlResource(const std::string& bytes) {
  auto unit = [&](size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  };
  auto utf16 = [&](size_t first, size_t count) {
    std::u16string text;
    text.reserve(count);
    for (size_t i = first; i < first + count; ++i) text += unit(i);
    return Utf16ToUtf8(text);
  };
  const size_t units = bytes.size() / 2;
  if (bytes.size() > 1 && unit(0) == 0xFEFF) return utf16(1, units - 1);
  if (bytes.size() > 9 && unit(0) == u'<') {
    static const char16_t kHtml[] = u"HTML";
    bool html = true;
    for (size_t i = 0; i < 4; ++i) {
      char16_t c = unit(i + 1);
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
      if (c != kHtml[i]) html = false;
    }
    if (html) return utf16(0, units);
  }
  return FromAnsi(bytes);
}

}  // namespace lumora::browser
