// The browser hosting core's decisions: events to notifications, the key filter, the script
// object's names and calls, and the loading page stored in the program.
#include <gtest/gtest.h>

#include "ui/browser_policy.h"

namespace lumora::browser {
namespace {

TEST(BrowserEvents, NotificationsByEventTopLevelAndOptions) {
  EventOptions pocketlens;
  EventOptions tessel;
  tessel.sinkNewWindow2 = true;
  tessel.httpDocumentsOnly = true;
  tessel.tracksInjection = true;
  tessel.newWindowsToParent = true;
  EventOptions mainProgram;
  mainProgram.sinkWindowClosing = false;
  struct Case {
    int dispid;
    bool topLevel;
    const char* address;
    const EventOptions* options;
    bool sunk;
    int notify;
  } cases[] = {
      {kEventBeforeNavigate2, true, "http://a/", &pocketlens, true, NotifyBeforeNavigate},
      {kEventBeforeNavigate2, false, "http://a/", &pocketlens, true, -1},
      {kEventDocumentComplete, true, "about:blank", &pocketlens, true, NotifyDocumentComplete},
      {kEventDocumentComplete, false, "http://a/", &pocketlens, true, -1},
      {kEventNavigateComplete2, true, "http://a/", &pocketlens, true, NotifyNavigateComplete},
      {kEventNavigateComplete2, false, "http://a/", &pocketlens, true, -1},
      // Events without a frame argument pass whatever raised them.
      {kEventDownloadBegin, false, "", &pocketlens, true, NotifyDownloadBegin},
      {kEventProgressChange, true, "", &pocketlens, true, NotifyProgressChange},
      {kEventDownloadComplete, true, "", &pocketlens, true, NotifyDownloadComplete},
      {kEventStatusTextChange, true, "", &pocketlens, true, NotifyStatusTextChange},
      {kEventTitleChange, true, "", &pocketlens, true, NotifyTitleChange},
      {kEventWindowClosing, true, "", &pocketlens, true, NotifyWindowClosing},
      {kEventWindowClosing, true, "", &mainProgram, false, -1},
      {kEventNewWindow2, true, "", &pocketlens, false, -1},
      {kEventNewWindow2, true, "", &tessel, true, -1},
      {kEventNewWindow3, true, "http://a/", &tessel, true, NotifyNewWindow},
      {kEventNewWindow3, true, "http://a/", &pocketlens, false, -1},
      {kEventDocumentComplete, true, "HTTPS://a/", &tessel, true, NotifyDocumentComplete},
      {kEventDocumentComplete, true, "about:blank", &tessel, true, -1},
      {kEventDocumentComplete, true, "file:///C:/a.html", &tessel, true, -1},
      {999, true, "", &pocketlens, false, -1},
  };
  for (const Case& c : cases) {
    EventDecision d = MapBrowserEvent(c.dispid, c.topLevel, c.address, *c.options);
    EXPECT_EQ(d.sunk, c.sunk) << c.dispid << " " << c.address;
    EXPECT_EQ(d.notify, c.notify) << c.dispid << " " << c.address;
  }
  EXPECT_TRUE(MapBrowserEvent(kEventWindowClosing, true, "", pocketlens).cancelClose);
  EXPECT_TRUE(MapBrowserEvent(kEventDocumentComplete, true, "about:blank", tessel).clearInjected);
  EXPECT_FALSE(MapBrowserEvent(kEventDocumentComplete, false, "http://a/", tessel).clearInjected);
  EXPECT_FALSE(MapBrowserEvent(kEventDocumentComplete, true, "http://a/", pocketlens).clearInjected);
}

TEST(BrowserKeys, FilterSwallowsRefreshOpenPrintNewAndBack) {
  constexpr unsigned kDown = 0x0100, kUp = 0x0101, kChar = 0x0102, kMouse = 0x0201;
  struct Case {
    const char* what;
    KeyState key;
    bool swallowed;
  } cases[] = {
      {"F5", {kDown, 0x74, true}, true},
      {"F5 released", {kUp, 0x74, false}, false},
      {"Ctrl+O", {kDown, 'O', false, true, true}, true},
      {"Ctrl+P", {kDown, 'P', false, true, false, true}, true},
      {"Ctrl+N", {kDown, 'N', false, true, false, false, true}, true},
      {"Ctrl+A", {kDown, 'A', false, true}, false},
      {"O without Ctrl", {kDown, 'O', false, false, true}, false},
      {"Backspace", {kDown, 8}, true},
      {"Backspace char", {kChar, 8}, true},
      {"Backspace in a text field", {kDown, 8, false, false, false, false, false, true}, false},
      {"Enter", {kDown, 0x0D}, false},
      {"A", {kDown, 'A'}, false},
      {"a mouse message with wParam 8", {kMouse, 8}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SwallowBrowserKey(c.key), c.swallowed) << c.what;
}

TEST(BrowserKeys, WidgetDialogEscClosesEnterNeverDoes) {
  EXPECT_EQ(WidgetDialogKey(0x0100, 0x1B, false), WidgetKey::Close);
  EXPECT_EQ(WidgetDialogKey(0x0100, 0x1B, true), WidgetKey::Close);
  EXPECT_EQ(WidgetDialogKey(0x0100, 0x0D, false), WidgetKey::Swallow);
  EXPECT_EQ(WidgetDialogKey(0x0100, 0x0D, true), WidgetKey::ToPage);
  EXPECT_EQ(WidgetDialogKey(0x0100, 'A', false), WidgetKey::Dialog);
  EXPECT_EQ(WidgetDialogKey(0x0101, 0x1B, false), WidgetKey::Dialog);
}

TEST(ScriptObject, NamesAreCaseSensitiveAndUnknownOnesDoNotHideKnownOnes) {
  const auto& table = PocketlensMethods();
  EXPECT_EQ(FindScriptMethod(table, "IM_LumoraTest"), 5);
  EXPECT_EQ(FindScriptMethod(table, "im_lumoratest"), kUnknownName);
  EXPECT_EQ(FindScriptMethod(table, "LumoraWebWidget"), kUnknownName);
  EXPECT_EQ(FindScriptMethod(TesselMethods(), "LumoraWebWidget_ClipCancel"), 8);
  EXPECT_EQ(FindScriptMethod(LumoraMethods(), "IM_LumoraTest"), 3) << "the main program numbers its own";
  EXPECT_EQ(FindScriptMethod(LumoraMethods(), "IM_LumoraUpdate"), 4);
  EXPECT_EQ(FindScriptMethod(LumoraMethods(), "IM_LumoraOpen"), kUnknownName);
  bool allKnown = true;
  EXPECT_EQ(ScriptIdsOfNames(table, {"IM_LumoraOpen", "Nope", "IM_LumoraClose"}, &allKnown),
            (std::vector<int>{3, kUnknownName, 2}));
  EXPECT_FALSE(allKnown);
  EXPECT_EQ(ScriptIdsOfNames(table, {"IM_IsLumoraBrowser", "IM_LumoraOpenFull"}, &allKnown), (std::vector<int>{1, 4}));
  EXPECT_TRUE(allKnown);
}

TEST(ScriptObject, MethodCallsActPropertyReadsOnlyAnswer) {
  EXPECT_EQ(ClassifyInvoke(true, kDispatchPropertyGet), InvokeKind::PropertyRead);
  EXPECT_EQ(ClassifyInvoke(true, kDispatchMethod), InvokeKind::MethodCall);
  EXPECT_EQ(ClassifyInvoke(true, kDispatchMethod | kDispatchPropertyGet), InvokeKind::MethodCall);
  EXPECT_EQ(ClassifyInvoke(true, 4 /* property put */), InvokeKind::Nothing);
  EXPECT_EQ(ClassifyInvoke(false, kDispatchMethod), InvokeKind::Nothing);
}

std::string Utf16Bytes(const std::u16string& s, bool bom) {
  std::string out;
  if (bom) out += "\xFF\xFE";
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(HtmlResource, Utf16WithBomOrHtmlTagElseAnsi) {
  const std::u16string page = u"<html><title>\u6B63\u5728\u52A0\u8F7D</title></html>";
  const std::string utf8 = "<html><title>正在加载</title></html>";
  EXPECT_EQ(DecodeHtmlResource(Utf16Bytes(page, true)), utf8);
  EXPECT_EQ(DecodeHtmlResource(Utf16Bytes(page, false)), utf8);
  EXPECT_EQ(DecodeHtmlResource(Utf16Bytes(u"<HTML>x</HTML>", false)), "<HTML>x</HTML>");
  // An odd trailing byte after a BOM is dropped, not read past the end.
  EXPECT_EQ(DecodeHtmlResource(Utf16Bytes(u"ab", true) + "c"), "ab");
  EXPECT_EQ(DecodeHtmlResource("\xFF\xFE"), "");
  // UTF-16 that doesn't start with <html is read as ANSI bytes; plain ANSI stays as it is.
  EXPECT_EQ(DecodeHtmlResource("<body>plain</body>"), "<body>plain</body>");
  EXPECT_EQ(DecodeHtmlResource("<"), "<");
  EXPECT_EQ(DecodeHtmlResource(""), "");
}

}  // namespace
}  // namespace lumora::browser
