#include "ui/win/subclass.h"

#include <commctrl.h>

namespace lumora::win {

CSubclassedWindow::~CSubclassedWindow() { Detach(); }

bool CSubclassedWindow::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return false;
  if (!SetWindowSubclass(hwnd, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this))) return false;
  m_hWnd = hwnd;
  SetPropW(hwnd, kReflectProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
  OnAttached();
  return true;
}

void CSubclassedWindow::Detach() {
  if (!m_hWnd) return;
  if (IsWindow(m_hWnd)) {
    RemovePropW(m_hWnd, kReflectProp);
    RemoveWindowSubclass(m_hWnd, SubclassProc, 1);
  }
  m_hWnd = nullptr;
}

LRESULT CSubclassedWindow::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefSubclassProc(m_hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK CSubclassedWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                 DWORD_PTR ref) {
  auto* self = reinterpret_cast<CSubclassedWindow*>(ref);
  try {
    if (msg == WM_NCDESTROY) {
      LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      self->Detach();
      return r;
    }
    return self->WindowProc(msg, wParam, lParam);
  } catch (...) {
    return DefSubclassProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace lumora::win
