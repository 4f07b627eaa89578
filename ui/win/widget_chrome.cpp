#include "ui/win/widget_chrome.h"

#include <algorithm>
#include <iterator>

#include "imaging/image_codec.h"
#include "imaging/smooth_resample.h"
#include "ui/dpi_scale.h"
#include "ui/widget_frame.h"
#include "ui/win/res/widget_frame_ids.h"
#include "ui/win/resources.h"

namespace lumora::win {

namespace {
constexpr int kTitleId = 1006;
constexpr int kTitlePoints = 9;  // the dialog's font
constexpr COLORREF kCloseKey = RGB(0, 0, 0);
}

Image LoadBitmapResource(UINT id) {
  // The stored DIB behind a file header, read by the image kit.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
  HGLOBAL data = res ? LoadResource(module, res) : nullptr;
  const auto* dib = data ? static_cast<const char*>(LockResource(data)) : nullptr;
  if (!dib) return {};
  const DWORD size = SizeofResource(module, res);
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  DWORD offset = 14 + info->biSize + info->biClrUsed * 4;
  std::string file = "BM";
  auto put32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
  put32(14 + size);
  put32(0);
  put32(offset);
  file.append(dib, size);
  Image img;
  DecodeImage(file.data(), file.size(), img);
  return img;
}

void KeepOwnLayoutOnDpiChange(HWND dialog) {
  using SetBehavior = BOOL(WINAPI*)(HWND, int, int);
  static const SetBehavior set = reinterpret_cast<SetBehavior>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetDialogDpiChangeBehavior")));
  constexpr int kDisableAll = 1;  // DDC_DISABLE_ALL
  if (set) set(dialog, kDisableAll, kDisableAll);
}

Image SkinPicture(UINT id, int dpi, const Rgb* key) {
  Image base = LoadBitmapResource(id);
  if (dpi <= kDpiAt100 || base.Empty()) return base;
  const ArtworkChoice art = ChooseArtwork(dpi);
  const std::string data = LoadBinResource(id + (art.percent == 150 ? IDR_WIDGET_ART_150 : IDR_WIDGET_ART_200));
  std::optional<Image> picture = DecodeImage(data.data(), data.size());
  const int w = ScaleLength(base.width(), dpi), h = ScaleLength(base.height(), dpi);
  if (!picture || picture->Empty()) picture = std::move(base);  // enlarged, rather than none
  if (picture->width() == w && picture->height() == h) return *picture;
  return key ? ResampleKeyed(*picture, *key, w, h) : ResampleSmooth(*picture, w, h);
}

HBITMAP SkinBitmap(UINT id, int dpi, COLORREF key) {
  if (dpi <= kDpiAt100)
    return static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
  const Rgb k{GetRValue(key), GetGValue(key), GetBValue(key)};
  Image picture = SkinPicture(id, dpi, &k);
  return picture.Empty() ? nullptr : ImageToBitmap(picture);
}

HBITMAP FramedBackground(int width, int height, int dpi) {
  FramePieces p;
  Image* slots[] = {&p.top, &p.bottom, &p.left, &p.right, &p.topLeft, &p.topRight,
                    &p.bottomLeft, &p.bottomRight, &p.logo, &p.titleFill};
  for (size_t i = 0; i < std::size(slots); ++i) *slots[i] = SkinPicture(kFramePieceIds[i], dpi);
  return ImageToBitmap(BuildWidgetFrame(width, height, p, dpi));
}

void SetUpFrameControls(HWND dialog, CButtonST& close, CLabel& title, int dpi) {
  HWND button = GetDlgItem(dialog, IDCANCEL), label = GetDlgItem(dialog, kTitleId);
  SetWindowTextW(button, L"");
  close.Attach(button);
  close.DrawTransparent(true);
  title.Attach(label);
  title.SetTextColor(RGB(151, 151, 151)).SetFontUnderline(false).SetTransparent(true);
  if (dpi <= kDpiAt100) close.SetBitmaps(IDB_CLOSE_HOVER, kCloseKey, IDB_CLOSE_NORMAL, kCloseKey);
  else ScaleFrameControls(close, title, dpi);
}

void ScaleFrameControls(CButtonST& close, CLabel& title, int dpi) {
  close.SetBitmaps(SkinBitmap(IDB_CLOSE_HOVER, dpi, kCloseKey), kCloseKey, SkinBitmap(IDB_CLOSE_NORMAL, dpi, kCloseKey),
                   kCloseKey);
  title.SetFontSize(kTitlePoints, dpi);
}

void PlaceFrameControls(HWND dialog, int width, int dpi) {
  ControlRect c = FrameCloseButton(width, dpi), t = FrameTitleLabel(width, dpi);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), c.x, c.y, c.width, c.height, FALSE);
  MoveWindow(GetDlgItem(dialog, kTitleId), t.x, t.y, t.width, t.height, FALSE);
}

void RoundWidgetCorners(HWND hwnd, int width, int height, bool redraw, int dpi) {
  const int round = ScaleLength(4, dpi);
  SetWindowRgn(hwnd, CreateRoundRectRgn(0, 0, width, height, round, round), redraw);
}

}  // namespace lumora::win
