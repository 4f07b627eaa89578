#pragma once
// SimpleBrowser: a child window that hosts the browser control on our own control site, drives it
// (navigate, write, read the address) and turns its events into WM_NOTIFY notifications for the
// parent. Keys reach the page only through PreTranslateMessage, called from our message loop.
#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/browser_policy.h"
#include "ui/win/browser_host.h"

namespace lumora::win {

// Sent with WM_NOTIFY; lives in the sender for the duration of the send. Texts are UTF-8.
struct BrowserNotification {
  NMHDR hdr;
  std::string address;
  std::string frame;
  const uint8_t* postData = nullptr;
  uint32_t postDataSize = 0;
  std::string headers;
  int32_t progress = 0;
  int32_t progressMax = 0;
  std::string text;
};

class SimpleBrowser {
 public:
  static constexpr int kControlId = 0xE900;
  static constexpr DWORD kFirstDocumentWaitMs = 10000;

  SimpleBrowser() = default;
  ~SimpleBrowser();
  SimpleBrowser(const SimpleBrowser&) = delete;
  SimpleBrowser& operator=(const SimpleBrowser&) = delete;

  bool Create(DWORD style, const RECT& rect, HWND parent, int id);
  bool CreateFromPlaceholder(HWND dialog, int id);
  void Navigate(const std::string& address);
  void NavigateWithPost(const std::string& address, const std::string& post, const std::string& headers);
  void LoadPageResource(UINT id);
  void Write(const std::string& html);
  void Clear();
  std::string GetLocationURL() const;
  IHTMLDocument2* GetDocument() const;  // a new reference, or null
  // For messages to the control or its children: the input options, then the control's
  // accelerators (true: swallowed).
  bool PreTranslateMessage(MSG& msg);
  // Whether the page's focused element takes text (input, textarea, content-editable).
  bool FocusIsEditable() const;
  // The control's ready state (READYSTATE_COMPLETE is 4); 0 without a control.
  long ReadyState() const;
  // Runs JScript in the document's window (execScript through parentWindow); false when there is
  // no document or window, or the script failed to run.
  bool ExecScript(const std::string& script);
  // Inserts markup at the end of the document's body (insertAdjacentHTML "beforeEnd"); false
  // without a body.
  bool InsertAtBodyEnd(const std::string& html);
  // The page drawn at percent of its size (the control's optical zoom, as its own zoom keys do),
  // layout and script coordinates unchanged in the page's pixels; false where the control or
  // its document does not take it.
  bool SetPageZoom(int percent);

  HWND GetSafeHwnd() const { return m_hWnd; }
  bool HasBrowser() const { return m_browser != nullptr; }
  HWND ControlWindow() const;

  browser::EventOptions options;
  bool m_dragOption = false;       // Pocketlens: a left press on the page moves the window
  bool m_blockWheelOption = false; // Tessel: the page doesn't scroll
  bool m_scriptInjected = false;   // Tessel: the clip script is in the current document
  // Sees each message the wait for the first document pumps, before it is dispatched; true
  // swallows it (the screensaver ends on input that arrives during that wait too).
  std::function<bool(MSG&)> m_waitFilter;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void OnEvent(DISPID id, DISPPARAMS* params);
  bool IsTopLevel(DISPPARAMS* params, UINT index) const;
  void NavigateVariant(const std::string& address, VARIANT* post, const std::string& headers);
  bool WaitForDocument();
  void Release();

  HWND m_hWnd = nullptr;
  COleSiteOwner m_site;
  IWebBrowser2* m_browser = nullptr;
  IDispatch* m_dispatch = nullptr;
  bool m_documentWithheld = false;  // the wait for a document gave up
};

// Reads the program's RT_HTML resource as UTF-8 text; empty when missing.
std::string LoadHtmlResource(UINT id);

}  // namespace lumora::win
