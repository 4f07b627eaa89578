#include "template_list.h"

#include "base/win/handles.h"
#include "ui/win/resources.h"
#include "base/win/wstr.h"
#include "imaging/smooth_resample.h"
#include "ui/dpi_scale.h"

namespace lumora::win {

namespace {
constexpr int kFrameWidth = 210, kFrameHeight = 160, kFrameBorder = 10;
constexpr COLORREF kSelectedFrame = RGB(250, 163, 30);
constexpr COLORREF kFrame = RGB(255, 255, 255);
}  // namespace

// The list view shares the image list (LVS_SHAREIMAGELISTS in the resource) and never destroys it;
// it is destroyed here, once.
CTemplateListCtrl::~CTemplateListCtrl() {
  if (m_images) ImageList_Destroy(m_images);
}

void CTemplateListCtrl::Setup(COLORREF background) {
  ListView_SetBkColor(m_hWnd, background);
  ListView_SetTextBkColor(m_hWnd, background);
  LVCOLUMNW col{};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  col.fmt = LVCFMT_LEFT;
  col.cx = 125;
  col.pszText = const_cast<wchar_t*>(L"Preview");
  ListView_InsertColumn(m_hWnd, 0, &col);
  col.pszText = const_cast<wchar_t*>(L"Path");
  ListView_InsertColumn(m_hWnd, 1, &col);
  EnsureImageList();
  ListView_SetImageList(m_hWnd, m_images, LVSIL_NORMAL);
  ListView_SetImageList(m_hWnd, m_images, LVSIL_SMALL);
  ListView_SetIconSpacing(m_hWnd, ScaleLength(225, m_dpi), ScaleLength(180, m_dpi));
}

namespace {

// Image i of the list as a picture (drawn onto black: the previews are opaque).
Image ListImage(HIMAGELIST list, int i, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  UniqueMemDc dc(CreateCompatibleDC(nullptr));
  UniqueBitmap dib(CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  Image out;
  if (!dib || !bits) return out;
  {
    SelectInDc sel(dc.get(), dib.get());
    ImageList_Draw(list, i, dc.get(), 0, 0, ILD_NORMAL);
    GdiFlush();
  }
  out = Image::Create(w, h);
  const auto* p = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, p += 4) out.SetPixel(x, y, {p[2], p[1], p[0]});
  return out;
}

}  // namespace

void CTemplateListCtrl::SetDpi(int dpi) {
  if (dpi == m_dpi) return;
  const int oldW = ScaleLength(kPreviewWidth, m_dpi), oldH = ScaleLength(kPreviewHeight, m_dpi);
  m_dpi = dpi;
  const int w = ScaleLength(kPreviewWidth, dpi), h = ScaleLength(kPreviewHeight, dpi);
  HIMAGELIST scaled = ImageList_Create(w, h, ILC_COLOR32, 0, 64);
  if (!scaled) return;
  const int n = m_images ? ImageList_GetImageCount(m_images) : 0;
  for (int i = 0; i < n; ++i) {
    // Every index stays the item's: a preview that cannot be made is a black one.
    Image picture = ResampleSmooth(ListImage(m_images, i, oldW, oldH), w, h);
    if (picture.Empty()) picture = Image::Create(w, h);
    HBITMAP bmp = ImageToBitmap(picture);
    ImageList_Add(scaled, bmp, nullptr);
    if (bmp) DeleteObject(bmp);
  }
  if (m_images) ImageList_Destroy(m_images);
  m_images = scaled;
  if (m_hWnd) {
    ListView_SetImageList(m_hWnd, m_images, LVSIL_NORMAL);
    ListView_SetImageList(m_hWnd, m_images, LVSIL_SMALL);
    ListView_SetIconSpacing(m_hWnd, ScaleLength(225, dpi), ScaleLength(180, dpi));
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }
}

void CTemplateListCtrl::EnsureImageList() {
  // Grown by many images at a time: growing by one copies the whole list at every preview, which
  // made the start with hundreds of templates take many seconds.
  constexpr int kGrowth = 64;
  if (!m_images) m_images = ImageList_Create(kPreviewWidth, kPreviewHeight, ILC_COLOR32, 0, kGrowth);
}

int CTemplateListCtrl::AddPreview(const Image* preview) {
  EnsureImageList();
  if (!preview || !m_images) return -1;
  HBITMAP bmp = nullptr;
  if (m_dpi == 96) {
    bmp = ImageToBitmap(*preview);
  } else {
    const Image scaled = ResampleSmooth(*preview, ScaleLength(kPreviewWidth, m_dpi), ScaleLength(kPreviewHeight, m_dpi));
    if (!scaled.Empty()) bmp = ImageToBitmap(scaled);
  }
  int index = bmp ? ImageList_Add(m_images, bmp, nullptr) : -1;
  if (bmp) DeleteObject(bmp);
  return index;
}

void CTemplateListCtrl::Fill(const std::vector<TemplateInfo>& templates) {
  ListView_DeleteAllItems(m_hWnd);
  int row = 0;
  for (const TemplateInfo& t : templates) {
    if (!t.visible) continue;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = row;
    item.pszText = const_cast<wchar_t*>(L"");
    item.iImage = t.imageIndex;
    int at = ListView_InsertItem(m_hWnd, &item);
    std::wstring folder = W(t.folder);
    ListView_SetItemText(m_hWnd, at, 1, &folder[0]);
    ++row;
  }
  SetFocus(m_hWnd);
  SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

std::string CTemplateListCtrl::SelectedFolder() const {
  int sel = ListView_GetNextItem(m_hWnd, -1, LVNI_SELECTED);
  if (sel < 0) return std::string();
  wchar_t buf[1024] = L"";
  ListView_GetItemText(m_hWnd, sel, 1, buf, 1024);
  return U8(buf);
}

LRESULT CTemplateListCtrl::OnCustomDraw(NMLVCUSTOMDRAW& cd) {
  switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      int index = static_cast<int>(cd.nmcd.dwItemSpec);
      LVITEMW item{};
      item.mask = LVIF_IMAGE | LVIF_STATE;
      item.iItem = index;
      item.stateMask = LVIS_SELECTED;
      ListView_GetItem(m_hWnd, &item);
      RECT icon{};
      ListView_GetItemRect(m_hWnd, index, &icon, LVIR_ICON);
      RECT frame{icon.left, icon.top, icon.left + ScaleLength(kFrameWidth, m_dpi),
                 icon.top + ScaleLength(kFrameHeight, m_dpi)};
      UniqueBrush brush(CreateSolidBrush((item.state & LVIS_SELECTED) ? kSelectedFrame : kFrame));
      FillRect(cd.nmcd.hdc, &frame, brush.get());
      if (item.iImage >= 0)
        ImageList_Draw(m_images, item.iImage, cd.nmcd.hdc, frame.left + ScaleLength(kFrameBorder, m_dpi),
                       frame.top + ScaleLength(kFrameBorder, m_dpi),
                       ILD_TRANSPARENT);
      return CDRF_SKIPDEFAULT;
    }
  }
  return CDRF_DODEFAULT;
}

LRESULT CTemplateListCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kReflect + WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->code == static_cast<UINT>(NM_CUSTOMDRAW)) return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    return 0;
  }
  return Default(msg, wParam, lParam);
}

}  // namespace lumora::win
