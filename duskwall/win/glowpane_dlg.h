#pragma once
// The host's one dialog: attached behind the desktop icons, it shows the photo desktop, owns the
// tray icon and (from the menu layer's issue on) the menu layer.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "duskwall/win/photo_movie.h"
#include "ui/win/dialog.h"

namespace lumora::host {

// The transparent full-screen menu layer over the desktop. Built by its own part of the host; the
// dialog only creates it, forwards the shortcut switches and deletes it at exit.
class CMenuLayer {
 public:
  virtual ~CMenuLayer() = default;
  virtual void SetShortcutOpen(int set, bool open) = 0;
  // The shortcut file to hand to the movie (now, or as soon as it runs).
  virtual void SetConfPath(const std::string& path) = 0;
  virtual void ExecuteShortcut() = 0;
};

// The layer over the whole screen of the dialog's owner; null only when its window cannot exist.
std::unique_ptr<CMenuLayer> CreateMenuLayer(HWND owner, const std::string& programFolder, int shortcut0,
                                            int shortcut1, const std::string& confPath);

class CGlowpaneDlg : public win::CDialog {
 public:
  explicit CGlowpaneDlg(std::string shortcutArg);

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PreTranslateMessage(MSG& msg) override;

 private:
  std::string SettingsPath() const;
  void AttachToDesktop();
  void SaveUserWallpaper();
  bool ApplyTemplate(const std::string& folderName);
  void CreatePhotoMovie();
  void CreateMenuLayer();
  void AddTrayIcon();
  void OnTrayNotify(LPARAM mouse);
  void ShowTrayMenu();
  void StartMainProgram();
  void TogglePhoto();
  void ToggleShortcut(int set);
  void OnShortcutState(LPARAM lParam);
  void Reload();
  void CheckVisibility();
  std::string OnFlashCall(const std::string& request);
  void SetMenuText(int id, const char* text);
  void CloseWidgets();
  void RestoreWallpaper(bool sessionEnding = false);
  void StartTimer();
  void StopTimer();

  std::string m_folder;  // program folder, with its backslash
  std::unique_ptr<CPhotoMovie> m_flash;
  std::unique_ptr<CMenuLayer> m_pFlashWnd;
  HMENU m_menu = nullptr;
  NOTIFYICONDATAW m_nid{};
  bool m_trayAdded = false;
  HICON m_icon = nullptr;
  std::string m_strWallpaper;
  int m_bShortCut0 = 1;
  int m_bShortCut1 = 1;
  bool m_bPhoto = true;
  bool m_bPlaying = true;
  std::string m_strConfig;
  INT_PTR m_nTimer = -1;
  std::string m_strShortcutArg;
  bool m_bFullScreen = false;
};

}  // namespace lumora::host
