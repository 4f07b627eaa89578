#pragma once
// The template list: an icon view of 190x140 previews, each in a 10-pixel frame that turns orange
// when selected. The "Path" column of an item holds its template's folder.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "imaging/image.h"
#include "ui/win/subclass.h"
#include "lumora/templates.h"

namespace lumora::win {

class CTemplateListCtrl : public CSubclassedWindow {
 public:
  ~CTemplateListCtrl() override;
  // Columns, image list (190x140, 32-bit, grows by one) and icon spacing.
  void Setup(COLORREF background);
  // Appends a preview to the image list (which exists before the window does, as the catalogue is
  // built while the splash is up); returns its index (-1 without a picture).
  int AddPreview(const Image* preview);
  // Shows the visible templates, in order, with nothing selected.
  void Fill(const std::vector<TemplateInfo>& templates);
  // The "Path" text of the first selected item; empty when none is selected.
  std::string SelectedFolder() const;
  // Previews, frames and spacing for a window at dpi (96: the sizes above); the previews already
  // in the list are resampled to the new size.
  void SetDpi(int dpi);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW& cd);
  void EnsureImageList();
  HIMAGELIST m_images = nullptr;
  int m_dpi = 96;
};

}  // namespace lumora::win
