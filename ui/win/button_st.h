#pragma once
// The suite's flat picture and colour button: a hover picture while the mouse is over it or it is
// pressed, the normal picture otherwise; six colours by state; an optional cursor.
#include <windows.h>

#include <string>

#include "base/win/handles.h"
#include "ui/win/subclass.h"

namespace lumora::win {

class CButtonST : public CSubclassedWindow {
 public:
  enum ColorIndex { BTNST_COLOR_BK_IN = 0, BTNST_COLOR_FG_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_FG_OUT,
                    BTNST_COLOR_BK_FOCUS, BTNST_COLOR_FG_FOCUS, BTNST_MAX_COLORS };

  CButtonST();
  // Creates a child button of our own (the category buttons) and attaches to it.
  bool Create(HWND parent, int id, const wchar_t* text, const RECT& rect, HFONT font);
  // Pictures from bitmap resources; a picture that cannot be loaded leaves the button without any.
  bool SetBitmaps(UINT hoverId, COLORREF hoverTransparent, UINT normalId = 0, COLORREF normalTransparent = 0);
  // The same from bitmaps made by the caller (a skin drawn for the monitor's scale); the button
  // owns them from here, also when it refuses them (a null hover).
  bool SetBitmaps(HBITMAP hover, COLORREF hoverTransparent, HBITMAP normal, COLORREF normalTransparent);
  void SetColor(int index, COLORREF color, bool repaint = true);
  void SetBtnCursor(UINT cursorId, bool repaint = true);
  // Paint what lies behind the button (the parent's background) instead of the background colour,
  // so that the transparent pixels of a picture show the window's skin.
  void DrawTransparent(bool on) { m_drawTransparent = on; }
  bool IsHovered() const { return m_hovered; }
  // A tooltip shown while the pointer rests on the button (the tooltip class is initialised on
  // first use); an empty text removes it.
  void SetTooltipText(const std::wstring& text);
  HWND Tooltip() const { return m_tooltip; }

 protected:
  void OnAttached() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Draw(const DRAWITEMSTRUCT& dis);
  void SetHovered(bool on);

  UniqueBitmap m_hover, m_normal;
  COLORREF m_hoverTransparent = 0, m_normalTransparent = 0;
  COLORREF m_colors[BTNST_MAX_COLORS];
  HCURSOR m_cursor = nullptr;
  bool m_hovered = false;
  bool m_wasCheckBox = false;
  bool m_drawTransparent = false;
  HWND m_tooltip = nullptr;
};

}  // namespace lumora::win
