#include "ui/win/simple_browser.h"

#include <exdispid.h>

#include "base/win/wstr.h"

namespace lumora::win {

namespace {
constexpr wchar_t kClassName[] = L"LumoraSimpleBrowser";

// The value behind a by-reference VARIANT (events pass many arguments that way).
const VARIANT* Deref(const VARIANT* v) {
  while (v && V_VT(v) == (VT_BYREF | VT_VARIANT) && v->pvarVal) v = v->pvarVal;
  return v;
}

std::string VariantText(const VARIANT* v) {
  v = Deref(v);
  if (!v) return {};
  BSTR b = nullptr;
  if (V_VT(v) == VT_BSTR) b = v->bstrVal;
  else if (V_VT(v) == (VT_BYREF | VT_BSTR) && v->pbstrVal) b = *v->pbstrVal;
  return b ? U8(std::wstring(b, SysStringLen(b))) : std::string();
}

int32_t VariantInt(const VARIANT* v) {
  v = Deref(v);
  VARIANT copy;
  VariantInit(&copy);
  int32_t n = 0;
  if (v && SUCCEEDED(VariantChangeType(&copy, const_cast<VARIANT*>(v), 0, VT_I4))) n = copy.lVal;
  VariantClear(&copy);
  return n;
}

std::vector<uint8_t> VariantBytes(const VARIANT* v) {
  std::vector<uint8_t> bytes;
  v = Deref(v);
  if (!v) return bytes;
  SAFEARRAY* array = nullptr;
  if (V_VT(v) == (VT_ARRAY | VT_UI1)) array = v->parray;
  else if (V_VT(v) == (VT_BYREF | VT_ARRAY | VT_UI1) && v->pparray) array = *v->pparray;
  LONG lo = 0, hi = -1;
  if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lo)) ||
      FAILED(SafeArrayGetUBound(array, 1, &hi)) || hi < lo)
    return bytes;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.assign(p, p + (hi - lo + 1));
    SafeArrayUnaccessData(array);
  }
  return bytes;
}

void SetCancel(VARIANT* v, bool cancel) {
  if (v && V_VT(v) == (VT_BYREF | VT_BOOL) && v->pboolVal) *v->pboolVal = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

IUnknown* Identity(IUnknown* p) {
  IUnknown* unk = nullptr;
  if (p) p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unk));
  return unk;
}

VARIANT Bstr(const std::string& utf8) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  std::wstring w = W(utf8);
  v.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  return v;
}
}  // namespace

SimpleBrowser::~SimpleBrowser() {
  if (m_hWnd) DestroyWindow(m_hWnd);
  Release();
}

void SimpleBrowser::Release() {
  if (m_browser) m_browser->Release();
  if (m_dispatch) m_dispatch->Release();
  m_browser = nullptr;
  m_dispatch = nullptr;
  m_site.reset();
}

bool SimpleBrowser::Create(DWORD style, const RECT& rect, HWND parent, int id) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);  // fails harmlessly once registered
  m_hWnd = CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                           this);
  if (!m_hWnd) return false;
  auto* site = new CCustomControlSite();
  site->editableFocus = [this] { return FocusIsEditable(); };
  m_site.reset(site);
  RECT client;
  GetClientRect(m_hWnd, &client);
  bool ok = site->Create(CLSID_WebBrowser, m_hWnd, client) && site->Dispatch();
  if (ok) {
    ok = SUCCEEDED(site->Dispatch()->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_browser))) &&
         m_browser;
    m_dispatch = site->Dispatch();
    m_dispatch->AddRef();
  }
  if (ok) {
    if (HWND control = site->ControlWindow()) {
      SetWindowLongPtrW(control, GWLP_ID, kControlId);
      LONG_PTR s = GetWindowLongPtrW(control, GWL_STYLE);
      SetWindowLongPtrW(control, GWL_STYLE, s | WS_VISIBLE | WS_TABSTOP);
    }
    ok = site->Advise(DIID_DWebBrowserEvents2, [this](DISPID id, DISPPARAMS* params, VARIANT*) { OnEvent(id, params); });
  }
  if (!ok) {
    Release();
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    return false;
  }
  Navigate("about:blank");
  WaitForDocument();
  return true;
}

bool SimpleBrowser::CreateFromPlaceholder(HWND dialog, int id) {
  HWND placeholder = ::GetDlgItem(dialog, id);
  if (!placeholder) return false;
  RECT rect;
  GetWindowRect(placeholder, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  DestroyWindow(placeholder);
  return Create(WS_CHILD | WS_VISIBLE, rect, dialog, id);
}

HWND SimpleBrowser::ControlWindow() const { return m_site.get() ? m_site->ControlWindow() : nullptr; }

LRESULT CALLBACK SimpleBrowser::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<SimpleBrowser*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self) {
    switch (msg) {
      case WM_SIZE:
        if (self->m_site.get()) {
          RECT client{0, 0, LOWORD(lParam), HIWORD(lParam)};
          self->m_site->Move(client);
        }
        break;
      case WM_NCDESTROY:
        self->Release();
        self->m_hWnd = nullptr;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool SimpleBrowser::IsTopLevel(DISPPARAMS* params, UINT index) const {
  if (!params || index >= params->cArgs || !m_dispatch) return false;
  const VARIANT* v = Deref(&params->rgvarg[index]);
  IUnknown* raised = nullptr;
  if (V_VT(v) == VT_DISPATCH || V_VT(v) == VT_UNKNOWN) raised = v->punkVal;
  else if (V_VT(v) == (VT_BYREF | VT_DISPATCH) && v->ppdispVal) raised = *v->ppdispVal;
  IUnknown* a = Identity(raised);
  IUnknown* b = Identity(m_dispatch);
  bool same = a && a == b;
  if (a) a->Release();
  if (b) b->Release();
  return same;
}

void SimpleBrowser::OnEvent(DISPID id, DISPPARAMS* params) {
  if (!m_hWnd) return;
  const UINT n = params ? params->cArgs : 0;
  auto arg = [&](UINT fromLast) -> VARIANT* {  // script order counted from the end
    return fromLast < n ? &params->rgvarg[fromLast] : nullptr;
  };
  auto first = [&](UINT index) { return n > index ? arg(n - 1 - index) : nullptr; };
  bool topLevel = false;
  std::string address;
  if (id == DISPID_BEFORENAVIGATE2 || id == DISPID_DOCUMENTCOMPLETE || id == DISPID_NAVIGATECOMPLETE2) {
    topLevel = IsTopLevel(params, n ? n - 1 : 0);
    address = VariantText(first(1));
  } else if (id == DISPID_NEWWINDOW3) {  // (ppDisp, Cancel, flags, context address, address)
    address = VariantText(first(4));
  }
  browser::EventDecision d = browser::MapBrowserEvent(id, topLevel, address, options);
  if (d.clearInjected) m_scriptInjected = false;
  if (id == DISPID_WINDOWCLOSING && d.cancelClose) SetCancel(first(1), true);
  if (d.notify < 0) return;

  BrowserNotification note;
  note.hdr.hwndFrom = m_hWnd;
  note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
  note.hdr.code = static_cast<UINT>(d.notify);
  note.address = address;
  std::vector<uint8_t> post;
  switch (d.notify) {
    case browser::NotifyBeforeNavigate:
      note.frame = VariantText(first(3));
      post = VariantBytes(first(4));
      if (!post.empty()) {
        note.postData = post.data();
        note.postDataSize = static_cast<uint32_t>(post.size());
      }
      note.headers = VariantText(first(5));
      break;
    case browser::NotifyProgressChange:
      note.progress = VariantInt(first(0));
      note.progressMax = VariantInt(first(1));
      break;
    case browser::NotifyStatusTextChange:
    case browser::NotifyTitleChange:
      note.text = VariantText(first(0));
      break;
  }
  HWND parent = GetParent(m_hWnd);
  LRESULT reply = parent ? SendMessageW(parent, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note)) : 0;
  if (d.cancelFromReply) SetCancel(first(d.notify == browser::NotifyNewWindow ? 1 : 6), reply != 0);
}

void SimpleBrowser::NavigateVariant(const std::string& address, VARIANT* post, const std::string& headers) {
  if (!m_browser) return;
  std::wstring w = W(address);
  BSTR url = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  VARIANT flags, frame, hdrs, emptyPost;
  VariantInit(&flags);
  flags.vt = VT_I4;
  flags.lVal = 0;
  frame = Bstr("");
  hdrs = Bstr(headers);
  emptyPost = Bstr("");
  m_browser->Navigate(url, &flags, &frame, post ? post : &emptyPost, &hdrs);
  SysFreeString(url);
  VariantClear(&frame);
  VariantClear(&hdrs);
  VariantClear(&emptyPost);
}

void SimpleBrowser::Navigate(const std::string& address) { NavigateVariant(address, nullptr, ""); }

void SimpleBrowser::NavigateWithPost(const std::string& address, const std::string& postText,
                                     const std::string& headers) {
  if (!m_browser) return;
  VARIANT post;
  VariantInit(&post);
  post.vt = VT_ARRAY | VT_UI1;
  post.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(postText.size()));
  if (!post.parray) return;
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(post.parray, &data))) {
    if (!postText.empty()) memcpy(data, postText.data(), postText.size());
    SafeArrayUnaccessData(post.parray);
  }
  NavigateVariant(address, &post, headers);
  VariantClear(&post);
}

// Waits for the document of a navigation, pumping messages so the control can work; a WM_QUIT
// is put back for the caller's loop. Gives up after kFirstDocumentWaitMs.
bool SimpleBrowser::WaitForDocument() {
  const DWORD start = GetTickCount();
  for (;;) {
    if (IHTMLDocument2* doc = GetDocument()) {
      doc->Release();
      return true;
    }
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= kFirstDocumentWaitMs) {
      m_documentWithheld = true;
      return false;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(50, kFirstDocumentWaitMs - elapsed), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      if (m_waitFilter && m_waitFilter(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!m_browser) return false;
  }
}

bool SimpleBrowser::SetPageZoom(int percent) {
  if (!m_browser) return false;
  VARIANT zoom;
  VariantInit(&zoom);
  zoom.vt = VT_I4;
  zoom.lVal = percent;
  return SUCCEEDED(m_browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr));
}

IHTMLDocument2* SimpleBrowser::GetDocument() const {
  if (!m_browser) return nullptr;
  IDispatch* disp = nullptr;
  if (FAILED(m_browser->get_Document(&disp)) || !disp) return nullptr;
  IHTMLDocument2* doc = nullptr;
  disp->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&doc));
  disp->Release();
  return doc;
}

void SimpleBrowser::Write(const std::string& html) {
  IHTMLDocument2* doc = GetDocument();
  if (!doc) return;
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  if (array) {
    VARIANT* item = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, reinterpret_cast<void**>(&item)))) {
      *item = Bstr(html);
      SafeArrayUnaccessData(array);
      doc->write(array);
    }
    SafeArrayDestroy(array);  // clears the element too
  }
  doc->Release();
}

void SimpleBrowser::Clear() {
  if (!m_browser) return;
  IHTMLDocument2* doc = GetDocument();
  if (!doc) {
    if (m_documentWithheld) return;  // waited once in vain: don't hold the program up again
    Navigate("about:blank");
    WaitForDocument();
    return;
  }
  doc->close();
  VARIANT name = Bstr("_self"), features, replace;
  VariantInit(&features);
  VariantInit(&replace);
  BSTR type = SysAllocString(L"text/html");
  IDispatch* window = nullptr;
  if (doc->open(type, name, features, replace, &window) == S_OK) m_browser->Refresh();
  if (window) window->Release();
  SysFreeString(type);
  VariantClear(&name);
  doc->Release();
}

void SimpleBrowser::LoadPageResource(UINT id) {
  std::string html = LoadHtmlResource(id);
  Clear();
  Write(html);
}

std::string SimpleBrowser::GetLocationURL() const {
  if (!m_browser) return {};
  BSTR url = nullptr;
  std::string out;
  if (SUCCEEDED(m_browser->get_LocationURL(&url)) && url) out = U8(std::wstring(url, SysStringLen(url)));
  SysFreeString(url);
  return out;
}

bool SimpleBrowser::FocusIsEditable() const {
  IHTMLDocument2* doc = GetDocument();
  if (!doc) return false;
  bool editable = false;
  IHTMLElement* el = nullptr;
  if (SUCCEEDED(doc->get_activeElement(&el)) && el) {
    BSTR tag = nullptr;
    if (SUCCEEDED(el->get_tagName(&tag)) && tag)
      editable = _wcsicmp(tag, L"INPUT") == 0 || _wcsicmp(tag, L"TEXTAREA") == 0;
    SysFreeString(tag);
    IHTMLElement3* el3 = nullptr;
    if (!editable && SUCCEEDED(el->QueryInterface(__uuidof(IHTMLElement3), reinterpret_cast<void**>(&el3))) && el3) {
      VARIANT_BOOL on = VARIANT_FALSE;
      if (SUCCEEDED(el3->get_isContentEditable(&on))) editable = on != VARIANT_FALSE;
      el3->Release();
    }
    el->Release();
  }
  doc->Release();
  return editable;
}

long SimpleBrowser::ReadyState() const {
  READYSTATE state = READYSTATE_UNINITIALIZED;
  if (!m_browser || FAILED(m_browser->get_ReadyState(&state))) return 0;
  return static_cast<long>(state);
}

bool SimpleBrowser::ExecScript(const std::string& script) {
  IHTMLDocument2* doc = GetDocument();
  if (!doc) return false;
  IHTMLWindow2* window = nullptr;
  bool ok = false;
  if (SUCCEEDED(doc->get_parentWindow(&window)) && window) {
    std::wstring code = W(script);
    BSTR text = SysAllocStringLen(code.data(), static_cast<UINT>(code.size()));
    BSTR language = SysAllocString(L"javascript");
    VARIANT result;
    VariantInit(&result);
    ok = SUCCEEDED(window->execScript(text, language, &result));
    VariantClear(&result);
    SysFreeString(text);
    SysFreeString(language);
    window->Release();
  }
  doc->Release();
  return ok;
}

bool SimpleBrowser::InsertAtBodyEnd(const std::string& html) {
  IHTMLDocument2* doc = GetDocument();
  if (!doc) return false;
  IHTMLElement* body = nullptr;
  bool ok = false;
  if (SUCCEEDED(doc->get_body(&body)) && body) {
    std::wstring markup = W(html);
    BSTR where = SysAllocString(L"beforeEnd");
    BSTR text = SysAllocStringLen(markup.data(), static_cast<UINT>(markup.size()));
    ok = SUCCEEDED(body->insertAdjacentHTML(where, text));
    SysFreeString(where);
    SysFreeString(text);
    body->Release();
  }
  doc->Release();
  return ok;
}

bool SimpleBrowser::PreTranslateMessage(MSG& msg) {
  if (!m_browser || !m_hWnd || !msg.hwnd || !IsChild(m_hWnd, msg.hwnd)) return false;
  if (m_dragOption && msg.message == WM_LBUTTONDOWN) {
    POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
    ClientToScreen(msg.hwnd, &pt);
    PostMessageW(GetParent(m_hWnd), WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
  }
  if (m_blockWheelOption && msg.message == WM_MOUSEWHEEL) return true;
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  IOleInPlaceActiveObject* active = nullptr;
  bool swallowed = false;
  if (SUCCEEDED(m_browser->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) && active) {
    swallowed = active->TranslateAccelerator(&msg) == S_OK;
    active->Release();
  }
  return swallowed;
}

std::string LoadHtmlResource(UINT id) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(23));  // RT_HTML
  if (!res) return {};
  HGLOBAL data = LoadResource(module, res);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return {};
  return browser::DecodeHtmlResource(std::string(static_cast<const char*>(bytes), SizeofResource(module, res)));
}

}  // namespace lumora::win
