#include "main_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <thread>

#include "packages/identity.h"
#include "packages/template_install.h"
#include "imaging/image_codec.h"
#include "base/monitors.h"
#include "imaging/smooth_resample.h"
#include "ui/dpi_scale.h"
#include "base/profile.h"
#include "base/maker_site.h"
#include "base/protocol.h"
#include "base/text.h"
#include "packages/win/identity_readers.h"
#include "ui/win/resources.h"
#include "ui/win/window_dpi.h"
#include "base/win/processes.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "lumora/messages.h"
#include "registry_settings.h"
#include "folder_dialog.h"
#include "packages/update_texts.h"
#include "resource.h"
#include "server_check_worker.h"
#include "template_chooser_dlg.h"
#include "template_update_dlg.h"

namespace lumora::win {

namespace {
constexpr int kWindowWidth = 1000, kWindowHeight = 600;
constexpr COLORREF kPanel = RGB(157, 175, 183);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kButtonKey = RGB(124, 161, 177);
constexpr COLORREF kDownloadKey = RGB(69, 133, 169);
constexpr COLORREF kGlyphKey = RGB(0, 0, 0);
constexpr wchar_t kTitle[] = L"Lumora--个性化桌面.屏保软件";
constexpr const char* kDefaultHomePage = kMakerHomePage;  // shared with the widgets
// Posted by the generation's thread: wParam a kProgress* kind, lParam the range for kProgressStart.
constexpr UINT kMsgGenerateProgress = WM_APP + 1;
constexpr WPARAM kProgressStart = 0, kProgressStep = 1, kProgressFinish = 2;
// Posted by the script bridge to itself once the chosen ids wait in m_chosenIds: the download
// starts once the page's call has returned and the chooser has gone. No parameters.
constexpr UINT kMsgStartDownload = WM_APP + 2;
constexpr char kTestPassed[] = "Test Passed";

// The system's rundll32, by its full path: started by bare name it would be searched for in the
// program's folder and the current folder first, where anyone could have put one.
std::wstring SystemRundll32() {
  wchar_t dir[MAX_PATH] = L"";
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(dir, n) + L"\\rundll32.exe";
}

// A picture of the skin for a window at dpi (above 96): from the artwork drawn at the nearest
// scale at or above it, resampled to width100 × height100 scaled. Keyed bitmaps keep their key.
HBITMAP SkinPicture(UINT id, int width100, int height100, int dpi, const COLORREF* key) {
  const ArtworkChoice art = ChooseArtwork(dpi);
  const std::string data = LoadBinResource(id + (art.percent == 150 ? IDR_ART_150 : IDR_ART_200));
  std::optional<Image> picture = DecodeImage(data.data(), data.size());
  if (!picture) return nullptr;
  const int w = ScaleLength(width100, dpi), h = ScaleLength(height100, dpi);
  if (picture->width() != w || picture->height() != h) {
    picture = key ? ResampleKeyed(*picture, {GetRValue(*key), GetGValue(*key), GetBValue(*key)}, w, h)
                  : ResampleSmooth(*picture, w, h);
  }
  return picture->Empty() ? nullptr : ImageToBitmap(*picture);
}

class WaitCursor {
 public:
  WaitCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};
}  // namespace

CMainDlg::CMainDlg() : CDialog(IDD_MAIN_DIALOG) { SwallowEnterEscape(true); }

CMainDlg::~CMainDlg() = default;

void CMainDlg::Prepare() {
  if (m_prepared) return;
  m_prepared = true;
  // The window is not made yet: the primary monitor's scale, where it opens (checked again then).
  if (std::optional<Monitor> primary = PrimaryMonitor()) m_dpi = std::max(primary->dpi, 96);
  LoadBackground();
  m_list.SetDpi(m_dpi);  // before the previews come
  m_fullScreenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
  m_fullScreenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
  m_identity = ReadClientIdentity(true);
  m_paths = InstallPaths::For(ProgramFolder());
  m_serverBase = ReadServerBase(m_paths.installFolder);
  m_homePage = profile::ReadString(m_paths.installFolder + kEditionFile, kEditionSection, "HomePage", kDefaultHomePage, 1024);
  RecoverTemplateInstall(m_paths.templates);  // a template install cut short is put right first
  m_catalogue.Rescan(m_paths.templates, [this](const Image* preview) { return m_list.AddPreview(preview); });
}

BOOL CMainDlg::OnInitDialog() {
  m_icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
  SetIdentity(m_hWnd, protocol::kPropMain);
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }
  Prepare();
  if (WindowDpi(m_hWnd) != m_dpi) {
    m_dpi = WindowDpi(m_hWnd);
    LoadBackground();
    m_list.SetDpi(m_dpi);
  }
  MoveWindow(m_hWnd, CentredOrigin(m_fullScreenWidth, S(kWindowWidth)), CentredOrigin(m_fullScreenHeight, S(kWindowHeight)),
             S(kWindowWidth), S(kWindowHeight), FALSE);
  m_handCursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR));
  PlaceControls();
  CreateCategoryButtons();
  m_list.Setup(kPanel);
  m_list.Fill(m_catalogue.templates);
  CreatePanes();
  ShowWindow(GetDlgItem(IDC_PROGRESS), SW_HIDE);
  SetWindowTextW(m_hWnd, kTitle);
  m_folderLabel.SetText(W(profile::ReadString(m_paths.settings, kSettingsSection, kSettingsPhotoFolderKey, "",
                                              kPhotoFolderBufferChars)));
  StartServerCheck(m_hWnd, m_versionMailbox, m_serverBase, m_identity, true);  // the start never waits for the network
  return TRUE;
}

void CMainDlg::CreatePanes() {
  // Without a browser control the window still starts; the placeholders stay hidden.
  for (auto [pane, id] : {std::pair<SimpleBrowser*, int>{&m_paneTop, IDC_AD_BLOCK1}, {&m_paneBottom, IDC_AD_BLOCK2}}) {
    pane->options.sinkWindowClosing = false;
    if (!pane->CreateFromPlaceholder(m_hWnd, id)) {
      ShowWindow(GetDlgItem(id), SW_HIDE);
      continue;
    }
    ShowWindow(pane->GetSafeHwnd(), SW_HIDE);  // each is revealed by the other's first document
    pane->LoadPageResource(IDR_STARTUP_PAGE);
  }
}

void CMainDlg::OnServerReachable() {
  if (m_paneTop.GetSafeHwnd()) m_paneTop.Navigate(AdPaneUrl(m_serverBase, m_identity, AdBlock::Upper));
  if (m_paneBottom.GetSafeHwnd()) m_paneBottom.Navigate(AdPaneUrl(m_serverBase, m_identity, AdBlock::Lower));
}

void CMainDlg::OnPaneComplete(HWND pane) {
  // Cross-wired: the bottom pane's document reveals the top one and the other way round, so both
  // show once both have a document.
  if (pane == m_paneBottom.GetSafeHwnd() && m_paneTop.GetSafeHwnd()) ShowWindow(m_paneTop.GetSafeHwnd(), SW_SHOW);
  if (pane == m_paneTop.GetSafeHwnd() && m_paneBottom.GetSafeHwnd()) ShowWindow(m_paneBottom.GetSafeHwnd(), SW_SHOW);
}

std::vector<InstalledTemplate> CMainDlg::InstalledList() const {
  std::vector<InstalledTemplate> installed;
  for (const TemplateInfo& t : m_catalogue.templates) installed.push_back({t.id, t.version});
  return installed;
}

void CMainDlg::OnVersionChecked() {
  std::optional<VersionCheckOutcome> outcome = m_versionMailbox->Take();
  if (!outcome) return;  // woken with nothing waiting (a stray or forged message)
  const char* error = nullptr;
  switch (outcome->result) {
    case net::FetchResult::CreateFailed: error = texts::kXmlHttpCreateError; break;
    case net::FetchResult::OpenFailed: error = texts::kXmlHttpOpenError; break;
    case net::FetchResult::BadStatus: error = texts::kXmlHttpStatusError; break;
    case net::FetchResult::SendFailed: return;  // no answer: silent
    case net::FetchResult::Ok: break;
  }
  if (error) {
    MessageBoxW(m_hWnd, W(error).c_str(), W(messages::kCaptionError).c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  AppendNewTemplates(outcome->offers, InstalledList(), m_newTemplates);
  if (m_newTemplates.empty()) return;
  m_tip.SetText(W(Format(texts::kTemplateTip, static_cast<int>(m_newTemplates.size()))));
  ShowWindow(GetDlgItem(IDC_TIP), SW_SHOW);
  ShowWindow(GetDlgItem(IDC_DOWNLOAD), SW_SHOW);
}

void CMainDlg::OnDownloadTemplates() {
  if (m_newTemplates.empty() || m_chooser || m_updating || CTemplateUpdateDlg::WorkerRunning()) return;
  CTemplateChooserDlg chooser(InstalledList(), ChooserUrl(m_serverBase, m_identity));
  m_chooser = &chooser;
  chooser.DoModal(m_hWnd);
  m_chooser = nullptr;
}

void CMainDlg::OnScriptCall(int id, const std::string* text, VARIANT* result) {
  switch (id) {
    case 1:  // IM_IsLumoraBrowser
      ScriptAnswerTrue(result);
      break;
    case 2:  // IM_LumoraClose
      if (m_chooser) m_chooser->Cancel();
      break;
    case 3:  // IM_LumoraTest
      MessageBoxW(m_hWnd, W(kTestPassed).c_str(), L"Lumora", MB_OK);
      break;
    case 4:  // IM_LumoraUpdate: the chooser goes now, the download starts after this call returned
      if (!text) break;
      if (m_chooser) m_chooser->Cancel();
      m_chosenIds = *text;
      PostMessageW(m_hWnd, kMsgStartDownload, 0, 0);
      break;
  }
}

void CMainDlg::DownloadChosenTemplates(const std::string& text) {
  // One update at a time: a second worker would reset the shared cancel flag and share the
  // package file, also while a cancelled one still winds down.
  if (m_updating || CTemplateUpdateDlg::WorkerRunning()) return;
  std::vector<int32_t> ids = SplitChosenIds(text);
  if (ids.empty()) return;
  auto job = std::make_shared<TemplateUpdateJob>();
  job->list = SelectChosenTemplates(m_newTemplates, ids);
  if (job->list.empty()) {
    MessageBoxW(m_hWnd, W(texts::kTemplateChooseValid).c_str(), W(messages::kCaptionHint).c_str(),
                MB_OK | MB_ICONINFORMATION);
    return;
  }
  job->templateFolder = m_paths.templates;
  CTemplateUpdateDlg dialog(job);
  m_updating = true;  // also while its summary box is open and the worker has already ended
  INT_PTR r = dialog.DoModal(m_hWnd);
  m_updating = false;
  // A cancel after a template was installed refreshes too, so the list shows what is on disk and
  // the tip stops offering it.
  if (r != IDOK && job->installed.load() == 0) return;
  ShowWindow(GetDlgItem(IDC_TIP), SW_HIDE);
  ShowWindow(GetDlgItem(IDC_DOWNLOAD), SW_HIDE);
  size_t categories = m_catalogue.categories.size();
  m_catalogue.Rescan(m_paths.templates, [this](const Image* preview) { return m_list.AddPreview(preview); });
  m_list.Fill(m_catalogue.templates);
  if (m_catalogue.categories.size() != categories) {  // a new template brought a new category
    for (auto& button : m_categoryButtons) {
      HWND hwnd = button->GetSafeHwnd();
      button.reset();
      DestroyWindow(hwnd);
    }
    m_categoryButtons.clear();
    m_categoryById.clear();
    CreateCategoryButtons();
  }
  m_newTemplates.clear();
  StartServerCheck(m_hWnd, m_versionMailbox, m_serverBase, m_identity, false);  // on a worker, not this thread
}

bool CMainDlg::PreTranslateMessage(MSG& msg) {
  for (SimpleBrowser* pane : {&m_paneTop, &m_paneBottom}) {
    if (pane->GetSafeHwnd() && pane->PreTranslateMessage(msg)) return true;
  }
  return CDialog::PreTranslateMessage(msg);
}

int CMainDlg::S(int length) const { return ScaleLength(length, m_dpi); }

void CMainDlg::LoadBackground() {
  std::optional<Image> bg;
  if (m_dpi == 96) {
    const std::string data = LoadBinResource(IDR_BACKGROUND);
    bg = DecodeImage(data.data(), data.size());
  }
  HBITMAP bmp = m_dpi == 96 ? (bg ? ImageToBitmap(*bg) : nullptr)
                            : SkinPicture(IDR_BACKGROUND, kWindowWidth, kWindowHeight, m_dpi, nullptr);
  if (!bmp) return;
  m_background.reset(bmp);
  BITMAP info{};
  GetObjectW(bmp, sizeof info, &info);
  m_backgroundSize = {info.bmWidth, info.bmHeight};
}

void CMainDlg::SetupPictureButton(CButtonST& button, int id, int left, int top, int width, int height, UINT normal,
                                  UINT hover, COLORREF transparent) {
  HWND hwnd = GetDlgItem(id);
  MoveWindow(hwnd, S(left), S(top), S(width), S(height), FALSE);
  if (!button.GetSafeHwnd()) {
    SetWindowTextW(hwnd, L"");
    button.Attach(hwnd);
    button.DrawTransparent(true);
  }
  if (m_dpi == 96) {
    button.SetBitmaps(hover, transparent, normal, transparent);
  } else {
    button.SetBitmaps(SkinPicture(hover, width, height, m_dpi, &transparent), transparent,
                      SkinPicture(normal, width, height, m_dpi, &transparent), transparent);
  }
}

void CMainDlg::SetupColourButton(CButtonST& button) {
  button.SetColor(CButtonST::BTNST_COLOR_BK_IN, kPanel, false);
  button.SetColor(CButtonST::BTNST_COLOR_FG_IN, RGB(255, 0, 0), false);
  button.SetColor(CButtonST::BTNST_COLOR_BK_OUT, kPanel, false);
  button.SetColor(CButtonST::BTNST_COLOR_FG_OUT, kWhite, false);
  button.SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, GetSysColor(COLOR_BTNFACE), false);
  button.SetColor(CButtonST::BTNST_COLOR_FG_FOCUS, kWhite, false);
  button.SetBtnCursor(IDC_HAND_CURSOR);
}

void CMainDlg::PlaceControls() {
  m_folderLabel.SubclassDlgItem(IDC_FOLDER_LABEL, m_hWnd);
  m_folderLabel.SetFontName(L"Arial", ANSI_CHARSET).SetTextColor(kWhite).SetTransparent(true);
  SetWindowTextW(GetDlgItem(IDC_LINK_LOGO), L"");
  for (auto [label, id] : {std::pair<CLabel*, int>{&m_logoLink, IDC_LINK_LOGO}, {&m_hiddenLink, IDC_LINK_HIDDEN}}) {
    label->SubclassDlgItem(id, m_hWnd);
    label->SetLink(true, W(m_homePage)).SetTextColor(kWhite).SetFontUnderline(false).SetTransparent(true);
    label->SetLinkCursor(m_handCursor);
  }
  m_categoryCaption.SubclassDlgItem(IDC_CATEGORY_CAPTION, m_hWnd);
  m_categoryCaption.SetTextColor(kWhite).SetTransparent(true);
  m_showAllButton.SubclassDlgItem(IDC_SHOW_ALL, m_hWnd);
  SetupColourButton(m_showAllButton);
  m_tip.SubclassDlgItem(IDC_TIP, m_hWnd);
  m_tip.SetTextColor(kWhite).SetTransparent(true);
  m_progress.SubclassDlgItem(IDC_PROGRESS, m_hWnd);
  m_progress.SetShowText(false);
  m_progress.SetBarColor(RGB(0, 0, 0));
  m_progress.SetBgColor(kPanel);
  m_list.SubclassDlgItem(IDC_TEMPLATE_LIST, m_hWnd);
  LayoutControls();
  ShowWindow(GetDlgItem(IDC_DOWNLOAD), SW_HIDE);
  ShowWindow(GetDlgItem(IDC_TIP), SW_HIDE);
}

// Every place and size is the 100 % layout's, scaled to the window's DPI.
void CMainDlg::LayoutControls() {
  auto place = [this](int id, int l, int t, int w, int h) { MoveWindow(GetDlgItem(id), S(l), S(t), S(w), S(h), FALSE); };
  place(IDC_FOLDER_LABEL, 188, 111, 480, 20);
  m_folderLabel.SetFontSize(13, m_dpi);
  place(IDC_LINK_LOGO, 14, 31, 184, 52);
  place(IDC_LINK_HIDDEN, 928, 58, 64, 20);
  SetupPictureButton(m_chooseButton, IDC_CHOOSE_FOLDER, 681, 97, 121, 45, IDB_CHOOSE_NORMAL, IDB_CHOOSE_HOVER, kButtonKey);
  SetupPictureButton(m_closeButton, IDCANCEL, 986, 2, 11, 11, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, kGlyphKey);
  SetupPictureButton(m_minimizeButton, IDC_MINIMIZE, 971, 2, 11, 11, IDB_MINIMIZE_NORMAL, IDB_MINIMIZE_HOVER, kGlyphKey);
  SetupPictureButton(m_desktopButton, IDC_SET_DESKTOP, 84, 512, 122, 45, IDB_DESKTOP_NORMAL, IDB_DESKTOP_HOVER, kButtonKey);
  SetupPictureButton(m_screensaverButton, IDC_SET_SCREENSAVER, 215, 512, 122, 45, IDB_SCREENSAVER_NORMAL,
                     IDB_SCREENSAVER_HOVER, kButtonKey);
  place(IDC_CATEGORY_CAPTION, 164, 183, 71, 20);
  place(IDC_SHOW_ALL, 229, 178, 32, 20);
  SetupPictureButton(m_downloadButton, IDC_DOWNLOAD, 851, 166, 69, 24, IDB_DOWNLOAD_NORMAL, IDB_DOWNLOAD_HOVER, kDownloadKey);
  place(IDC_TIP, 650, 171, 325, 24);
  place(IDC_TEMPLATE_LIST, 43, 214, 922, 275);
  place(IDC_PROGRESS, 43, 500, 922, 8);
  place(IDC_AD_BLOCK1, 213, 21, 704, 60);
  place(IDC_AD_BLOCK2, 374, 522, 608, 60);
  // The panes take their placeholders' places.
  for (auto [pane, id] : {std::pair<SimpleBrowser*, int>{&m_paneTop, IDC_AD_BLOCK1}, {&m_paneBottom, IDC_AD_BLOCK2}}) {
    if (!pane->GetSafeHwnd()) continue;
    RECT rc{};
    GetWindowRect(GetDlgItem(id), &rc);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    MoveWindow(pane->GetSafeHwnd(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, FALSE);
  }
}

void CMainDlg::OnDpiChanged(int dpi, const RECT* suggested) {
  m_dpi = std::max(dpi, 96);
  // Where the system suggests (its rectangle keeps the window under the mouse), in the new size.
  RECT now{};
  GetWindowRect(m_hWnd, &now);
  const RECT& at = suggested ? *suggested : now;
  SetWindowPos(m_hWnd, nullptr, at.left, at.top, S(kWindowWidth), S(kWindowHeight), SWP_NOZORDER | SWP_NOACTIVATE);
  LoadBackground();
  LayoutControls();
  for (auto& button : m_categoryButtons) {
    HWND hwnd = button->GetSafeHwnd();
    button.reset();
    DestroyWindow(hwnd);
  }
  m_categoryButtons.clear();
  m_categoryById.clear();
  CreateCategoryButtons();
  m_list.SetDpi(m_dpi);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMainDlg::CreateCategoryButtons() {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
  for (const CategoryButton& b : LayoutCategoryButtons(m_catalogue.categories)) {
    auto button = std::make_unique<CButtonST>();
    RECT rc{S(b.left), S(b.top), S(b.right), S(b.bottom)};
    if (!button->Create(m_hWnd, b.id, W(b.name).c_str(), rc, font)) continue;
    SetupColourButton(*button);
    m_categoryById[b.id] = b.name;
    m_categoryButtons.push_back(std::move(button));
  }
}

bool CMainDlg::OnCommand(int id, int code, HWND control) {
  auto category = m_categoryById.find(id);
  if (category != m_categoryById.end()) {
    m_catalogue.Filter(category->second);
    m_list.Fill(m_catalogue.templates);
  }
  switch (id) {
    case IDC_SET_DESKTOP: OnSetDesktop(); return true;
    case IDC_CHOOSE_FOLDER: OnChooseFolder(); return true;
    case IDC_SET_SCREENSAVER: OnSetScreensaver(); return true;
    case IDC_SHOW_ALL:
      m_catalogue.ShowAll();
      m_list.Fill(m_catalogue.templates);
      return true;
    case IDC_MINIMIZE: ShowWindow(m_hWnd, SW_MINIMIZE); return true;
    case IDC_DOWNLOAD: OnDownloadTemplates(); return true;
  }
  return CDialog::OnCommand(id, code, control);
}

bool CMainDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_SERVER_REACHABLE:
      OnServerReachable();
      result = 0;
      return true;
    case WM_VERSION_CHECKED:
      OnVersionChecked();
      return true;
    case kMsgStartDownload: {
      std::optional<std::string> ids = std::move(m_chosenIds);
      m_chosenIds.reset();
      if (ids) DownloadChosenTemplates(*ids);  // nothing waiting: a stray or forged message
      return true;
    }
    case WM_NOTIFY: {
      auto* note = reinterpret_cast<BrowserNotification*>(lParam);
      if (!note) return false;
      HWND from = note->hdr.hwndFrom;
      if (!from || (from != m_paneTop.GetSafeHwnd() && from != m_paneBottom.GetSafeHwnd())) return false;
      if (note->hdr.code == browser::NotifyDocumentComplete) OnPaneComplete(from);
      result = 0;
      return true;
    }
    case kWmDpiChanged:  // dragged onto a monitor of another scale
      OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      result = 0;
      return true;
    case WM_NCHITTEST:  // drag the window by any point of its surface
      result = HTCAPTION;
      return true;
    case WM_ERASEBKGND: {
      if (m_background) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        UniqueMemDc mem(CreateCompatibleDC(dc));
        SelectInDc sel(mem.get(), m_background.get());
        BitBlt(dc, 0, 0, m_backgroundSize.cx, m_backgroundSize.cy, mem.get(), 0, 0, SRCCOPY);
      }
      result = TRUE;
      return true;
    }
    case WM_PAINT:
      if (IsIconic(m_hWnd)) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        DrawIcon(dc, (rc.right - cx + 1) / 2, (rc.bottom - cy + 1) / 2, m_icon);
        EndPaint(m_hWnd, &ps);
        result = 0;
        return true;
      }
      return false;
    case WM_SETCURSOR:
      if (!m_busy) return false;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      result = TRUE;
      return true;
    case kMsgGenerateProgress:
      OnGenerateProgress(wParam, lParam);
      result = 0;
      return true;
    case WM_QUERYDRAGICON:
      result = reinterpret_cast<LRESULT>(m_icon);
      return true;
  }
  return false;
}

void CMainDlg::OnDestroy() { RemoveIdentity(m_hWnd, protocol::kPropMain); }

std::string CMainDlg::PhotoFolder() const { return U8(m_folderLabel.GetText()); }

void CMainDlg::Message(const std::string& text, const std::string& caption) {
  MessageBoxW(m_hWnd, W(text).c_str(), W(caption).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CMainDlg::MessageFromTable(UINT textId, UINT captionId) {
  MessageBoxW(m_hWnd, LoadStringResource(textId).c_str(), LoadStringResource(captionId).c_str(),
              MB_OK | MB_ICONINFORMATION);
}

void CMainDlg::OnChooseFolder() {
  CFolderDialog dlg(nullptr, nullptr, nullptr, BIF_RETURNONLYFSDIRS);
  if (dlg.DoModal() == IDOK) m_folderLabel.SetText(dlg.GetFolderPath());
}

void CMainDlg::RunKeepingWindowAlive(const std::function<void()>& work) {
  UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!done) {
    work();
    return;
  }
  EnableWindow(m_hWnd, FALSE);  // no input until the end; painting and messages go on
  std::thread worker;
  try {
    worker = std::thread([&] {
      work();
      SetEvent(done.get());
    });
  } catch (const std::system_error&) {
    work();
    SetEvent(done.get());
  }
  HANDLE wait = done.get();
  bool quit = false;
  WPARAM quitCode = 0;
  while (MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  if (worker.joinable()) worker.join();
  MSG msg;  // the last steps, posted just before the end
  while (PeekMessageW(&msg, m_hWnd, kMsgGenerateProgress, kMsgGenerateProgress, PM_REMOVE)) DispatchMessageW(&msg);
  EnableWindow(m_hWnd, TRUE);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

void CMainDlg::OnGenerateProgress(WPARAM kind, LPARAM value) {
  HWND bar = m_progress.GetSafeHwnd();
  switch (kind) {
    case kProgressStart:
      m_progress.SetRange(0, static_cast<int>(value));
      m_progress.SetStep(1);
      m_progress.SetPos(0);
      ShowWindow(bar, SW_SHOW);
      UpdateWindow(bar);
      break;
    case kProgressStep: m_progress.StepIt(); break;
    case kProgressFinish: ShowWindow(bar, SW_HIDE); break;
  }
}

bool CMainDlg::GenerateInto(const std::string& target, std::string& pagePath, int* unreadable) {
  if (PhotoFolder().empty()) {
    MessageFromTable(IDS_CHOOSE_FOLDER, IDS_HINT);
    return false;
  }
  std::string selected = m_list.SelectedFolder();
  const TemplateInfo* chosen = selected.empty() ? nullptr : m_catalogue.FindByFolder(selected);
  if (!chosen) {
    MessageFromTable(IDS_CHOOSE_TEMPLATE, IDS_HINT);
    return false;
  }
  TemplateInfo tpl = *chosen;  // the generation works on a copy
  // The generation runs on a thread of its own and reports its progress by posted messages.
  HWND hwnd = m_hWnd;
  GenerateProgress progress;
  progress.start = [hwnd](int range) { PostMessageW(hwnd, kMsgGenerateProgress, kProgressStart, range); };
  progress.step = [hwnd] { PostMessageW(hwnd, kMsgGenerateProgress, kProgressStep, 0); };
  progress.finish = [hwnd] { PostMessageW(hwnd, kMsgGenerateProgress, kProgressFinish, 0); };
  // One converting worker per core; the generation's thread writes the photos in order.
  unsigned workers = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  const std::string photoFolder = PhotoFolder();
  // The photo desktop's monitor in physical pixels (asked per-monitor aware, though this window
  // is not), so the photos are as large as the host's frame comes out on it.
  const std::optional<Monitor> monitor =
      target == m_paths.wallpaper
          ? ChooseMonitor(ListMonitors(), profile::ReadString(m_paths.hostSettings, kHostSettingsSection, kHostMonitorKey))
          : std::nullopt;
  GenerateStatus status = GenerateStatus::Ok;
  RunKeepingWindowAlive([&] {
    // The page variant goes by the width in logical pixels, as it did when the system scaled the window.
    status = Generate(photoFolder, m_paths.share, target, tpl, pagePath, MulDiv(m_fullScreenWidth, 96, m_dpi), progress, nullptr, workers,
                      unreadable, monitor ? &*monitor : nullptr);
  });
  if (status != GenerateStatus::Ok) {
    UserMessage m = MessageFor(status);
    if (m.text) Message(m.text, m.caption);
    return false;
  }
  return true;
}

void CMainDlg::OnSetDesktop() {
  if (m_busy) return;  // a second press queued while the first runs
  m_busy = true;
  WaitCursor wait;
  std::string page;
  int unreadable = 0;
  if (GenerateInto(m_paths.wallpaper, page, &unreadable)) {
    WritePhotoFolder(m_paths.settings, PhotoFolder());
    // Without "Photo" = "1" the host would start with the photo show off: that is no success.
    if (!profile::WriteString(m_paths.hostSettings, kHostSettingsSection, kHostPhotoKey, "1")) {
      Message(messages::kSettingsWriteFailed, messages::kCaptionError);
    } else {
      // A host that already runs is told to reload by the new host process itself.
      StartHidden(W(m_paths.host), L"\"" + W(m_paths.host) + L"\"");
      Message(DesktopDoneText(unreadable), messages::kCaptionHint);
      ShowDesktop();
      RegisterHostAutostart(m_paths.host);
    }
  }
  m_busy = false;
}

void CMainDlg::OnSetScreensaver() {
  if (m_busy) return;
  m_busy = true;
  WaitCursor wait;
  std::string page;
  if (GenerateInto(m_paths.screensaver, page) && StoreScreensaverPage(m_hWnd, page)) {
    WritePhotoFolder(m_paths.settings, PhotoFolder());
    // The system takes the rest of the line as the path, so it stays unquoted even with blanks.
    StartHidden(SystemRundll32(), W(std::string(protocol::kCmdInstallScreensaver) + m_paths.screensaverProgram));
  }
  m_busy = false;
}

}  // namespace lumora::win
