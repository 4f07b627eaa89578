#include "splash_dlg.h"

#include "imaging/image_codec.h"
#include "ui/win/resources.h"
#include "lumora/install_paths.h"
#include "resource.h"

namespace lumora::win {

namespace {
constexpr int kSplashWidth = 445, kSplashHeight = 322;
}

CSplashDlg::CSplashDlg(const std::string& installFolder, int fullScreenWidth, int fullScreenHeight)
    : CDialog(IDD_SPLASH), m_installFolder(installFolder), m_screenWidth(fullScreenWidth), m_screenHeight(fullScreenHeight) {}

BOOL CSplashDlg::OnInitDialog() {
  MoveWindow(m_hWnd, CentredOrigin(m_screenWidth, kSplashWidth), CentredOrigin(m_screenHeight, kSplashHeight),
             kSplashWidth, kSplashHeight, FALSE);
  HWND picture = GetDlgItem(IDC_SPLASH_PICTURE);
  MoveWindow(picture, 0, 0, kSplashWidth, kSplashHeight, FALSE);
  // The install folder may bring its own picture; otherwise the built-in one.
  std::optional<Image> image = LoadImageFile(m_installFolder + kSplashOverride);
  if (!image) {
    std::string data = LoadBinResource(IDR_SPLASH);
    image = DecodeImage(data.data(), data.size());
  }
  if (image) {
    m_picture.reset(ImageToBitmap(*image));
    HGDIOBJ old = reinterpret_cast<HGDIOBJ>(
        SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_picture.get())));
    if (old && old != m_picture.get()) DeleteObject(old);
  }
  return TRUE;
}

}  // namespace lumora::win
