// The menu layer: a layered pop-up over the whole screen that hosts the menu movie as a windowless
// control, pushes its frames with per-pixel alpha, forwards input to it and answers hit tests from
// it, and goes between the movie and the menu library (Menu\Emberlink.dll).
//
// Without a windowless movie (no Flash on the system, or a control that will only run in a window
// of its own, which would lay an opaque movie over the icons) the layer is still created with its
// class, title, place and owner, but draws nothing and takes no mouse input.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ansi.h"
#include "base/win/wstr.h"
#include "duskwall/flash_call.h"
#include "duskwall/host_settings.h"
#include "duskwall/menu_layer.h"
#include "duskwall/win/glowpane_dlg.h"
#include "ui/win/ole_site.h"

namespace lumora::host {
namespace {

// The menu library's entry points: plain C functions with the C calling convention.
extern "C" {
typedef const char*(__cdecl* FlashInvokeFn)(const char*);
typedef void(__cdecl* DragFileInRectFn)(const char*, int, int);
typedef void(__cdecl* TwoTextsCb)(const char*, const char*);
typedef int(__cdecl* RectCb)(int, int, int, int);
typedef void(__cdecl* DragIconCb)(const char*, const char*, int, int, int);
typedef void(__cdecl* DragIcon2Cb)(const char*, int, int, int);
typedef void(__cdecl* SetTwoTextsFn)(TwoTextsCb);
typedef void(__cdecl* SetRectFn)(RectCb);
typedef void(__cdecl* SetDragIconFn)(DragIconCb);
typedef void(__cdecl* SetDragIcon2Fn)(DragIcon2Cb);
}

// A path in the ANSI code page, only when the code page holds it unchanged (a mangled path would
// name another file); empty otherwise. On the UTF-8 code page (the system's "Beta: Unicode UTF-8"
// setting or a process manifest asking for it) every path converts, but the best-fit flag and
// the used-default check are refused there, and a character may take up to three bytes.
std::string ExactAnsiPath(const wchar_t* path, UINT length) {
  const UINT codePage = GetACP();
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL lossy = FALSE;
  BOOL* lossyOut = utf8 ? nullptr : &lossy;
  const int size = static_cast<int>(length);
  int n = WideCharToMultiByte(codePage, flags, path, size, nullptr, 0, nullptr, lossyOut);
  if (n <= 0 || lossy) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(codePage, flags, path, size, &out[0], n, nullptr, lossyOut);
  if (n <= 0 || lossy) return std::string();
  out.resize(static_cast<size_t>(n));
  return out;
}

class CFlashWnd;
// The current menu movie: the layer whose movie runs. Callbacks and shortcut calls do nothing
// while it is empty.
CFlashWnd* g_current = nullptr;
DropRect g_dragRect;

std::string Text(const char* ansi) { return ansi ? FromAnsi(ansi) : std::string(); }

// The site of the windowless movie: answers the windowless in-place site on top of our control
// site, and draws into the layer whenever the control asks.
class CWindowlessSite : public win::COleSite {
 public:
  explicit CWindowlessSite(CFlashWnd* layer) : m_layer(layer), m_windowless(this) {}
  void Detach() { m_layer = nullptr; }
  bool m_beforeOk = true;

 protected:
  HRESULT QueryExtra(REFIID iid, void** out) override {
    if (iid == IID_IOleInPlaceSiteWindowless || iid == IID_IOleInPlaceSiteEx) {
      *out = static_cast<IOleInPlaceSiteWindowless*>(&m_windowless);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  bool BeforeActivate() override;

 private:
  struct Windowless final : IOleInPlaceSiteWindowless {
    CWindowlessSite* site;
    explicit Windowless(CWindowlessSite* s) : site(s) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return site->QueryInterface(iid, out); }
    ULONG STDMETHODCALLTYPE AddRef() override { return site->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return site->Release(); }
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivateEx(BOOL* noRedraw, DWORD) override {
      if (noRedraw) *noRedraw = FALSE;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivateEx(BOOL) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE RequestUIActivate() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE CanWindowlessActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCapture() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetCapture(BOOL) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetFocus() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetFocus(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDC(LPCRECT, DWORD, HDC* out) override {
      if (out) *out = nullptr;
      return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE InvalidateRect(LPCRECT, BOOL) override;
    HRESULT STDMETHODCALLTYPE InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AdjustRect(LPRECT) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* r) override {
      if (r) *r = 0;
      return S_FALSE;
    }
  };

  CFlashWnd* m_layer;
  Windowless m_windowless;
};

class CFlashWnd final : public CMenuLayer {
 public:
  CFlashWnd(const std::string& folder, int shortcut0, int shortcut1, const std::string& confPath);
  ~CFlashWnd() override;
  bool Create(HWND owner, const LayerRect& rect);

  void SetShortcutOpen(int set, bool open) override;
  void SetConfPath(const std::string& path) override { m_strConfPath = path; }
  void ExecuteShortcut() override;

  // Calls into the movie; failures are ignored, the answer is not needed.
  void Call(const std::string& request) {
    if (g_current == this && m_site) m_site->CallString(kDispCallFunction, W(request));
  }
  HWND Window() const { return m_hWnd; }
  void Draw();
  bool BeforeShowing();
  HRESULT Play();

  static void __cdecl OnWriteServerFileEnd(const char* a, const char* b) {
    if (g_current) g_current->Call(InvokeWriteServerFileEnd(Text(a), Text(b)));
  }
  static void __cdecl OnSelectedFile(const char* a, const char* b) {
    if (g_current) g_current->Call(InvokeSelectedFile(Text(a), Text(b)));
  }
  static int __cdecl OnDragRect(int x, int y, int width, int height) {
    g_dragRect.Set(x, y, width, height);
    return 1;
  }
  static void __cdecl OnDragIcon(const char* a, const char* b, int c, int d, int e) {
    if (g_current) g_current->Call(InvokeDragIcon(Text(a), Text(b), c, d, e));
  }
  static void __cdecl OnDragIcon2(const char* s, int a, int b, int c) {
    if (g_current) g_current->Call(InvokeDragIcon2(Text(s), a, b, c));
  }

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool CreateMovie();
  void ReleaseMovie();
  void MakeHarmless();
  void OnFlashCall(DISPPARAMS* params);
  void OnDropFiles(HDROP drop);
  void FreeBuffers();

  std::string m_folder;
  std::string m_strMovie, m_strConfPath;
  bool m_bShortcut0Open = false, m_bShortcut1Open = false;
  bool m_bFlash8 = false;
  HWND m_hWnd = nullptr;
  CWindowlessSite* m_site = nullptr;
  IViewObject* m_view = nullptr;
  IViewObjectEx* m_viewEx = nullptr;
  IOleInPlaceObjectWindowless* m_windowless = nullptr;
  HDC m_dc[2] = {};
  HBITMAP m_bitmap[2] = {};
  HGDIOBJ m_old[2] = {};
  uint32_t* m_bits[2] = {};
  int m_bufWidth = 0, m_bufHeight = 0;

  HMODULE m_library = nullptr;
  FlashInvokeFn m_flashInvoke = nullptr;
  DragFileInRectFn m_dragFileInRect = nullptr;
};

HRESULT CWindowlessSite::Windowless::GetWindow(HWND* out) {
  if (!out) return E_POINTER;
  *out = site->m_layer ? site->m_layer->Window() : nullptr;
  return S_OK;
}

HRESULT CWindowlessSite::Windowless::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                                      LPRECT pos, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
  site->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(frame));
  *doc = nullptr;
  RECT rc{};
  HWND hwnd = site->m_layer ? site->m_layer->Window() : nullptr;
  if (hwnd) GetClientRect(hwnd, &rc);
  *pos = rc;
  *clip = rc;
  info->fMDIApp = FALSE;
  info->hwndFrame = hwnd;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT CWindowlessSite::Windowless::InvalidateRect(LPCRECT, BOOL) {
  if (site->m_layer) site->m_layer->Draw();  // every change is one complete layered update
  return S_OK;
}

bool CWindowlessSite::BeforeActivate() { return m_layer && m_layer->BeforeShowing(); }

CFlashWnd::CFlashWnd(const std::string& folder, int shortcut0, int shortcut1, const std::string& confPath)
    : m_folder(folder), m_strConfPath(confPath) {
  // By its full path: a relative name would let the search find another "Menu\Emberlink.dll"
  // below the current folder when the program folder has none.
  const std::wstring library = W(folder + kMenuLibrary);
  m_library = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (m_library) {
    auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(m_library, name)); };
    m_flashInvoke = reinterpret_cast<FlashInvokeFn>(entry("FlashInvoke"));
    m_dragFileInRect = reinterpret_cast<DragFileInRectFn>(entry("DragFileInRect"));
    if (auto f = reinterpret_cast<SetTwoTextsFn>(entry("SetFireWriteServerFileEndCallBack"))) f(&OnWriteServerFileEnd);
    if (auto f = reinterpret_cast<SetTwoTextsFn>(entry("SetFireSelectedFileCallBack"))) f(&OnSelectedFile);
    if (auto f = reinterpret_cast<SetRectFn>(entry("SetFireDragRectCallBack"))) f(&OnDragRect);
    if (auto f = reinterpret_cast<SetDragIconFn>(entry("SetFireDragIconCallBack"))) f(&OnDragIcon);
    if (auto f = reinterpret_cast<SetDragIcon2Fn>(entry("SetFireDragIcon2CallBack"))) f(&OnDragIcon2);
  }
  SetShortcutOpen(0, ShortcutOpens(shortcut0));
  SetShortcutOpen(1, ShortcutOpens(shortcut1));
  m_strMovie = folder + kMenuMovie;
}

CFlashWnd::~CFlashWnd() {
  ReleaseMovie();
  if (m_hWnd) DestroyWindow(m_hWnd);
  FreeBuffers();
  if (m_library) FreeLibrary(m_library);
}

void CFlashWnd::ReleaseMovie() {
  if (g_current == this) g_current = nullptr;  // cleared before the control goes
  if (m_hWnd) DragAcceptFiles(m_hWnd, FALSE);
  if (m_viewEx) m_viewEx->Release();
  if (m_view) m_view->Release();
  if (m_windowless) m_windowless->Release();
  m_viewEx = nullptr;
  m_view = nullptr;
  m_windowless = nullptr;
  if (m_site) {
    m_site->Detach();
    m_site->Close();
    m_site->Release();  // the control may still hold the site; the count keeps it alive
    m_site = nullptr;
  }
}

bool CFlashWnd::Create(HWND owner, const LayerRect& r) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &CFlashWnd::WndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"lumoraFlash";
  RegisterClassExW(&wc);
  // Shown without activation: the layer must never take the focus from the user's window.
  m_hWnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_NOACTIVATE, L"lumoraFlash", L"lumoraFlashWindow",
                           WS_POPUP | WS_CLIPSIBLINGS, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                           nullptr, instance, this);
  if (!m_hWnd) return false;
  SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  if (!CreateMovie()) MakeHarmless();
  return true;
}

void CFlashWnd::MakeHarmless() {
  ReleaseMovie();
  // A movie that failed after it drew: its last frame is replaced by an empty, see-through one.
  if (m_hWnd && m_dc[0] && m_bits[0]) {
    std::fill(m_bits[0], m_bits[0] + static_cast<size_t>(m_bufWidth) * m_bufHeight, 0u);
    RECT wr;
    GetWindowRect(m_hWnd, &wr);
    POINT dst{wr.left, wr.top}, src{0, 0};
    SIZE size{m_bufWidth, m_bufHeight};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(m_hWnd, nullptr, &dst, &size, m_dc[0], &src, 0, &blend, ULW_ALPHA);
  }
  FreeBuffers();
  // A layered window that is never updated still wins the hit test against other programs;
  // transparent, it lets every click through to the desktop below.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

bool CFlashWnd::CreateMovie() {
  CLSID clsid;
  IID events;
  if (FAILED(CLSIDFromString(W(kFlashClsid).c_str(), &clsid)) || FAILED(IIDFromString(W(kFlashEventsIid).c_str(), &events)))
    return false;
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  m_site = new CWindowlessSite(this);
  if (!m_site->Create(clsid, m_hWnd, rc)) return false;
  IOleObject* object = m_site->Object();
  // Only a windowless movie can be transparent; a windowed one would cover the icons. A control
  // that answers the windowless interface yet runs in a window of its own is let go like any
  // other (the caller's ReleaseMovie releases what it answered).
  if (FAILED(object->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&m_windowless))))
    m_windowless = nullptr;
  if (!m_windowless || m_site->ControlWindow()) return false;
  if (FAILED(object->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&m_viewEx))) || !m_viewEx) {
    m_viewEx = nullptr;
    if (FAILED(object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&m_view))) || !m_view) {
      m_view = nullptr;
      return false;
    }
  }
  m_site->Advise(events, [this](DISPID id, DISPPARAMS* params, VARIANT*) {
    if (id == kDispFlashCall) OnFlashCall(params);
  });
  // After activation: the movie, then Play; only a playing movie becomes the current one. A movie
  // that will not load or play is a failure: the layer is then made harmless.
  m_site->PutByName(L"EmbedMovie", L"-1");
  if (FAILED(m_site->PutString(kDispMovie, W(m_strMovie)))) return false;
  if (FAILED(Play())) return false;
  g_current = this;
  ExecuteShortcut();
  SetShortcutOpen(0, m_bShortcut0Open);
  SetShortcutOpen(1, m_bShortcut1Open);
  DragAcceptFiles(m_hWnd, TRUE);
  Draw();
  return true;
}

bool CFlashWnd::BeforeShowing() {
  // The player's version: FlashVersion's high word is the major version.
  if (IDispatch* d = m_site->Dispatch()) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR name = const_cast<LPOLESTR>(L"FlashVersion");
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (SUCCEEDED(d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id)) &&
        SUCCEEDED(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &v,
                            nullptr, nullptr)) &&
        SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4)))
      m_bFlash8 = ((static_cast<uint32_t>(v.lVal) >> 16) & 0xFFFF) == 8;
    VariantClear(&v);
  }
  m_site->PutByName(L"WMode", L"transparent");
  m_site->PutByName(L"Scale", L"showAll");
  m_site->PutByName(L"BackgroundColor", L"0");
  m_site->PutByName(L"EmbedMovie", L"0");
  return true;
}

HRESULT CFlashWnd::Play() {
  IDispatch* d = m_site ? m_site->Dispatch() : nullptr;
  if (!d) return E_FAIL;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR name = const_cast<LPOLESTR>(L"Play");
  HRESULT hr = d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

void CFlashWnd::SetShortcutOpen(int set, bool open) {
  (set == 0 ? m_bShortcut0Open : m_bShortcut1Open) = open;
  Call(InvokeShortcutSet(open ? "openShortcut" : "closeShortcut", set));
}

void CFlashWnd::ExecuteShortcut() {
  if (m_strConfPath.empty() || g_current != this) return;
  std::string bytes;
  FILE* f = _wfopen(W(m_strConfPath).c_str(), L"rb");
  if (!f) return;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  fclose(f);
  std::string request = ShortcutFileRequest(FromAnsi(bytes));  // GBK in the file, the same characters in the movie
  if (!request.empty()) Call(request);
}

void CFlashWnd::OnFlashCall(DISPPARAMS* params) {
  if (!params || params->cArgs < 1 || !m_flashInvoke) return;  // without the library: unanswered
  VARIANT& arg = params->rgvarg[params->cArgs - 1];
  BSTR text = arg.vt == VT_BSTR ? arg.bstrVal : arg.vt == (VT_BSTR | VT_BYREF) && arg.pbstrVal ? *arg.pbstrVal : nullptr;
  std::string request = ToAnsi(text ? U8(text, static_cast<int>(SysStringLen(text))) : std::string());
  const char* answer = m_flashInvoke(request.c_str());
  if (!answer) return;  // no return value
  std::string copy = answer;  // the library's memory: copied, never freed
  if (m_site) m_site->CallString(kDispSetReturnValue, W(FromAnsi(copy)));
}

void CFlashWnd::OnDropFiles(HDROP drop) {
  wchar_t path[MAX_PATH] = {};
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  bool usable = length > 0 && length <= kMaxDropPathChars && DragQueryFileW(drop, 0, path, MAX_PATH) == length;
  POINT pt{};
  DragQueryPoint(drop, &pt);
  DragFinish(drop);
  if (!usable || !m_dragFileInRect || !g_dragRect.Contains(pt.x, pt.y)) return;
  const std::string ansi = ExactAnsiPath(path, length);
  if (!ansi.empty()) m_dragFileInRect(ansi.c_str(), pt.x, pt.y);
}

void CFlashWnd::FreeBuffers() {
  for (int i = 0; i < 2; ++i) {
    if (m_dc[i]) {
      SelectObject(m_dc[i], m_old[i]);
      DeleteDC(m_dc[i]);
    }
    if (m_bitmap[i]) DeleteObject(m_bitmap[i]);
    m_dc[i] = nullptr;
    m_bitmap[i] = nullptr;
    m_bits[i] = nullptr;
  }
  m_bufWidth = m_bufHeight = 0;
}

void CFlashWnd::Draw() {
  if (!m_hWnd || (!m_viewEx && !m_view)) return;
  RECT wr;
  GetWindowRect(m_hWnd, &wr);
  const int width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (width <= 0 || height <= 0) return;
  if (width != m_bufWidth || height != m_bufHeight || !m_dc[0]) {
    FreeBuffers();
    // 32-bit top-down buffers with alpha, whatever the screen's depth: the layer stays
    // see-through and lets clicks through where the movie draws nothing.
    for (int i = 0; i < (m_bFlash8 ? 2 : 1); ++i) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = width;
      bi.bmiHeader.biHeight = -height;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      m_dc[i] = CreateCompatibleDC(nullptr);
      m_bitmap[i] = CreateDIBSection(m_dc[i], &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!m_bitmap[i]) {
        FreeBuffers();
        return;
      }
      m_old[i] = SelectObject(m_dc[i], m_bitmap[i]);
      m_bits[i] = static_cast<uint32_t*>(bits);
    }
    m_bufWidth = width;
    m_bufHeight = height;
  }
  IViewObject* view = m_viewEx ? m_viewEx : m_view;
  RECTL bounds{0, 0, width, height};
  const size_t pixels = static_cast<size_t>(width) * height;
  std::fill(m_bits[0], m_bits[0] + pixels, 0u);
  view->Draw(DVASPECT_TRANSPARENT, -1, nullptr, nullptr, nullptr, m_dc[0], &bounds, nullptr, nullptr, 0);
  if (m_bFlash8 && m_bits[1]) {
    std::fill(m_bits[1], m_bits[1] + pixels, 0xFFFFFFFFu);
    view->Draw(DVASPECT_TRANSPARENT, -1, nullptr, nullptr, nullptr, m_dc[1], &bounds, nullptr, nullptr, 0);
    GdiFlush();
    AlphaFromTwoBuffers(m_bits[0], m_bits[1], pixels);
  }
  GdiFlush();
  POINT dst{wr.left, wr.top}, src{0, 0};
  SIZE size{width, height};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(m_hWnd, nullptr, &dst, &size, m_dc[0], &src, 0, &blend, ULW_ALPHA);
}

LRESULT CALLBACK CFlashWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<CFlashWnd*>(cs->lpCreateParams)->m_hWnd = hwnd;
  }
  auto* self = reinterpret_cast<CFlashWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || msg == WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->m_hWnd = nullptr;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  return self->OnMessage(msg, wParam, lParam);
}

LRESULT CFlashWnd::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCHITTEST: {
      // The point the message names (not the cursor's position now), asked of the movie.
      if (!m_viewEx) return HTTRANSPARENT;
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(m_hWnd, &pt);
      RECT rc;
      GetClientRect(m_hWnd, &rc);
      DWORD hit = HITRESULT_OUTSIDE;
      if (FAILED(m_viewEx->QueryHitPoint(DVASPECT_CONTENT, &rc, pt, 1, &hit))) return HTTRANSPARENT;
      return hit == HITRESULT_HIT ? HTCLIENT : HTTRANSPARENT;
    }
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SIZE:
      if (m_windowless) {
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        m_windowless->SetObjectRects(&rc, &rc);
      }
      return 0;
    case WM_DISPLAYCHANGE: {
      LayerRect r = MenuLayerRect(LOWORD(lParam), HIWORD(lParam));
      SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Draw();
      return 0;
    }
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_DESTROY: DragAcceptFiles(m_hWnd, FALSE); break;
    default:
      if (m_windowless && (msg == WM_SETCURSOR || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR ||
                           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSEWHEEL))) {
        LRESULT result = 0;
        if (m_windowless->OnWindowMessage(msg, wParam, lParam, &result) == S_OK) return result;
      }
  }
  return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

}  // namespace

std::unique_ptr<CMenuLayer> CreateMenuLayer(HWND owner, const std::string& programFolder, int shortcut0,
                                            int shortcut1, const std::string& confPath) {
  auto layer = std::make_unique<CFlashWnd>(programFolder, shortcut0, shortcut1, confPath);
  const LayerRect r = MenuLayerRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!layer->Create(owner, r)) return nullptr;
  return layer;
}

}  // namespace lumora::host
