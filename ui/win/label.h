#pragma once
// The suite's label: colour, font description, transparent background, optional link that opens
// its target with the shell.
#include <windows.h>

#include <string>

#include "base/win/handles.h"
#include "ui/win/subclass.h"

namespace lumora::win {

class CLabel : public CSubclassedWindow {
 public:
  CLabel();
  CLabel& SetText(const std::wstring& text);
  CLabel& SetTextColor(COLORREF color);
  CLabel& SetFontName(const wchar_t* face, BYTE charset = DEFAULT_CHARSET);
  CLabel& SetFontSize(int points);
  // The size for a window at dpi (a per-monitor aware window on a monitor of its own scale).
  CLabel& SetFontSize(int points, int dpi);
  CLabel& SetFontBold(bool on);
  CLabel& SetFontItalic(bool on);
  CLabel& SetFontUnderline(bool on);
  CLabel& SetTransparent(bool on);
  CLabel& SetLink(bool on, const std::wstring& target = std::wstring());
  CLabel& SetLinkCursor(HCURSOR cursor);
  std::wstring GetText() const;

 protected:
  void OnAttached() override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void RebuildFont();
  void Repaint();
  void Paint(HDC dc, const RECT& rc);

  LOGFONTW m_logFont{};
  UniqueFont m_font;
  COLORREF m_textColor;
  bool m_transparent = false;
  bool m_link = false;
  std::wstring m_target;
  HCURSOR m_linkCursor = nullptr;
};

}  // namespace lumora::win
