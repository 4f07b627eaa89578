#pragma once
// The start-up picture shown while the main window prepares itself.
#include <string>

#include "ui/win/dialog.h"
#include "base/win/handles.h"

namespace lumora::win {

class CSplashDlg : public CDialog {
 public:
  CSplashDlg(const std::string& installFolder, int fullScreenWidth, int fullScreenHeight);

 protected:
  BOOL OnInitDialog() override;

 private:
  std::string m_installFolder;
  int m_screenWidth, m_screenHeight;
  UniqueBitmap m_picture;
};

}  // namespace lumora::win
