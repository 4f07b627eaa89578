#include "ui/win/widget_chrome.h"

#include <iterator>

#include "imaging/image_codec.h"
#include "ui/widget_frame.h"
#include "ui/win/res/widget_frame_ids.h"
#include "ui/win/resources.h"

namespace lumora::win {

namespace {
constexpr int kTitleId = 1006;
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

HBITMAP FramedBackground(int width, int height) {
  FramePieces p;
  Image* slots[] = {&p.top, &p.bottom, &p.left, &p.right, &p.topLeft, &p.topRight,
                    &p.bottomLeft, &p.bottomRight, &p.logo, &p.titleFill};
  for (size_t i = 0; i < std::size(slots); ++i) *slots[i] = LoadBitmapResource(kFramePieceIds[i]);
  return ImageToBitmap(BuildWidgetFrame(width, height, p));
}

void SetUpFrameControls(HWND dialog, CButtonST& close, CLabel& title) {
  HWND button = GetDlgItem(dialog, IDCANCEL), label = GetDlgItem(dialog, kTitleId);
  SetWindowTextW(button, L"");
  close.Attach(button);
  close.SetBitmaps(IDB_CLOSE_HOVER, RGB(0, 0, 0), IDB_CLOSE_NORMAL, RGB(0, 0, 0));
  close.DrawTransparent(true);
  title.Attach(label);
  title.SetTextColor(RGB(151, 151, 151)).SetFontUnderline(false).SetTransparent(true);
}

void PlaceFrameControls(HWND dialog, int width) {
  ControlRect c = FrameCloseButton(width), t = FrameTitleLabel(width);
  MoveWindow(GetDlgItem(dialog, IDCANCEL), c.x, c.y, c.width, c.height, FALSE);
  MoveWindow(GetDlgItem(dialog, kTitleId), t.x, t.y, t.width, t.height, FALSE);
}

void RoundWidgetCorners(HWND hwnd, int width, int height, bool redraw) {
  SetWindowRgn(hwnd, CreateRoundRectRgn(0, 0, width, height, 4, 4), redraw);
}

}  // namespace lumora::win
