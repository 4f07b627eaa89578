#pragma once
// The web widgets' dialog, shared by the mini browser and the web clip widget: one page in a
// borderless window that any part of its frame drags, painted from a composed background, the
// loading view until the page is there, the keys shared out between the page and the dialog; and
// the run of such a program.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/browser_policy.h"
#include "ui/win/button_st.h"
#include "ui/win/dialog.h"
#include "ui/win/label.h"
#include "ui/win/loading_view.h"
#include "ui/win/simple_browser.h"

namespace lumora::win {

class CWidgetDialog : public CDialog {
 public:
  using CDialog::CDialog;
  ~CWidgetDialog() override;
  // A call of the page's script object (window.external), by the program's method table.
  virtual void RunScript(int id, const std::vector<browser::ScriptArg>& args, VARIANT* result) = 0;

 protected:
  // The program's icon (resource 128) on the window.
  void SetWidgetIcon();
  // The picture the window is painted with; the previous one is deleted.
  void SetBackground(HBITMAP background);
  // The loading movie beside the program and the loading page while the address loads.
  void StartLoading(UINT loadingPage, const std::string& address);
  // The page in place of the loading view, drawn at the window's scale.
  void ShowPage();
  // The page drawn at the window's scale (its own pixels grow with the monitor's), where the
  // control takes it.
  void ZoomPage();
  // The window was moved onto a monitor of another scale: dpi, and the rectangle the system
  // suggests for it (screen coordinates).
  virtual void OnDpiChanged(int dpi, const RECT& suggested) {}

  // The browser's notifications, answered back to it. By default the title label and the window's
  // text follow the page's title, and the page's window.close ends the widget.
  virtual LRESULT OnBrowserNotify(const BrowserNotification& note);
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Esc closes; keys meant for the page go to it, Enter only into a field; the rest as a dialog's.
  bool PreTranslateMessage(MSG& msg) override;
  void OnOK() override {}  // Enter never closes

  int m_dpi = 96;  // of the monitor the window is on
  HICON m_icon = nullptr;
  HBITMAP m_background = nullptr;
  SimpleBrowser m_browser;
  CLoadingView m_loading;
  CLabel m_title;
  CButtonST m_close;

 private:
  int m_pageZoom = 100;  // what the page was last drawn at
};

// Runs a widget program's dialog modally, with the browser's rendering mode, OLE and the host
// policy set up: the script object answers with the method table to the maker's pages and to the
// site the widget was started for. Returns when the dialog has ended (at once when OLE cannot start).
void RunWidget(CWidgetDialog& dialog, const std::vector<browser::ScriptMethod>& methods, const std::string& site);

}  // namespace lumora::win
