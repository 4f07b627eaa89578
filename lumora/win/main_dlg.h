#pragma once
// The main window: photo folder, template list with categories, and the desktop and screensaver
// commands.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/win/button_st.h"
#include "ui/win/dialog.h"
#include "base/win/handles.h"
#include "ui/win/label.h"
#include "packages/identity.h"
#include "ui/win/text_progress.h"
#include "ui/win/simple_browser.h"
#include "packages/template_offers.h"
#include "lumora/generate.h"
#include "lumora/install_paths.h"
#include "lumora/templates.h"
#include "server_check_worker.h"
#include "template_list.h"

namespace lumora::win {

class CMainDlg : public CDialog {
 public:
  CMainDlg();
  ~CMainDlg() override;
  // The one-time preparation: background, screen size, paths, template catalogue. Runs while the
  // splash is up; the window's initialisation calls it again without effect.
  void Prepare();
  int fullScreenWidth() const { return m_fullScreenWidth; }
  int fullScreenHeight() const { return m_fullScreenHeight; }
  const std::string& installFolder() const { return m_paths.installFolder; }
  const ClientIdentity& identity() const { return m_identity; }
  // The script bridge's actions (window.external of every page of the program).
  void OnScriptCall(int id, const std::string* text, VARIANT* result);

 protected:
  BOOL OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void OnDestroy() override;
  bool PreTranslateMessage(MSG& msg) override;

 private:
  void PlaceControls();
  // Sizes, places and skins every control for m_dpi (again after a move to another monitor).
  void LayoutControls();
  void LoadBackground();
  void OnDpiChanged(int dpi, const RECT* suggested);
  void CreateCategoryButtons();
  void SetupPictureButton(CButtonST& button, int id, int left, int top, int width, int height, UINT normal,
                          UINT hover, COLORREF transparent);
  int S(int length) const;  // a length of the 100 % layout at m_dpi
  void SetupColourButton(CButtonST& button);
  void OnChooseFolder();
  void OnSetDesktop();
  void OnSetScreensaver();
  // The steps both commands share: label and selection checks, then the generation into target.
  // False when the command stops (its message has been shown).
  bool GenerateInto(const std::string& target, std::string& pagePath, int* unreadable = nullptr);
  // Runs work on a thread of its own while this thread keeps the window painting and answering;
  // the window takes no input until the work is done.
  void RunKeepingWindowAlive(const std::function<void()>& work);
  void OnGenerateProgress(WPARAM kind, LPARAM value);
  // Server features: the panes, the version check's outcome, the chooser and the download.
  void CreatePanes();
  void OnServerReachable();
  void OnPaneComplete(HWND pane);
  void OnVersionChecked();
  void OnDownloadTemplates();
  void DownloadChosenTemplates(const std::string& ids);
  std::vector<InstalledTemplate> InstalledList() const;
  std::string PhotoFolder() const;
  void Message(const std::string& text, const std::string& caption);
  void MessageFromTable(UINT textId, UINT captionId);

  bool m_prepared = false;
  int m_dpi = 96;  // the window's: per-monitor aware, it draws its skin for the monitor it is on
  bool m_busy = false;  // a generation command runs: another one that arrives meanwhile is ignored
  int m_fullScreenWidth = 0, m_fullScreenHeight = 0;
  ClientIdentity m_identity;  // sent with every request to the server
  InstallPaths m_paths;
  std::string m_homePage;
  UniqueBitmap m_background;
  SIZE m_backgroundSize{};
  HICON m_icon = nullptr;
  Catalogue m_catalogue;
  CTemplateListCtrl m_list;
  CLabel m_folderLabel, m_logoLink, m_hiddenLink, m_categoryCaption, m_tip;
  CButtonST m_chooseButton, m_closeButton, m_minimizeButton, m_desktopButton, m_screensaverButton,
      m_showAllButton, m_downloadButton;
  std::vector<std::unique_ptr<CButtonST>> m_categoryButtons;
  std::map<int, std::string> m_categoryById;
  CTextProgressCtrl m_progress;
  HCURSOR m_handCursor = nullptr;
  std::string m_serverBase;
  SimpleBrowser m_paneTop, m_paneBottom;  // ids 1008 and 1007
  bool m_topCompleted = false, m_bottomCompleted = false;
  std::vector<TemplateOffer> m_newTemplates;
  // What the window's messages only announce: the version check's outcome, left by its worker,
  // and the ids the chooser's page handed over.
  std::shared_ptr<VersionCheckMailbox> m_versionMailbox = std::make_shared<VersionCheckMailbox>();
  std::optional<std::string> m_chosenIds;
  class CTemplateChooserDlg* m_chooser = nullptr;  // while the chooser runs
  bool m_updating = false;                         // while the download dialog runs
};

}  // namespace lumora::win
