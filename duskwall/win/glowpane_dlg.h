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
#include "duskwall/placement.h"
#include "duskwall/shell_layout.h"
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
  static LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateOwner();
  LRESULT OnOwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void RequestExit();
  void Shutdown();
  // Attaching: a round of attempts on a timer, each reading the shell's layout afresh.
  void StartAttach();
  bool TryAttach();
  void AttachTo(HWND parent, AttachTarget target, HWND view);
  void Detach();
  void AttachDone();
  void PlaceWindow(HWND insertAfter);
  HWND DesktopInsertAfter() const;
  void OnFrameLost();
  void OnShellRestart();
  void NoteDisplayChange();
  void OnDisplaySettled();
  void ReapplyTemplate();
  std::string SettingsPath() const;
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

  HWND m_owner = nullptr;   // the hidden top-level window the process lives in
  HWND m_parent = nullptr;  // what the frame is attached to; null while top-level
  HWND m_shell = nullptr;   // the shell's window at the last attempt
  bool m_shellGone = false; // the frame went with the shell's window since the last restart
  AttachMode m_attachMode = AttachMode::Auto;
  bool m_started = false;   // the one-time start-up is done
  bool m_exit = false;      // the run ends
  bool m_closing = false;   // the frame is being destroyed by the host itself
  bool m_remaking = false;  // the attached frame is destroyed to be made again top-level
  bool m_attaching = false;
  bool m_placeholderStarted = false;
  bool m_layerAsked = false;
  bool m_reapply = false;   // the template is applied again once the round of attempts is over
  unsigned long long m_attachRound = 0;
  bool m_hasPlace = false;
  Rect m_place{};           // the frame on its monitor, virtual-screen coordinates
  std::vector<Monitor> m_monitors;  // the layout the template was last applied for
  Debounce m_settle;
  ShellRestarts m_restarts;
};

}  // namespace lumora::host
