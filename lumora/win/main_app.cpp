// The main program's start: single instance, splash, preparation, then the main window.
#include <windows.h>
#include <commctrl.h>

#include "base/protocol.h"
#include "base/win/handles.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "main_dlg.h"
#include "packages/identity.h"
#include "splash_dlg.h"
#include "template_update_dlg.h"
#include "ui/browser_policy.h"
#include "ui/win/browser_host.h"

namespace {

// A second start brings the first instance's window (and its open modal box) to the front.
void ActivateFirstInstance() {
  std::vector<HWND> found = lumora::win::FindVisibleTopLevel(lumora::protocol::kPropMain);
  if (found.empty()) return;
  HWND main = found.front();
  if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
  SetForegroundWindow(main);
  SetForegroundWindow(GetLastActivePopup(main));
}

lumora::win::CMainDlg* g_main = nullptr;

void ScriptAction(int id, const std::vector<lumora::browser::ScriptArg>& args, VARIANT* result) {
  if (!g_main) return;
  const std::string* text = !args.empty() && args[0].text ? &*args[0].text : nullptr;
  g_main->OnScriptCall(id, text, result);
}

lumora::win::CImpIDispatch g_external(lumora::browser::LumoraMethods(), ScriptAction);

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  lumora::win::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, lumora::protocol::kMutexMain));
  if (!mutex) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    ActivateFirstInstance();
    mutex.release();  // left to the process end
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // The browser core: pages' boxes are error boxes captioned "lumora Update" with OK only.
  lumora::win::EnsureBrowserEmulation();
  OleInitialize(nullptr);
  lumora::win::CCustomOccManager manager;
  manager.external = &g_external;
  manager.messageCaption = L"lumora Update";
  manager.messageIcon = MB_ICONERROR;
  manager.quietScriptErrors = false;
  // The panes and the chooser show the configured server's pages: they get window.external.
  manager.scriptSites = {lumora::ReadServerBase(lumora::win::ProgramFolder()) + "/"};
  lumora::win::SetOccManager(manager);

  lumora::win::CMainDlg main;
  {
    lumora::win::CSplashDlg splash(lumora::win::ProgramFolder(), GetSystemMetrics(SM_CXFULLSCREEN),
                                   GetSystemMetrics(SM_CYFULLSCREEN));
    if (splash.Create()) {
      ShowWindow(splash.GetSafeHwnd(), SW_SHOW);
      // Painted now, picture included: the preparation that follows pumps no messages.
      RedrawWindow(splash.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The splash stays two seconds; the preparation runs within them, so that even hundreds of
    // templates do not keep the user waiting longer.
    constexpr DWORD kSplashMs = 2000;
    const DWORD shown = GetTickCount();
    main.Prepare();
    const DWORD spent = GetTickCount() - shown;
    if (spent < kSplashMs) Sleep(kSplashMs - spent);
  }
  g_main = &main;
  main.DoModal();
  g_main = nullptr;
  // Program end waits for no download, only for a template install that has begun; a server
  // check still waiting on a silent server ends with the process.
  lumora::win::CTemplateUpdateDlg::EndForProgramExit();
  ReleaseMutex(mutex.get());
  ExitProcess(0);
}
