// Stand-in for the Flash control, which exists nowhere any more: an in-process COM server that the
// Wine tests register under the Flash class identifier. It implements what the desktop host uses
// (in-place activation in the host's window, the dispatch interface with the host's identifiers,
// properties by name, the FlashCall event over a connection point) and
//   - appends every property put and call to the file named by LUMORA_FLASH_LOG, one per line:
//       create / activate / close
//       put <Name>=<value>
//       call <Name> <argument>
//       FlashCall <request>  (raised on request, see below)
//       key <virtual key code>  (a key pressed in the movie: it asks the dialog for every key)
//   - raises FlashCall with the text of a WM_COPYDATA sent to its window (dwData 197); what the
//     host answers arrives as "call SetReturnValue <answer>";
//   - draws its movie path and last call, so a screenshot shows it.
// Asked as a real windowless control is asked (the client site offers the windowless in-place site
// and agrees to windowless activation), it runs without a window of its own: it logs
// "activate windowless", "message <msg> <x>,<y>" for the input it is handed, and its transparent
// aspect is a panel (kPanel) with the movie path and the last call over a half-transparent band
// (kBand) and nothing else; premultiplied alpha for a player of version 9 or later, for version 8
// drawn over the buffer without touching alpha. It asks the site to redraw after every change.
// A left button release raises FlashCall "<invoke name=\"onClick\" ...>" with the point.
// LUMORA_FLASH_VERSION sets the version (default 10): its major part is what FlashVersion reports,
// and GetVariable("$version") answers as a player does, "WIN 32,0,0,371" for "32.0.0.371" (parts
// left out are 0); "none" makes GetVariable fail, so the host has only the DLL's file version
// (11.2.202.235) to go by. LUMORA_FLASH_WINDOWLESS=0 makes it refuse windowless activation, as an old
// player would, and LUMORA_FLASH_WINDOWLESS=window makes it answer the windowless interfaces yet
// activate in a window of its own. LUMORA_FLASH_FAIL=Movie or =Play makes that property put or call
// fail. "free [<movie>]" is logged when the last reference goes.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/win/wstr.h"

namespace {

const CLSID kClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID kEvents = {0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr wchar_t kWindowClass[] = L"LumoraFlashStandin";
LONG g_objects = 0;
HINSTANCE g_module = nullptr;

struct Name {
  const wchar_t* name;
  DISPID id;
};
// The host's fixed identifiers, and our own for the settings it sets by name.
const Name kNames[] = {
    {L"Movie", 102},          {L"FlashVars", 170},      {L"AllowFullScreen", 202}, {L"CallFunction", 198},
    {L"SetReturnValue", 199}, {L"WMode", 1001},         {L"Play", 1002},           {L"Loop", 1003},
    {L"Quality", 1004},       {L"Menu", 1005},          {L"AllowScriptAccess", 1006}, {L"Scale", 1007},
    {L"DeviceFont", 1008},    {L"EmbedMovie", 1009},    {L"SeamlessTabbing", 1010}, {L"AllowNetworking", 1011},
    {L"Base", 1012},          {L"BGColor", 1013},       {L"FlashVersion", 1014},   {L"BackgroundColor", 1015},
    {L"GetVariable", 1016},
};

// The windowless control's content, in its own client coordinates.
const RECT kPanel{100, 100, 500, 300};
const RECT kBand{100, 300, 500, 340};

int EnvInt(const wchar_t* name, int def) {
  wchar_t buf[32];
  return GetEnvironmentVariableW(name, buf, 32) ? _wtoi(buf) : def;
}

std::wstring EnvText(const wchar_t* name) {
  wchar_t buf[64];
  DWORD n = GetEnvironmentVariableW(name, buf, 64);
  return n > 0 && n < 64 ? std::wstring(buf, n) : std::wstring();
}

const wchar_t* NameOf(DISPID id) {
  for (const Name& n : kNames)
    if (n.id == id) return n.name;
  return L"?";
}

void Log(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"LUMORA_FLASH_LOG", path, MAX_PATH)) return;
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = lumora::U8(line) + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring TextOf(const VARIANT& v) {
  VARIANT s;
  VariantInit(&s);
  std::wstring out;
  if (SUCCEEDED(VariantChangeType(&s, const_cast<VARIANT*>(&v), 0, VT_BSTR)) && s.bstrVal) out = s.bstrVal;
  VariantClear(&s);
  return out;
}

class Control;

// The FlashCall connection point; shares the control's count.
class Point final : public IConnectionPoint {
 public:
  explicit Point(Control* c) : m_control(c) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* out) override {
    *out = kEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    IDispatch* d = nullptr;
    if (!sink || FAILED(sink->QueryInterface(kEvents, reinterpret_cast<void**>(&d))) || !d)
      return CONNECT_E_CANNOTCONNECT;
    m_sinks.push_back(d);
    *cookie = static_cast<DWORD>(m_sinks.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    if (cookie == 0 || cookie > m_sinks.size() || !m_sinks[cookie - 1]) return CONNECT_E_NOCONNECTION;
    m_sinks[cookie - 1]->Release();
    m_sinks[cookie - 1] = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
  std::vector<IDispatch*> m_sinks;

 private:
  Control* m_control;
};

class Control final : public IOleObject,
                public IOleInPlaceObjectWindowless,
                public IViewObjectEx,
                public IPersistStreamInit,
                public IDispatch,
                public IConnectionPointContainer {
 public:
  Control() { InterlockedIncrement(&g_objects); }
  ~Control() {
    for (IDispatch* d : m_point.m_sinks)
      if (d) d->Release();
    if (m_windowless) m_windowless->Release();
    if (m_hwnd) DestroyWindow(m_hwnd);
    Log(m_movie.empty() ? L"free" : L"free " + m_movie);
    InterlockedDecrement(&g_objects);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow) *out = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if (iid == IID_IOleInPlaceObjectWindowless && m_offerWindowless)
      *out = static_cast<IOleInPlaceObjectWindowless*>(this);
    else if ((iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx) && m_offerWindowless)
      *out = static_cast<IViewObjectEx*>(this);
    else if (iid == IID_IPersistStreamInit || iid == IID_IPersist) *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IDispatch) *out = static_cast<IDispatch*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&m_refs);
    if (n == 0) delete this;
    return n;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    if (m_site) m_site->Release();
    m_site = site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    *out = m_site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    Log(L"close");
    if (m_windowless) m_windowless->Release();
    m_windowless = nullptr;
    if (m_hwnd) DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
    if (m_hwnd || m_windowless) return S_OK;
    IOleInPlaceSite* ip = nullptr;
    IOleClientSite* s = site ? site : m_site;
    IOleInPlaceSiteWindowless* wl = nullptr;
    if (m_offerWindowless && !m_windowOnly && s &&
        SUCCEEDED(s->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&wl))) && wl) {
      if (wl->CanWindowlessActivate() == S_OK && wl->CanInPlaceActivate() == S_OK) {
        BOOL noRedraw = FALSE;
        wl->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        m_windowless = wl;
        Log(L"activate windowless");
        Redraw();
        return S_OK;
      }
      wl->Release();
    }
    if (!s || FAILED(s->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&ip))) || !ip) return E_FAIL;
    bool ok = ip->CanInPlaceActivate() == S_OK;
    if (ok) ip->OnInPlaceActivate();
    HWND host = parent;
    ip->GetWindow(&host);
    ip->Release();
    if (!ok) return E_FAIL;
    RECT r = rect ? *rect : RECT{0, 0, 100, 100};
    m_hwnd = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, host, nullptr, g_module, this);
    Log(L"activate");
    return m_hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* out) override {
    *out = kClsid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = m_hwnd;
    return m_hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT) override {
    if (m_hwnd && pos) MoveWindow(m_hwnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IOleInPlaceObjectWindowless
  HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) override {
    if (result) *result = 0;
    if (msg < WM_MOUSEFIRST || msg > WM_MOUSEWHEEL) return S_FALSE;
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    Log(L"message " + std::to_wstring(msg) + L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
    if (msg == WM_LBUTTONUP)
      RaiseFlashCall(L"<invoke name=\"onClick\" returntype=\"xml\"><arguments><number>" + std::to_wstring(x) +
                     L"</number><number>" + std::to_wstring(y) + L"</number></arguments></invoke>");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // IViewObjectEx
  HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                 LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (!dc || !bounds) return E_INVALIDARG;
    DIBSECTION dib{};
    HGDIOBJ bmp = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bmp || GetObjectW(bmp, sizeof dib, &dib) != sizeof dib || dib.dsBm.bmBitsPixel != 32 || !dib.dsBm.bmBits)
      return E_FAIL;  // a 32-bit buffer is all the layer ever hands us
    HBRUSH brush = CreateSolidBrush(RGB(40, 60, 90));
    FillRect(dc, &kPanel, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    std::wstring text = L"Flash stand-in " + std::to_wstring(m_version) + L"\n" + m_movie + L"\n" + m_lastCall;
    RECT rc = kPanel;
    InflateRect(&rc, -6, -6);
    DrawTextW(dc, text.c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
    GdiFlush();
    auto* px = static_cast<uint32_t*>(dib.dsBm.bmBits);
    const int width = dib.dsBm.bmWidth, height = std::abs(dib.dsBm.bmHeight);
    auto at = [&](int x, int y) -> uint32_t& { return px[static_cast<size_t>(y) * width + x]; };
    for (int y = kPanel.top; y < kBand.bottom && y < height; ++y)
      for (int x = kPanel.left; x < kPanel.right && x < width; ++x) {
        uint32_t& p = at(x, y);
        if (y < kPanel.bottom) {
          if (m_version >= 9) p |= 0xFF000000u;  // opaque
        } else if (m_version >= 9) {
          p = 0x80800000u;  // red at half alpha, premultiplied
        } else {
          // Half red over whatever lies below; the alpha byte stays as it is.
          const uint32_t r = (((p >> 16) & 0xFF) + 0xFF) / 2, g = ((p >> 8) & 0xFF) / 2, b = (p & 0xFF) / 2;
          p = (p & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
      }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override {
    if (status) *status = VIEWSTATUS_OPAQUE * 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD, LPCRECT, POINT pt, LONG, DWORD* hit) override {
    if (!hit) return E_POINTER;
    const bool in = (pt.x >= kPanel.left && pt.x < kPanel.right && pt.y >= kPanel.top && pt.y < kBand.bottom);
    *hit = in ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
    return E_NOTIMPL;
  }

  void Redraw() {
    if (m_windowless) m_windowless->InvalidateRect(nullptr, FALSE);
    else if (m_hwnd) InvalidateRect(m_hwnd, nullptr, TRUE);
  }

  // IPersistStreamInit
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    *out = kClsid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Log(L"create");
    return S_OK;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      for (const Name& n : kNames)
        if (_wcsicmp(n.name, names[i]) == 0) ids[i] = n.id;
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (id == 1014) {  // FlashVersion: the major version in the high word
      Log(L"call FlashVersion");
      if (result) {
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = m_version << 16;
      }
      return S_OK;
    }
    if (id == 1016 && params && params->cArgs == 1) {  // GetVariable: only "$version" is known
      std::wstring name = TextOf(params->rgvarg[0]);
      Log(L"call GetVariable " + name);
      if (name != L"$version" || VersionText() == L"WIN none,0,0,0") return E_FAIL;
      if (result) {
        VariantInit(result);
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(VersionText().c_str());
      }
      return S_OK;
    }
    if (id == 1002 && (flags & DISPATCH_METHOD) && (!params || params->cArgs == 0)) {  // Play()
      Log(L"call Play");
      if (m_fail == L"Play") return E_FAIL;
      Redraw();
      return S_OK;
    }
    if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
    std::wstring arg = TextOf(params->rgvarg[params->cArgs - 1]);
    if (flags & DISPATCH_PROPERTYPUT) {
      Log(std::wstring(L"put ") + NameOf(id) + L"=" + arg);
      if (m_fail == NameOf(id)) return E_FAIL;
      if (id == 102) m_movie = arg;
    } else if (id == 198 || id == 199) {
      Log(std::wstring(L"call ") + NameOf(id) + L" " + arg);
      m_lastCall = arg;
      if (result) {
        VariantInit(result);
        if (id == 198) {
          result->vt = VT_BSTR;
          result->bstrVal = SysAllocString(L"<undefined/>");
        }
      }
    } else {
      return DISP_E_MEMBERNOTFOUND;
    }
    Redraw();
    return S_OK;
  }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (iid != kEvents) {
      *out = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    *out = &m_point;
    AddRef();
    return S_OK;
  }

  void RaiseFlashCall(const std::wstring& request) {
    Log(L"FlashCall " + request);
    AddRef();
    for (size_t i = 0; i < m_point.m_sinks.size(); ++i) {
      IDispatch* sink = m_point.m_sinks[i];
      if (!sink) continue;
      sink->AddRef();
      VARIANT arg;
      VariantInit(&arg);
      arg.vt = VT_BSTR;
      arg.bstrVal = SysAllocString(request.c_str());
      DISPPARAMS params{&arg, nullptr, 1, 0};
      sink->Invoke(197, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
      VariantClear(&arg);
      sink->Release();
    }
    Release();
  }

  void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(RGB(40, 60, 90));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    std::wstring text = L"Flash stand-in\n" + m_movie + L"\n" + m_lastCall;
    InflateRect(&rc, -6, -6);
    DrawTextW(dc, text.c_str(), -1, &rc, DT_WORDBREAK | DT_NOPREFIX);
    EndPaint(hwnd, &ps);
  }

  HWND m_hwnd = nullptr;

 private:
  static std::wstring VersionText() {
    wchar_t buf[64] = L"10";
    GetEnvironmentVariableW(L"LUMORA_FLASH_VERSION", buf, 64);
    std::wstring text = L"WIN ";
    int parts = 1;
    for (const wchar_t* p = buf; *p; ++p) {
      if (*p == L'.') ++parts;
      text += *p == L'.' ? L',' : *p;
    }
    for (; parts < 4; ++parts) text += L",0";
    return text;
  }

  IOleInPlaceSiteWindowless* m_windowless = nullptr;
  const bool m_offerWindowless = EnvText(L"LUMORA_FLASH_WINDOWLESS") != L"0";
  const bool m_windowOnly = EnvText(L"LUMORA_FLASH_WINDOWLESS") == L"window";
  const std::wstring m_fail = EnvText(L"LUMORA_FLASH_FAIL");
  const int m_version = EnvInt(L"LUMORA_FLASH_VERSION", 10);
  LONG m_refs = 1;
  IOleClientSite* m_site = nullptr;
  Point m_point{this};
  std::wstring m_movie, m_lastCall;
};

HRESULT Point::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *out = this;
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
ULONG Point::AddRef() { return m_control->AddRef(); }
ULONG Point::Release() { return m_control->Release(); }
HRESULT Point::GetConnectionPointContainer(IConnectionPointContainer** out) {
  *out = m_control;
  m_control->AddRef();
  return S_OK;
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_PAINT:
      if (self) {
        self->Paint(hwnd);
        return 0;
      }
      break;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      Log(L"key " + std::to_wstring(wParam));
      return 0;
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
      if (self && cds && cds->dwData == 197) {
        std::wstring request(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
        self->RaiseFlashCall(request);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      if (self) self->m_hwnd = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WndProc;
      wc.hInstance = g_module;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kWindowClass;
      return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return E_FAIL;
    auto* c = new Control();
    HRESULT hr = c->QueryInterface(iid, out);
    c->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != kClsid) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
