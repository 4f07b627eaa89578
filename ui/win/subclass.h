#pragma once
// Base of our control classes: subclasses an existing window (usually a dialog control) and routes
// its messages to a virtual member. The owning dialog reflects WM_DRAWITEM, WM_CTLCOLOR* and
// WM_NOTIFY back to a subclassed control as kReflect + message (see CDialog).
#include <windows.h>

namespace lumora::win {

inline constexpr UINT kReflect = WM_APP + 0x1C00;  // kReflect + WM_DRAWITEM etc.
inline constexpr wchar_t kReflectProp[] = L"lumora.reflect";

class CSubclassedWindow {
 public:
  CSubclassedWindow() = default;
  virtual ~CSubclassedWindow();
  CSubclassedWindow(const CSubclassedWindow&) = delete;
  CSubclassedWindow& operator=(const CSubclassedWindow&) = delete;

  // Takes over a window; false when it does not exist or is already ours.
  bool Attach(HWND hwnd);
  bool SubclassDlgItem(int id, HWND parent) { return Attach(::GetDlgItem(parent, id)); }
  void Detach();
  HWND GetSafeHwnd() const { return m_hWnd; }

 protected:
  virtual void OnAttached() {}
  // Everything the window receives; call Default() for the original behaviour.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) { return Default(msg, wParam, lParam); }
  LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);
  void Invalidate(bool erase = true) { if (m_hWnd) InvalidateRect(m_hWnd, nullptr, erase); }

  HWND m_hWnd = nullptr;

 private:
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
};

}  // namespace lumora::win
