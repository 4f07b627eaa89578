#include "ui/win/dialog.h"

#include <commctrl.h>

#include "ui/win/subclass.h"

namespace lumora::win {

CDialog::~CDialog() {
  if (m_hWnd && IsWindow(m_hWnd)) {
    SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
    DestroyWindow(m_hWnd);
  }
}

INT_PTR CDialog::DoModal(HWND owner) {
  if (!Create(owner)) return -1;
  m_modal = true;
  m_running = true;
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  MSG msg;
  bool quit = false;
  while (m_running) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {  // WM_QUIT: the modal run ends, and the caller's loop must see it too
      quit = true;
      m_result = IDCANCEL;
      break;
    }
    if (got == -1) break;
    if (PreTranslateMessage(msg)) continue;
    if (m_hWnd && IsDialogMessageW(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (ownerWasEnabled) EnableWindow(owner, TRUE);
  if (m_hWnd) {
    HWND hwnd = m_hWnd;
    DestroyWindow(hwnd);
    m_hWnd = nullptr;
  }
  m_modal = false;
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return m_result;
}

bool CDialog::Create(HWND owner) {
  HWND hwnd = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                 DialogProc, reinterpret_cast<LPARAM>(this));
  return hwnd != nullptr;
}

void CDialog::EndDialog(INT_PTR result) {
  m_result = result;
  if (m_modal) {
    m_running = false;
    PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop
  } else if (m_hWnd) {
    DestroyWindow(m_hWnd);
  }
}

bool CDialog::PreTranslateMessage(MSG& msg) {
  return m_swallowKeys && msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
}

bool CDialog::OnCommand(int id, int code, HWND control) {
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CDialog* self;
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<CDialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->m_hWnd = hwnd;
  } else {
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (!self) return FALSE;
  try {
    INT_PTR r = self->Dispatch(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      self->m_hWnd = nullptr;
      // Destroyed from outside (with its parent in another process, say): the modal run ends too,
      // rather than wait on without a window.
      if (self->m_modal && self->m_running) {
        self->m_running = false;
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
      }
    }
    return r;
  } catch (...) {
    return FALSE;  // never let an exception unwind through the system's code
  }
}

// The control a WM_DRAWITEM, WM_CTLCOLOR* or WM_NOTIFY is about, when it is one of our
// subclassed controls that wants it back.
static HWND ReflectTarget(UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND child = nullptr;
  switch (msg) {
    case WM_DRAWITEM: child = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem; break;
    case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN: case WM_CTLCOLOREDIT: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: {  // only custom drawing goes back; other notifications are the dialog's
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->code == static_cast<UINT>(NM_CUSTOMDRAW)) child = hdr->hwndFrom;
      break;
    }
    default: return nullptr;
  }
  return child && GetPropW(child, kReflectProp) ? child : nullptr;
}

INT_PTR CDialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HWND child = ReflectTarget(msg, wParam, lParam)) {
    result = SendMessageW(child, kReflect + msg, wParam, lParam);
    if (msg == WM_DRAWITEM) return TRUE;
    if (msg != WM_NOTIFY) {
      if (result) return static_cast<INT_PTR>(result);  // a brush
    } else {
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
  if (OnMessage(msg, wParam, lParam, result)) {
    // Messages whose answer is the return value itself; the rest go through DWLP_MSGRESULT.
    switch (msg) {
      case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: case WM_COMPAREITEM:
      case WM_VKEYTOITEM: case WM_CHARTOITEM: case WM_QUERYDRAGICON: case WM_INITDIALOG:
        return static_cast<INT_PTR>(result);
      default:
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
  }
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_COMMAND:
      return OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      OnCancel();
      return TRUE;
    case WM_TIMER:
      OnTimer(wParam);
      return TRUE;
    case WM_DESTROY:
      OnDestroy();
      return TRUE;
  }
  return FALSE;
}

}  // namespace lumora::win
