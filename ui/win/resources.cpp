#include "ui/win/resources.h"

namespace lumora::win {

std::string LoadBinResource(UINT id, const wchar_t* type) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (!res) return std::string();
  HGLOBAL mem = LoadResource(module, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  return data ? std::string(static_cast<const char*>(data), SizeofResource(module, res)) : std::string();
}

std::wstring LoadStringResource(UINT id) {
  const wchar_t* text = nullptr;
  int len = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return len > 0 ? std::wstring(text, static_cast<size_t>(len)) : std::wstring();
}

HBITMAP ImageToBitmap(const Image& image) {
  if (image.Empty()) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = image.width();
  bi.bmiHeader.biHeight = -image.height();  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp || !bits) return bmp;
  size_t stride = (static_cast<size_t>(image.width()) * 3 + 3) & ~static_cast<size_t>(3);
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* dst = static_cast<uint8_t*>(bits) + stride * y;
    const uint8_t* src = image.Row(y);
    for (int x = 0; x < image.width(); ++x) {
      uint8_t r, g, b;
      if (image.IsGrey()) {
        r = g = b = src[x];
      } else {
        r = src[3 * x];
        g = src[3 * x + 1];
        b = src[3 * x + 2];
      }
      dst[3 * x] = b;
      dst[3 * x + 1] = g;
      dst[3 * x + 2] = r;
    }
  }
  GdiFlush();
  return bmp;
}

}  // namespace lumora::win
