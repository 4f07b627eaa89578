// The start-up placeholder: a small "please wait" window at the top-left corner that lives for
// about one second and ends the program.
#include <windows.h>

#include "ui/win/dialog.h"
#include "hollowframe/win/resource.h"

namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;

class CHollowframeDlg : public lumora::win::CDialog {
 public:
  CHollowframeDlg() : CDialog(IDD_HOLLOWFRAME_DIALOG) {}

 protected:
  BOOL OnInitDialog() override {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetTimer(m_hWnd, kTimerId, kTimerPeriodMs, nullptr);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) override {
    if (id == kTimerId) PostQuitMessage(0);  // ends the modal loop
  }
  void OnDestroy() override { KillTimer(m_hWnd, kTimerId); }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CHollowframeDlg dlg;
  dlg.DoModal();
  return 0;
}
