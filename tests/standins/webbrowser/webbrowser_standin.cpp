// A stand-in for the system's browser control, as an in-process COM server that the Wine tests
// register under the WebBrowser class. Wine's own control renders nothing; this one renders no
// pages either, but acts as the real control does towards its host:
//   - Navigate raises BeforeNavigate2 inside the call (honouring Cancel), then, from its window,
//     DownloadBegin, NavigateComplete2, TitleChange (title, else address), ProgressChange,
//     StatusTextChange, DownloadComplete and DocumentComplete with the real dispatch ids and
//     argument forms; a newer Navigate drops pending completions; about:blank's document exists
//     when Navigate returns.
//   - It asks the host for GetHostInfo at activation, ShowContextMenu on a right click,
//     TranslateAccelerator for keys (acting itself on F5 and Backspace when passed on), and
//     GetExternal / GetIDsOfNames / Invoke and ShowMessage when a page script asks.
//   - Pages (file: addresses or written text) script it with <!--standin: verb args--> run after
//     DocumentComplete: external NAME [args], external-get NAME, alert TEXT, close, title TEXT.
//   - Every call is logged to LUMORA_BROWSER_LOG, a line each, process id first; the command line
//     of the process when the DLL loads. LUMORA_BROWSER_REFUSE=1 refuses creation,
//     LUMORA_BROWSER_NODOC=1 withholds the document.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/win/wstr.h"
#include "standin.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace standin {
namespace {

std::atomic<long> g_objects{0};
constexpr UINT WM_COMPLETE = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"LumoraStandinBrowser";

bool Env(const wchar_t* name) {
  wchar_t v[8] = {};
  return GetEnvironmentVariableW(name, v, 8) && v[0] == L'1';
}

void Log(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"LUMORA_BROWSER_LOG", path, MAX_PATH)) return;
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = std::to_string(GetCurrentProcessId()) + " " + lumora::U8(line) + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::wstring Hex(HRESULT hr) {
  wchar_t b[16];
  swprintf(b, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  return b;
}

std::wstring ReadPage(const std::wstring& url) {
  if (_wcsnicmp(url.c_str(), L"file:///", 8) != 0) return {};
  std::wstring path = url.substr(8);
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  std::ifstream in(lumora::U8(path), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return lumora::W(ss.str());
}

std::wstring TitleOf(const std::wstring& html) {
  size_t a = html.find(L"<title>");
  size_t b = html.find(L"</title>");
  if (a == std::wstring::npos || b == std::wstring::npos || b < a) return {};
  return html.substr(a + 7, b - a - 7);
}

}  // namespace

class Point;

struct Control final : IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IPersistStreamInit,
                       IConnectionPointContainer {
  LONG refs = 1;
  Part browser{BrowserVtbl(), this};
  Part document{DocumentVtbl(), this};
  IOleClientSite* site = nullptr;
  IDispatch* sink = nullptr;
  HWND hwnd = nullptr;
  RECT rect{};
  std::wstring url, title, html;
  bool hasDocument = false;
  unsigned generation = 0;

  Control() { ++g_objects; }
  ~Control() {
    if (sink) sink->Release();
    if (site) site->Release();
    if (hwnd) DestroyWindow(hwnd);
    --g_objects;
  }

  IDispatch* BrowserDispatch() { return reinterpret_cast<IDispatch*>(&browser); }

  template <typename T>
  T* Host(REFIID iid) {
    T* p = nullptr;
    if (site) site->QueryInterface(iid, reinterpret_cast<void**>(&p));
    return p;
  }

  // Raises one event on the connected sink; args in script order.
  void Fire(DISPID id, const wchar_t* name, std::vector<VARIANT> args) {
    Log(std::wstring(L"event ") + name);
    if (!sink) return;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  static VARIANT Dispatch(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return v;
  }
  static VARIANT ByRef(VARIANT* inner) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = inner;
    return v;
  }
  static VARIANT Bstr(BSTR b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = b;
    return v;
  }
  static VARIANT I4(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }

  HRESULT Navigate(BSTR target) {
    std::wstring address = target ? target : L"";
    Log(L"Navigate " + address);
    BSTR u = SysAllocString(address.c_str()), empty = SysAllocString(L"");
    VARIANT vu = Bstr(u), vflags = I4(0), vframe = Bstr(empty), vpost, vheaders = Bstr(empty);
    VariantInit(&vpost);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT vcancel;
    vcancel.vt = VT_BYREF | VT_BOOL;
    vcancel.pboolVal = &cancel;
    Fire(DISPID_BEFORENAVIGATE2, L"BeforeNavigate2",
         {Dispatch(BrowserDispatch()), ByRef(&vu), ByRef(&vflags), ByRef(&vframe), ByRef(&vpost), ByRef(&vheaders),
          vcancel});
    SysFreeString(u);
    SysFreeString(empty);
    if (cancel) {
      Log(L"cancelled " + address);
      return S_OK;
    }
    url = address;
    html = address == L"about:blank" ? L"" : ReadPage(address);
    title = TitleOf(html);
    hasDocument = address == L"about:blank" || hasDocument;
    ++generation;
    if (hwnd) {
      PostMessageW(hwnd, WM_COMPLETE, generation, 0);
      InvalidateRect(hwnd, nullptr, TRUE);
    }
    return S_OK;
  }

  void Complete(unsigned gen) {
    if (gen != generation) return;  // a newer navigation replaced this one
    hasDocument = true;
    BSTR u = SysAllocString(url.c_str());
    BSTR t = SysAllocString((title.empty() ? url : title).c_str());
    VARIANT vu = Bstr(u);
    Fire(DISPID_DOWNLOADBEGIN, L"DownloadBegin", {});
    Fire(DISPID_NAVIGATECOMPLETE2, L"NavigateComplete2", {Dispatch(BrowserDispatch()), ByRef(&vu)});
    Fire(DISPID_TITLECHANGE, L"TitleChange", {Bstr(t)});
    Fire(DISPID_PROGRESSCHANGE, L"ProgressChange", {I4(100), I4(100)});
    Fire(DISPID_STATUSTEXTCHANGE, L"StatusTextChange", {Bstr(u)});
    Fire(DISPID_DOWNLOADCOMPLETE, L"DownloadComplete", {});
    if (gen == generation) Fire(DISPID_DOCUMENTCOMPLETE, L"DocumentComplete", {Dispatch(BrowserDispatch()), ByRef(&vu)});
    SysFreeString(u);
    SysFreeString(t);
    if (gen == generation) RunDirectives(html);
    if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
  }

  void RunDirectives(const std::wstring& text) {
    const std::wstring open = L"<!--standin:";
    for (size_t at = text.find(open); at != std::wstring::npos; at = text.find(open, at + 1)) {
      size_t end = text.find(L"-->", at);
      if (end == std::wstring::npos) break;
      std::wstring body = text.substr(at + open.size(), end - at - open.size());
      while (!body.empty() && body.front() == L' ') body.erase(0, 1);
      while (!body.empty() && body.back() == L' ') body.pop_back();
      size_t sp = body.find(L' ');
      std::wstring verb = body.substr(0, sp), args = sp == std::wstring::npos ? L"" : body.substr(sp + 1);
      Log(L"directive " + body);
      if (verb == L"external" || verb == L"external-get") CallExternal(args, verb == L"external-get");
      else if (verb == L"alert") ShowMessage(args);
      else if (verb == L"title") {
        title = args;
        BSTR t = SysAllocString(args.c_str());
        Fire(DISPID_TITLECHANGE, L"TitleChange", {Bstr(t)});
        SysFreeString(t);
      } else if (verb == L"close") {
        VARIANT_BOOL cancel = VARIANT_FALSE;
        VARIANT vcancel;
        vcancel.vt = VT_BYREF | VT_BOOL;
        vcancel.pboolVal = &cancel;
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_BOOL;
        child.boolVal = VARIANT_FALSE;
        Fire(DISPID_WINDOWCLOSING, L"WindowClosing", {child, vcancel});
        Log(cancel ? L"close cancelled" : L"close allowed");
      }
    }
  }

  // external NAME arg1 arg2 ...: numbers as VT_I4, the rest as strings.
  void CallExternal(const std::wstring& spec, bool propertyGet) {
    IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler);
    IDispatch* external = nullptr;
    HRESULT hr = ui ? ui->GetExternal(&external) : E_NOINTERFACE;
    if (ui) ui->Release();
    Log(L"GetExternal -> " + Hex(hr));
    if (!external) return;
    std::wistringstream in(spec);
    std::wstring name, word;
    in >> name;
    std::vector<VARIANT> args;
    while (in >> word) {
      VARIANT v;
      VariantInit(&v);
      wchar_t* end = nullptr;
      long n = wcstol(word.c_str(), &end, 10);
      if (end && *end == 0 && !word.empty()) {
        v.vt = VT_I4;
        v.lVal = n;
      } else {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(word.c_str());
      }
      args.push_back(v);
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    Log(L"GetIDsOfNames " + name + L" -> " + Hex(hr) + L" " + std::to_wstring(id));
    if (SUCCEEDED(hr)) {
      std::vector<VARIANT> reversed(args.rbegin(), args.rend());
      DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
      VARIANT result;
      VariantInit(&result);
      hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT,
                            static_cast<WORD>(propertyGet ? DISPATCH_PROPERTYGET : DISPATCH_METHOD), &params, &result,
                            nullptr, nullptr);
      std::wstring value = result.vt == VT_BOOL ? (result.boolVal ? L"true" : L"false") : L"vt" + std::to_wstring(result.vt);
      Log(L"Invoke " + name + L" -> " + Hex(hr) + L" " + value);
      VariantClear(&result);
    }
    for (auto& v : args) VariantClear(&v);
    external->Release();
  }

  void ShowMessage(const std::wstring& text) {
    IDocHostShowUI* show = Host<IDocHostShowUI>(__uuidof(IDocHostShowUI));
    LRESULT result = -1;
    HRESULT hr = show ? show->ShowMessage(hwnd, const_cast<LPOLESTR>(text.c_str()), const_cast<LPOLESTR>(L"Page"),
                                          MB_OKCANCEL, nullptr, 0, &result)
                      : E_NOINTERFACE;
    if (show) show->Release();
    Log(L"ShowMessage " + text + L" -> " + Hex(hr) + L" result " + std::to_wstring(result));
  }

  // ---- IUnknown ----
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) *out = static_cast<IOleInPlaceObject*>(this);
    else if (iid == IID_IOleInPlaceActiveObject) *out = static_cast<IOleInPlaceActiveObject*>(this);
    else if (iid == IID_IPersistStreamInit) *out = static_cast<IPersistStreamInit*>(this);
    else if (iid == IID_IConnectionPointContainer) *out = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IDispatch || iid == IID_IWebBrowser2 || iid == IID_IWebBrowserApp || iid == IID_IWebBrowser)
      *out = &browser;
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return n;
  }

  // ---- IOleObject ----
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* s) override {
    if (site) site->Release();
    site = s;
    if (site) site->AddRef();
    Log(s ? L"SetClientSite" : L"SetClientSite null");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    if (!out) return E_POINTER;
    *out = site;
    if (site) site->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    Log(L"Close");
    if (hwnd) {
      DestroyWindow(hwnd);
      hwnd = nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* s, LONG, HWND parent, LPCRECT pos) override {
    Log(L"DoVerb " + std::to_wstring(verb));
    if (s && s != site) SetClientSite(s);
    if (!hwnd) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = WndProc;
      wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
      wc.lpszClassName = kWindowClass;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      RegisterClassExW(&wc);
      if (pos) rect = *pos;
      hwnd = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, wc.hInstance, this);
      if (IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler)) {
        DOCHOSTUIINFO info{};
        info.cbSize = sizeof info;
        HRESULT hr = ui->GetHostInfo(&info);
        Log(L"GetHostInfo -> " + Hex(hr) + L" flags " + std::to_wstring(info.dwFlags) + L" dblclk " +
            std::to_wstring(info.dwDoubleClick));
        ui->Release();
      }
    }
    return hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    if (status) *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // ---- IOleWindow / IOleInPlaceObject / IOleInPlaceActiveObject ----
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = hwnd;
    return hwnd ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT pos, LPCRECT) override {
    if (pos) rect = *pos;
    if (hwnd) MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override {
    if (!msg) return S_FALSE;
    IDocHostUIHandler* ui = Host<IDocHostUIHandler>(IID_IDocHostUIHandler);
    HRESULT hr = ui ? ui->TranslateAccelerator(msg, nullptr, 0) : S_FALSE;
    if (ui) ui->Release();
    Log(L"TranslateAccelerator " + std::to_wstring(msg->message) + L" " + std::to_wstring(msg->wParam) + L" -> " +
        (hr == S_OK ? L"S_OK" : L"S_FALSE"));
    if (hr != S_OK && msg->message == WM_KEYDOWN) {
      if (msg->wParam == VK_F5) Log(L"acts: refresh");
      else if (msg->wParam == VK_BACK) Log(L"acts: back");
      else if ((GetKeyState(VK_CONTROL) & 0x8000) && (msg->wParam == 'N' || msg->wParam == 'O' || msg->wParam == 'P'))
        Log(std::wstring(L"acts: ctrl+") + static_cast<wchar_t>(msg->wParam));
    }
    return hr == S_OK ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

  // ---- IPersistStreamInit ----
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override {
    if (out) *out = CLSID_WebBrowser;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Log(L"InitNew");
    return S_OK;
  }

  // ---- IConnectionPointContainer ----
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override;

  static LRESULT CALLBACK WndProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<Control*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
      case WM_COMPLETE:
        self->AddRef();
        self->Complete(static_cast<unsigned>(wParam));
        self->Release();
        return 0;
      case WM_RBUTTONUP:
        if (IDocHostUIHandler* ui = self->Host<IDocHostUIHandler>(IID_IDocHostUIHandler)) {
          POINT pt{LOWORD(lParam), HIWORD(lParam)};
          HRESULT hr = ui->ShowContextMenu(0, &pt, nullptr, nullptr);
          Log(L"ShowContextMenu -> " + Hex(hr));
          ui->Release();
        }
        return 0;
      case WM_LBUTTONDOWN:
        SetFocus(h);
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        std::wstring text = self->title + L"\n" + self->url;
        DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_WORDBREAK);
        EndPaint(h, &ps);
        return 0;
      }
      case WM_NCDESTROY:
        self->hwnd = nullptr;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
  }
};

class Point final : public IConnectionPoint {
 public:
  explicit Point(Control* c) : control(c) { control->AddRef(); }
  ~Point() { control->Release(); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG n = InterlockedDecrement(&refs);
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* out) override {
    *out = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
    *out = control;
    control->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* unk, DWORD* cookie) override {
    IDispatch* d = nullptr;
    if (!unk || FAILED(unk->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&d))) || !d)
      return CONNECT_E_CANNOTCONNECT;
    if (control->sink) control->sink->Release();
    control->sink = d;
    *cookie = 1;
    Log(L"Advise");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
    if (control->sink) control->sink->Release();
    control->sink = nullptr;
    Log(L"Unadvise");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  Control* control;
  LONG refs = 1;
};

HRESULT Control::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
  *out = new Point(this);
  return S_OK;
}

// ---- what the vtables call ----

HRESULT PartQueryInterface(Part* part, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (part == &part->control->document) {
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2) {
      *out = part;
      part->control->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  if (iid == IID_IUnknown) {  // one identity: the control's
    *out = static_cast<IOleObject*>(part->control);
    part->control->AddRef();
    return S_OK;
  }
  return part->control->QueryInterface(iid, out);
}
ULONG PartAddRef(Part* part) { return part->control->AddRef(); }
ULONG PartRelease(Part* part) { return part->control->Release(); }

HRESULT BrowserNavigate(Control* c, BSTR url) { return c->Navigate(url); }
HRESULT BrowserDocument(Control* c, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!c->hasDocument || Env(L"LUMORA_BROWSER_NODOC")) return S_OK;
  *out = reinterpret_cast<IDispatch*>(&c->document);
  c->AddRef();
  return S_OK;
}
HRESULT BrowserLocation(Control* c, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(c->url.c_str());
  return S_OK;
}
HRESULT BrowserRefresh(Control* c) {
  Log(L"Refresh");
  return S_OK;
}
HRESULT DocumentWrite(Control* c, SAFEARRAY* items) {
  if (!items) return E_INVALIDARG;
  VARIANT* v = nullptr;
  if (FAILED(SafeArrayAccessData(items, reinterpret_cast<void**>(&v)))) return E_INVALIDARG;
  std::wstring text;
  for (ULONG i = 0; i < items->rgsabound[0].cElements; ++i)
    if (v[i].vt == VT_BSTR && v[i].bstrVal) text += v[i].bstrVal;
  SafeArrayUnaccessData(items);
  c->html += text;
  if (c->title.empty()) c->title = TitleOf(c->html);
  Log(L"write " + std::to_wstring(text.size()) + L" characters");
  if (c->hwnd) InvalidateRect(c->hwnd, nullptr, TRUE);
  return S_OK;
}
HRESULT DocumentOpen(Control* c, IDispatch** window) {
  Log(L"open");
  c->html.clear();
  c->title.clear();
  if (window) *window = nullptr;
  return S_OK;
}
HRESULT DocumentClose(Control* c) {
  Log(L"close");
  return S_OK;
}
HRESULT DocumentTitle(Control* c, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(c->title.c_str());
  return S_OK;
}
HRESULT DocumentActiveElement(Control*, void** out) {
  if (out) *out = nullptr;
  return S_FALSE;
}

class Factory final : public IClassFactory {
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
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (Env(L"LUMORA_BROWSER_REFUSE")) {
      Log(L"create refused");
      return E_FAIL;
    }
    auto* c = new Control();
    HRESULT hr = c->QueryInterface(iid, out);
    c->Release();
    Log(L"create -> " + Hex(hr));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

}  // namespace standin

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) standin::Log(std::wstring(L"load ") + GetCommandLineW());
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  static standin::Factory factory;
  if (clsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }
