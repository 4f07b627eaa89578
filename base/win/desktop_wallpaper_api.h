#pragma once
// The system's desktop wallpaper interface (Windows 8 and later), declared here because the
// headers of our Windows 7 target leave it out. Also implemented by the test stand-in.
#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

namespace lumora::win {

// {C2CF3110-460E-4FC1-B9D0-8A1C0C9CC4BD}
inline constexpr CLSID kClsidDesktopWallpaper = {0xc2cf3110, 0x460e, 0x4fc1, {0xb9, 0xd0, 0x8a, 0x1c, 0x0c, 0x9c, 0xc4, 0xbd}};
// {B92B56A9-8B55-4E14-9A89-0199BBB6F93B}
inline constexpr IID kIidDesktopWallpaper = {0xb92b56a9, 0x8b55, 0x4e14, {0x9a, 0x89, 0x01, 0x99, 0xbb, 0xb6, 0xf9, 0x3b}};

enum WallpaperPositionValue : int { kPosCenter = 0, kPosTile, kPosStretch, kPosFit, kPosFill, kPosSpan };
inline constexpr DWORD kSlideshowShuffle = 0x1;             // slideshow option
inline constexpr DWORD kSlideshowEnabled = 0x1;             // status: slideshows may run
inline constexpr DWORD kSlideshowConfigured = 0x2;          // status: a slideshow is set
inline constexpr DWORD kSlideshowDisabledByRemote = 0x4;    // status: paused by a remote session

struct DesktopWallpaperApi : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetWallpaper(LPCWSTR monitorId, LPCWSTR wallpaper) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetWallpaper(LPCWSTR monitorId, LPWSTR* wallpaper) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathAt(UINT index, LPWSTR* monitorId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorDevicePathCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorRECT(LPCWSTR monitorId, RECT* rect) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBackgroundColor(COLORREF colour) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBackgroundColor(COLORREF* colour) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPosition(int position) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPosition(int* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSlideshow(IShellItemArray* items) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSlideshow(IShellItemArray** items) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSlideshowOptions(DWORD options, UINT tickMs) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSlideshowOptions(DWORD* options, UINT* tickMs) = 0;
  virtual HRESULT STDMETHODCALLTYPE AdvanceSlideshow(LPCWSTR monitorId, int direction) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStatus(DWORD* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE Enable(BOOL enable) = 0;
};

}  // namespace lumora::win
