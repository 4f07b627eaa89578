// Nightveil, the suite's screensaver: Windows starts it with the screensaver switches. Run mode
// shows the page the main program generated full-screen until input; the preview shows a fixed
// picture inside the display settings; it has no settings of its own.
#include <windows.h>

#include "base/win/wstr.h"
#include "nightveil/saver_command.h"
#include "preview_wnd.h"
#include "resource.h"
#include "saver_wnd.h"
#include "ui/win/browser_host.h"
#include "ui/win/resources.h"

namespace {

HWND HandleOf(std::uintptr_t number) { return reinterpret_cast<HWND>(number); }

int RunSaver(const std::wstring& title) {
  using namespace lumora::win;
  // The page is a standards page of our own; the control would otherwise show it as in an old
  // browser version.
  EnsureBrowserEmulation();
  CCustomOccManager policy;
  policy.hostFlags = 0x4 | 0x8;  // no 3-D border, no scroll bars: nothing but the page on the screen
  policy.quietScriptErrors = true;  // nobody is there to answer an error box
  policy.messageCaption = title;
  SetOccManager(policy);
  if (!CSaverWnd::Create(title)) return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (CSaverWnd::PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace lumora;
  using nightveil::SaverMode;
  const nightveil::SaverCommand cmd = nightveil::ParseSaverCommandLine(U8(GetCommandLineW()));
  if (FAILED(OleInitialize(nullptr))) return 0;
  const std::wstring title = win::LoadStringResource(IDS_SAVER_NAME);
  int code = 0;
  switch (cmd.mode) {
    case SaverMode::None:
      MessageBoxW(nullptr, L"Nothing", title.c_str(), MB_OK);
      break;
    case SaverMode::ChangePassword:  // the system changes the password; nothing to do here
      MessageBoxW(nullptr, L"Password", title.c_str(), MB_OK);
      break;
    case SaverMode::Configure: {
      HWND owner = cmd.foregroundOwner ? GetForegroundWindow() : HandleOf(cmd.handle);
      // An owner that is no window would keep the box from showing at all.
      if (owner && !IsWindow(owner)) owner = nullptr;
      MessageBoxW(owner, win::LoadStringResource(IDS_CONFIGURE_TEXT).c_str(),
                  win::LoadStringResource(IDS_CAPTION_HINT).c_str(), MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    case SaverMode::Preview:
      code = win::RunPreview(HandleOf(cmd.handle));
      break;
    case SaverMode::Run:
      code = RunSaver(title);
      break;
  }
  OleUninitialize();
  return code;
}
