#pragma once
// The widgets' loading animation: the Flash control playing "loading.swf" when the system
// has one, else a small spinner of our own. The window exists either way.
#include <windows.h>

#include <string>

#include "ui/win/ole_site.h"

namespace lumora::win {

class CLoadingView {
 public:
  ~CLoadingView();
  // Replaces the placeholder id of dialog by the view at rect (client coordinates).
  bool Create(HWND dialog, int id, const RECT& rect);
  // Plays movie (a full path) in the Flash control; false when there is none (the spinner runs).
  bool LoadMovie(const std::wstring& movie);
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool HasFlash() const { return m_flash.get() != nullptr; }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  HWND m_hWnd = nullptr;
  COleSiteOwner m_flash;
  int m_step = 0;
};

}  // namespace lumora::win
