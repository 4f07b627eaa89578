#include "ui/win/text_progress.h"

#include <commctrl.h>

#include "ui/progress_bar_math.h"
#include "base/win/handles.h"
#include "base/win/wstr.h"

namespace lumora::win {

CTextProgressCtrl::CTextProgressCtrl()
    : m_barColor(GetSysColor(COLOR_HIGHLIGHT)),
      m_bgColor(GetSysColor(COLOR_WINDOW)),
      m_textOverBg(GetSysColor(COLOR_HIGHLIGHT)),
      m_textOverBar(GetSysColor(COLOR_WINDOW)) {}

int CTextProgressCtrl::SetPos(int pos) {
  if (!m_hWnd) return -1;
  int old = m_pos;
  m_pos = pos;
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  int width = ProgressBarWidth(m_pos, m_min, m_max, rc.right);
  if (width != m_lastWidth) {
    m_lastWidth = width;
    InvalidateRect(m_hWnd, nullptr, FALSE);
    UpdateWindow(m_hWnd);
  }
  return old;
}

void CTextProgressCtrl::SetRange(int min, int max) {
  m_min = min;
  m_max = max;
  if (m_hWnd) Default(PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
  m_lastWidth = -1;
  Invalidate(false);
}

std::wstring CTextProgressCtrl::WindowText() const { return ReadWindowText(m_hWnd); }

void CTextProgressCtrl::Paint(HDC dc) {
  ++m_paints;
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  UniqueMemDc mem(CreateCompatibleDC(dc));
  UniqueBitmap bmp(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
  SelectInDc sel(mem.get(), bmp.get());
  UniqueBrush bg(CreateSolidBrush(m_bgColor));
  FillRect(mem.get(), &rc, bg.get());
  if (m_max > m_min) {
    RECT bar = rc;
    bar.right = rc.left + ProgressBarWidth(m_pos, m_min, m_max, rc.right - rc.left);
    UniqueBrush barBrush(CreateSolidBrush(m_barColor));
    FillRect(mem.get(), &bar, barBrush.get());
    if (m_showText) {
      std::wstring text = W(ProgressBarText(m_pos, m_min, m_max, U8(WindowText())));
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
      SelectInDc f(mem.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(mem.get(), TRANSPARENT);
      RECT rest = rc;
      rest.left = bar.right;
      // Two clipped passes: one colour over the bar, the other over the background.
      const struct { RECT clip; COLORREF color; } passes[] = {{bar, m_textOverBar}, {rest, m_textOverBg}};
      for (const auto& p : passes) {
        UniqueRegion clip(CreateRectRgnIndirect(&p.clip));
        SelectClipRgn(mem.get(), clip.get());
        ::SetTextColor(mem.get(), p.color);
        RECT r = rc;
        DrawTextW(mem.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      SelectClipRgn(mem.get(), nullptr);
    }
  }
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
}

LRESULT CTextProgressCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      Paint(dc);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
      m_lastWidth = -1;
      break;
    case PBM_SETPOS:
      return SetPos(static_cast<int>(wParam));
    case PBM_STEPIT:
      return StepIt();
    case PBM_SETSTEP: {
      int old = m_step;
      m_step = static_cast<int>(wParam);
      return old;
    }
    case PBM_DELTAPOS:
      return SetPos(m_pos + static_cast<int>(wParam));
    case PBM_SETRANGE32:
      SetRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case PBM_GETPOS:
      return m_pos;
    case WM_SETTEXT: {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
      if (WindowText() == (text ? text : L"")) return TRUE;  // the same text: no repaint
      // Store without the control's own repaint, then paint once.
      LRESULT r = DefWindowProcW(m_hWnd, msg, wParam, lParam);
      Invalidate(false);
      return r;
    }
  }
  return Default(msg, wParam, lParam);
}

}  // namespace lumora::win
