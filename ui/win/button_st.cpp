#include "ui/win/button_st.h"

#include "base/win/wstr.h"

#include <commctrl.h>

#include <string>

#include "ui/progress_bar_math.h"

namespace lumora::win {

CButtonST::CButtonST() {
  for (int i = 0; i < BTNST_MAX_COLORS; ++i)
    m_colors[i] = (i % 2 == 0) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_BTNTEXT);
}

bool CButtonST::Create(HWND parent, int id, const wchar_t* text, const RECT& rect, HFONT font) {
  HWND hwnd = CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect.left,
                              rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return false;
  if (font) SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return Attach(hwnd);
}

void CButtonST::OnAttached() {
  LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  m_wasCheckBox = (style & BS_TYPEMASK) == BS_CHECKBOX || (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK)) | BS_OWNERDRAW);
  Invalidate();
}

bool CButtonST::SetBitmaps(UINT hoverId, COLORREF hoverTransparent, UINT normalId, COLORREF normalTransparent) {
  HINSTANCE inst = GetModuleHandleW(nullptr);
  m_hover.reset(static_cast<HBITMAP>(LoadImageW(inst, MAKEINTRESOURCEW(hoverId), IMAGE_BITMAP, 0, 0, 0)));
  m_normal.reset(normalId ? static_cast<HBITMAP>(LoadImageW(inst, MAKEINTRESOURCEW(normalId), IMAGE_BITMAP, 0, 0, 0))
                          : nullptr);
  if (!m_hover || (normalId && !m_normal)) {
    m_hover.reset();
    m_normal.reset();
    Invalidate();
    return false;
  }
  m_hoverTransparent = hoverTransparent;
  m_normalTransparent = normalTransparent;
  Invalidate();
  return true;
}

bool CButtonST::SetBitmaps(HBITMAP hover, COLORREF hoverTransparent, HBITMAP normal, COLORREF normalTransparent) {
  m_hover.reset(hover);
  m_normal.reset(normal);
  if (!m_hover) {
    m_normal.reset();
    Invalidate();
    return false;
  }
  m_hoverTransparent = hoverTransparent;
  m_normalTransparent = normalTransparent;
  Invalidate();
  return true;
}

void CButtonST::SetTooltipText(const std::wstring& text) {
  if (!m_hWnd) return;
  HWND owner = GetParent(m_hWnd);
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  if (text.empty()) {
    if (m_tooltip) DestroyWindow(m_tooltip);
    m_tooltip = nullptr;
    return;
  }
  if (!m_tooltip) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
    if (!m_tooltip) return;
    ti.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    return;
  }
  ti.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CButtonST::SetColor(int index, COLORREF color, bool repaint) {
  if (index < 0 || index >= BTNST_MAX_COLORS) return;
  m_colors[index] = color;
  if (repaint) Invalidate();
}

void CButtonST::SetBtnCursor(UINT cursorId, bool repaint) {
  m_cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(cursorId));
  if (repaint) Invalidate();
}

void CButtonST::SetHovered(bool on) {
  if (m_hovered == on) return;
  m_hovered = on;
  Invalidate(false);
}

LRESULT CButtonST::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case kReflect + WM_DRAWITEM:
      Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_MOUSEMOVE: {
      POINT pt;
      GetCursorPos(&pt);
      HWND top = GetAncestor(m_hWnd, GA_ROOT);
      if (!m_hovered && WindowFromPoint(pt) == m_hWnd && GetActiveWindow() == top) {
        SetHovered(true);
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
      }
      break;
    }
    case WM_MOUSELEAVE: case WM_KILLFOCUS: case WM_CANCELMODE:
      SetHovered(false);
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) SetHovered(false);
      break;
    case WM_LBUTTONDBLCLK:  // a double click counts as one more click
      msg = WM_LBUTTONDOWN;
      break;
    case WM_SETCURSOR:
      if (m_cursor) {
        SetCursor(m_cursor);
        return TRUE;
      }
      break;
    case WM_ENABLE:
      if (!wParam) {
        SetHovered(false);
        if (GetFocus() == m_hWnd) {
          HWND parent = GetParent(m_hWnd);
          HWND next = GetNextDlgTabItem(parent, m_hWnd, FALSE);
          SetFocus(next && next != m_hWnd ? next : parent);
        }
      }
      break;
    case WM_GETDLGCODE:
      return Default(msg, wParam, lParam) | (m_wasCheckBox ? 0 : DLGC_BUTTON);
  }
  return Default(msg, wParam, lParam);
}

void CButtonST::Draw(const DRAWITEMSTRUCT& dis) {
  HDC dc = dis.hDC;
  RECT rc = dis.rcItem;
  bool pressed = (dis.itemState & ODS_SELECTED) != 0;
  bool focused = (dis.itemState & ODS_FOCUS) != 0;
  bool disabled = (dis.itemState & ODS_DISABLED) != 0;
  ButtonLook look = ButtonLookFor(m_hovered, pressed, focused);
  int bk = look == ButtonLook::Hovered ? BTNST_COLOR_BK_IN : look == ButtonLook::Focused ? BTNST_COLOR_BK_FOCUS : BTNST_COLOR_BK_OUT;
  int fg = look == ButtonLook::Hovered ? BTNST_COLOR_FG_IN : look == ButtonLook::Focused ? BTNST_COLOR_FG_FOCUS : BTNST_COLOR_FG_OUT;

  // 1. background
  HWND parent = GetParent(m_hWnd);
  if (m_drawTransparent && parent) {
    POINT origin{0, 0};
    MapWindowPoints(m_hWnd, parent, &origin, 1);
    POINT old;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &old);
    SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
  } else {
    UniqueBrush brush(CreateSolidBrush(m_colors[bk]));
    FillRect(dc, &rc, brush.get());
  }
  // 2. frame: flat buttons show one only while hovered (raised) or pressed (sunken)
  if (pressed) DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
  else if (m_hovered && !m_hover) DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT);
  // 3. picture, centred, masked by its transparent colour
  HBITMAP pic = (look == ButtonLook::Hovered || !m_normal) ? m_hover.get() : m_normal.get();
  COLORREF key = (pic == m_hover.get()) ? m_hoverTransparent : m_normalTransparent;
  if (pic) {
    BITMAP bm{};
    GetObjectW(pic, sizeof bm, &bm);
    int x = rc.left + (rc.right - rc.left - bm.bmWidth) / 2;
    int y = rc.top + (rc.bottom - rc.top - bm.bmHeight) / 2;
    UniqueMemDc mem(CreateCompatibleDC(dc));
    SelectInDc sel(mem.get(), pic);
    if (disabled) {
      DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(pic), 0, x, y, bm.bmWidth, bm.bmHeight,
                 DST_BITMAP | DSS_DISABLED);
    } else {
      TransparentBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem.get(), 0, 0, bm.bmWidth, bm.bmHeight, key);
    }
  }
  // 4. text, centred on one line
  std::wstring text = ReadWindowText(m_hWnd);
  if (!text.empty()) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : m_colors[fg]);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (oldFont) SelectObject(dc, oldFont);
  }
}

}  // namespace lumora::win
