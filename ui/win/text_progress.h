#pragma once
// Progress bar that prints its percentage (or its window text) over the bar, painted in one go.
#include <windows.h>

#include <string>

#include "ui/win/subclass.h"

namespace lumora::win {

class CTextProgressCtrl : public CSubclassedWindow {
 public:
  CTextProgressCtrl();
  // Previous position, or -1 without a window. Repaints only when the bar's width changes.
  int SetPos(int pos);
  int GetPos() const { return m_pos; }
  void SetRange(int min, int max);
  void SetStep(int step) { m_step = step; }
  int StepIt() { return SetPos(m_pos + m_step); }
  void SetShowText(bool on) { m_showText = on; Invalidate(false); }
  void SetBarColor(COLORREF c) { m_barColor = c; Invalidate(false); }
  void SetBgColor(COLORREF c) { m_bgColor = c; Invalidate(false); }
  void SetTextColors(COLORREF overBg, COLORREF overBar) { m_textOverBg = overBg; m_textOverBar = overBar; Invalidate(false); }
  // Counts real repaints, so the "same text twice" rule can be observed.
  int paintCount() const { return m_paints; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(HDC dc);
  std::wstring WindowText() const;

  int m_min = 0, m_max = 100, m_pos = 0, m_step = 1;
  int m_lastWidth = -1;
  bool m_showText = true;
  COLORREF m_barColor, m_bgColor, m_textOverBg, m_textOverBar;
  int m_paints = 0;
};

}  // namespace lumora::win
