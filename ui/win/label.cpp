#include "ui/win/label.h"

#include "base/win/wstr.h"

#include <shellapi.h>

namespace lumora::win {

CLabel::CLabel() : m_textColor(GetSysColor(COLOR_WINDOWTEXT)) {}

void CLabel::OnAttached() {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  GetObjectW(font, sizeof m_logFont, &m_logFont);
  RebuildFont();
}

void CLabel::RebuildFont() {
  m_font.reset(CreateFontIndirectW(&m_logFont));
  if (m_hWnd) SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
  Repaint();
}

// The label and the part of the parent behind it: a transparent label shows the parent through.
void CLabel::Repaint() {
  if (!m_hWnd) return;
  HWND parent = GetParent(m_hWnd);
  if (m_transparent && parent) {
    RECT rc;
    GetWindowRect(m_hWnd, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    InvalidateRect(parent, &rc, TRUE);
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

CLabel& CLabel::SetText(const std::wstring& text) {
  if (m_hWnd) SetWindowTextW(m_hWnd, text.c_str());
  Repaint();
  return *this;
}

std::wstring CLabel::GetText() const {
  return ReadWindowText(m_hWnd);
}

CLabel& CLabel::SetTextColor(COLORREF color) {
  m_textColor = color;
  Repaint();
  return *this;
}

CLabel& CLabel::SetFontName(const wchar_t* face, BYTE charset) {
  lstrcpynW(m_logFont.lfFaceName, face, LF_FACESIZE);
  m_logFont.lfCharSet = charset;
  RebuildFont();
  return *this;
}

CLabel& CLabel::SetFontSize(int points) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return SetFontSize(points, dpi);
}

CLabel& CLabel::SetFontSize(int points, int dpi) {
  m_logFont.lfHeight = -MulDiv(points, dpi, 72);
  m_logFont.lfWidth = 0;
  RebuildFont();
  return *this;
}

CLabel& CLabel::SetFontBold(bool on) {
  m_logFont.lfWeight = on ? FW_BOLD : FW_NORMAL;
  RebuildFont();
  return *this;
}

CLabel& CLabel::SetFontItalic(bool on) {
  m_logFont.lfItalic = on;
  RebuildFont();
  return *this;
}

CLabel& CLabel::SetFontUnderline(bool on) {
  m_logFont.lfUnderline = on;
  RebuildFont();
  return *this;
}

CLabel& CLabel::SetTransparent(bool on) {
  m_transparent = on;
  Repaint();
  return *this;
}

CLabel& CLabel::SetLink(bool on, const std::wstring& target) {
  m_link = on;
  m_target = target;
  Repaint();
  return *this;
}

CLabel& CLabel::SetLinkCursor(HCURSOR cursor) {
  m_linkCursor = cursor;
  return *this;
}

void CLabel::Paint(HDC dc, const RECT& rc) {
  if (!m_transparent) FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
  std::wstring text = GetText();
  if (text.empty()) return;
  LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  UINT format = DT_NOPREFIX;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_LEFT; break;
  }
  if (style & SS_CENTERIMAGE) {
    format |= DT_CENTER;
    if (text.find(L'\n') == std::wstring::npos) format |= DT_VCENTER | DT_SINGLELINE;
    else format |= DT_WORDBREAK;
  } else {
    format |= DT_WORDBREAK;
  }
  if (text.find(L'\t') != std::wstring::npos) format |= DT_EXPANDTABS;
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, m_textColor);
  SelectInDc font(dc, m_font ? static_cast<HGDIOBJ>(m_font.get()) : GetStockObject(DEFAULT_GUI_FONT));
  RECT r = rc;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

LRESULT CLabel::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      RECT rc;
      GetClientRect(m_hWnd, &rc);
      if (m_transparent) {
        Paint(dc, rc);
      } else {  // through a memory bitmap, so the label never flickers
        UniqueMemDc mem(CreateCompatibleDC(dc));
        UniqueBitmap bmp(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
        {
          SelectInDc sel(mem.get(), bmp.get());
          Paint(mem.get(), rc);
          BitBlt(dc, 0, 0, rc.right, rc.bottom, mem.get(), 0, 0, SRCCOPY);
        }
      }
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
    case WM_NCHITTEST:
      if (m_link) return HTCLIENT;  // a plain static lets clicks through to the parent
      break;
    case WM_LBUTTONUP:
      if (m_link) {
        std::wstring target = m_target.empty() ? GetText() : m_target;
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (m_link && m_linkCursor) {
        SetCursor(m_linkCursor);
        return TRUE;
      }
      break;
    case WM_SETTEXT: {
      LRESULT r = Default(msg, wParam, lParam);
      Repaint();
      return r;
    }
  }
  return Default(msg, wParam, lParam);
}

}  // namespace lumora::win
