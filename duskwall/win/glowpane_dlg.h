#pragma once
// The host's dialog, the photo desktop's frame: attached to the shell's desktop where its layout
// allows (see shell_layout.h), it shows the photo desktop. The process lives in a hidden top-level
// window that owns the tray icon and the menu layer and hears the broadcasts a child window never
// gets (the taskbar's restart, display changes, wake-up); the frame goes with the shell's window
// when the shell ends and is made again, while the process, the tray icon and the user's wallpaper
// mark stay.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "base/monitors.h"
#include "base/win/shell_windows.h"
#include "duskwall/attach_machine.h"
#include "duskwall/placement.h"
#include "duskwall/shell_layout.h"
#include "duskwall/win/photo_movie.h"
#include "duskwall/win/wallpaper_mark.h"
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
  // Runs the host until it is told to end (the tray's exit, WM_CLOSE, or WM_QUIT from the suite).
  void Run();

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  bool PreTranslateMessage(MSG& msg) override;
  void OnCancel() override { RequestExit(); }

 private:
  // The hidden top-level window and the run (glowpane_dlg.cpp).
  static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateOwner();
  LRESULT OnOwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void RequestExit();
  void Shutdown();
  std::string SettingsPath() const;
  void SaveUserWallpaper();
  void CloseWidgets();
  void RestoreWallpaper(bool sessionEnding = false);

  // Attaching to the shell's desktop: the machine's steps carried out (glowpane_attach.cpp).
  void Carry(const AttachActions& actions);
  void OnOwnerTimer(UINT_PTR id);
  bool AttachTo(AttachTarget target);
  void PlaceWindow(HWND insertAfter);
  HWND DesktopInsertAfter() const;

  // The photo desktop: the template, the player and its visibility (glowpane_template.cpp).
  void ReapplyTemplate();
  bool ApplyTemplate(const std::string& folderName);
  void CreatePhotoMovie();
  void Reload();
  void CheckVisibility();
  std::string OnFlashCall(const std::string& request);
  void StartTimer();
  void StopTimer();

  // The tray icon, its menu and the menu layer's shortcut sets (glowpane_tray.cpp).
  void CreateMenuLayer();
  void AddTrayIcon();
  void OnTrayNotify(LPARAM mouse);
  void ShowTrayMenu();
  void StartMainProgram();
  void TogglePhoto();
  void ToggleShortcut(int set);
  void OnShortcutState(LPARAM lParam);
  void OnShortcutOpen(LPARAM lParam);
  void SetMenuText(int id, const char* text);

  std::string m_folder;  // program folder, with its backslash
  std::unique_ptr<CPhotoMovie> m_flash;
  std::unique_ptr<CMenuLayer> m_pFlashWnd;
  HMENU m_menu = nullptr;
  NOTIFYICONDATAW m_nid{};
  bool m_trayAdded = false;
  HICON m_icon = nullptr;
  std::string m_strWallpaper;
  UserBackground m_background;  // the user's whole background, kept while the template's shows
  int m_bShortCut0 = 1;
  int m_bShortCut1 = 1;
  bool m_bPhoto = true;
  bool m_bPlaying = true;
  std::string m_strConfig;
  INT_PTR m_nTimer = -1;
  std::string m_strShortcutArg;
  bool m_bFullScreen = false;

  HWND m_owner = nullptr;    // the hidden top-level window the process lives in
  HWND m_parent = nullptr;   // what the frame is attached to; null while top-level
  HWND m_shell = nullptr;    // the shell's window at the last attempt
  win::ShellDesktop m_desk;  // the shell's windows as the last attempt read them
  AttachMachine m_attach;
  bool m_hasPlace = false;
  Rect m_place{};            // the frame on its monitor, virtual-screen coordinates
  std::vector<Monitor> m_monitors;  // the layout the template was last applied for
};

}  // namespace lumora::host
