#pragma once
// The full-screen saver: one topmost black popup over every monitor with the page in it, ended by
// input. CSaverWnd deletes itself after its window's last message; CSaverBrowser is the page,
// which tells the window of the input it receives.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "nightveil/close_logic.h"
#include "nightveil/saver_layout.h"
#include "ui/win/simple_browser.h"

namespace lumora::win {

class CSaverBrowser {
 public:
  static constexpr int kControlId = 11111;
  CSaverBrowser();   // hides the cursor while the page exists
  ~CSaverBrowser();  // and shows it again
  CSaverBrowser(const CSaverBrowser&) = delete;
  CSaverBrowser& operator=(const CSaverBrowser&) = delete;

  bool Create(const RECT& rect, HWND owner);
  void Navigate(const std::string& address) { m_view.Navigate(address); }
  // For every message before it is dispatched: input bound for the page is told to the owner,
  // and what ends the saver never reaches the page. True: swallowed.
  bool PreTranslateMessage(MSG& msg);

 private:
  SimpleBrowser m_view;
  HWND m_owner = nullptr;
};

class CSaverWnd {
 public:
  // Creates the window over the virtual screen; null when creation failed (no page, ...), the
  // program then ends through the window's destruction.
  static HWND Create(const std::wstring& title);
  // The running saver's page filter for the message loop (false without a saver or page).
  static bool PreTranslate(MSG& msg);

 private:
  CSaverWnd() = default;
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool OnCreate();
  void RequestClose();
  void OnClose();

  HWND m_hWnd = nullptr;
  nightveil::ScreenMetrics m_metrics;
  nightveil::Rect m_rect;
  std::optional<nightveil::CloseLogic> m_logic;
  std::unique_ptr<CSaverBrowser> m_browser;
  bool m_creating = false;       // WM_CREATE runs (and may pump messages)
  bool m_closeDeferred = false;  // a WM_CLOSE came meanwhile
};

}  // namespace lumora::win
