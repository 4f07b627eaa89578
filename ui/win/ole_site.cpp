#include "ui/win/ole_site.h"

#include <olectl.h>

namespace lumora::win {

// Each part forwards its IUnknown to the site, so they share one count and one identity.
#define LUMORA_FORWARD_UNKNOWN                                                               \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {               \
    return site->QueryInterface(iid, out);                                                   \
  }                                                                                          \
  ULONG STDMETHODCALLTYPE AddRef() override { return site->AddRef(); }                       \
  ULONG STDMETHODCALLTYPE Release() override { return site->Release(); }

struct COleSite::ClientSite final : IOleClientSite {
  COleSite* site;
  explicit ClientSite(COleSite* s) : site(s) {}
  LUMORA_FORWARD_UNKNOWN
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
};

struct COleSite::Frame final : IOleInPlaceFrame {
  COleSite* site;
  explicit Frame(COleSite* s) : site(s) {}
  LUMORA_FORWARD_UNKNOWN
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = site->m_container;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};

struct COleSite::InPlaceSite final : IOleInPlaceSite {
  COleSite* site;
  explicit InPlaceSite(COleSite* s) : site(s) {}
  LUMORA_FORWARD_UNKNOWN
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = site->m_container;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = site->m_frame;
    site->AddRef();
    *doc = nullptr;
    *pos = site->m_rect;
    *clip = site->m_rect;
    info->fMDIApp = FALSE;
    info->hwndFrame = site->m_container;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override {
    if (rect) site->Move(*rect);
    return S_OK;
  }
};

// Both the ambient properties and the event sink are dispatch interfaces with no type
// information; only Invoke does anything.
template <typename Self>
struct PlainDispatch : IDispatch {
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};

struct COleSite::AmbientDispatch final : PlainDispatch<AmbientDispatch> {
  COleSite* site;
  explicit AmbientDispatch(COleSite* s) : site(s) {}
  LUMORA_FORWARD_UNKNOWN
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    return site->Ambient(id, result) ? S_OK : DISP_E_MEMBERNOTFOUND;
  }
};

struct COleSite::EventSink final : PlainDispatch<EventSink> {
  COleSite* site;
  explicit EventSink(COleSite* s) : site(s) {}
  // The connection point asks the sink for the outgoing interface itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IDispatch || iid == site->m_eventsIid) {
      *out = static_cast<IDispatch*>(this);
      site->AddRef();
      return S_OK;
    }
    return site->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return site->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return site->Release(); }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (!site->m_handler) return S_OK;
    try {
      site->AddRef();  // the handler may close the site, and with it m_handler
      EventHandler handler = site->m_handler;
      handler(id, params, result);
      site->Release();
    } catch (...) {
      site->Release();
      return E_UNEXPECTED;  // nothing unwinds into the control
    }
    return S_OK;
  }
};

#undef LUMORA_FORWARD_UNKNOWN

COleSite::COleSite()
    : m_clientSite(new ClientSite(this)),
      m_inPlaceSite(new InPlaceSite(this)),
      m_frame(new Frame(this)),
      m_ambient(new AmbientDispatch(this)),
      m_sink(new EventSink(this)) {}

COleSite::~COleSite() {
  delete m_clientSite;
  delete m_inPlaceSite;
  delete m_frame;
  delete m_ambient;
  delete m_sink;
}

ULONG COleSite::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

ULONG COleSite::Release() {
  LONG n = InterlockedDecrement(&m_refs);
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

HRESULT COleSite::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) *out = static_cast<IOleClientSite*>(m_clientSite);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) *out = static_cast<IOleInPlaceSite*>(m_inPlaceSite);
  else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow) *out = static_cast<IOleInPlaceFrame*>(m_frame);
  else if (iid == IID_IDispatch) *out = static_cast<IDispatch*>(m_ambient);
  else return QueryExtra(iid, out);
  AddRef();
  return S_OK;
}

bool COleSite::Ambient(DISPID id, VARIANT* out) {
  switch (id) {
    case DISPID_AMBIENT_USERMODE:
      out->vt = VT_BOOL;
      out->boolVal = VARIANT_TRUE;
      return true;
    case DISPID_AMBIENT_UIDEAD: case DISPID_AMBIENT_SHOWGRABHANDLES: case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_MESSAGEREFLECT:
      out->vt = VT_BOOL;
      out->boolVal = VARIANT_FALSE;
      return true;
    case DISPID_AMBIENT_LOCALEID:
      out->vt = VT_I4;
      out->lVal = static_cast<LONG>(GetUserDefaultLCID());
      return true;
  }
  return false;
}

bool COleSite::Create(REFCLSID clsid, HWND container, const RECT& rect) {
  m_container = container;
  m_rect = rect;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&m_object))) || !m_object) {
    m_object = nullptr;
    return false;
  }
  DWORD misc = 0;
  m_object->GetMiscStatus(DVASPECT_CONTENT, &misc);
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (siteFirst) m_object->SetClientSite(m_clientSite);
  IPersistStreamInit* persist = nullptr;
  if (SUCCEEDED(m_object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
    persist->InitNew();
    persist->Release();
  }
  if (!siteFirst) m_object->SetClientSite(m_clientSite);
  m_object->SetHostNames(L"Lumora", nullptr);
  m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
  if (!BeforeActivate()) {
    Close();
    return false;
  }
  RECT pos = rect;
  if (FAILED(m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_clientSite, 0, container, &pos))) {
    Close();
    return false;
  }
  m_object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_inPlace));
  if (!m_dispatch) m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_dispatch));
  if (!m_dispatch) {
    Close();
    return false;
  }
  Move(rect);
  return true;
}

bool COleSite::Advise(REFIID eventsIid, EventHandler handler) {
  if (!m_object) return false;
  IConnectionPointContainer* cpc = nullptr;
  if (FAILED(m_object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))) || !cpc)
    return false;
  m_eventsIid = eventsIid;
  m_handler = std::move(handler);
  HRESULT hr = cpc->FindConnectionPoint(eventsIid, &m_point);
  cpc->Release();
  if (FAILED(hr) || !m_point) {
    m_point = nullptr;
    return false;
  }
  if (FAILED(m_point->Advise(static_cast<IDispatch*>(m_sink), &m_cookie))) {
    m_point->Release();
    m_point = nullptr;
    return false;
  }
  return true;
}

void COleSite::Move(const RECT& rect) {
  m_rect = rect;
  if (m_inPlace) m_inPlace->SetObjectRects(&m_rect, &m_rect);
}

HWND COleSite::ControlWindow() const {
  HWND hwnd = nullptr;
  if (m_inPlace) m_inPlace->GetWindow(&hwnd);
  return hwnd;
}

HRESULT COleSite::PutString(DISPID id, const std::wstring& value) {
  if (!m_dispatch) return E_FAIL;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&arg, &named, 1, 1};
  HRESULT hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                                  nullptr, nullptr);
  VariantClear(&arg);
  return hr;
}

HRESULT COleSite::PutByName(const wchar_t* name, const std::wstring& value) {
  if (!m_dispatch) return E_FAIL;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  return FAILED(hr) ? hr : PutString(id, value);
}

HRESULT COleSite::CallString(DISPID id, const std::wstring& argument, std::wstring* result) {
  if (!m_dispatch) return E_FAIL;
  VARIANT arg, ret;
  VariantInit(&arg);
  VariantInit(&ret);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocStringLen(argument.data(), static_cast<UINT>(argument.size()));
  DISPPARAMS params{&arg, nullptr, 1, 0};
  HRESULT hr = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &ret, nullptr, nullptr);
  if (SUCCEEDED(hr) && result && ret.vt == VT_BSTR && ret.bstrVal) *result = ret.bstrVal;
  VariantClear(&arg);
  VariantClear(&ret);
  return hr;
}

void COleSite::Close() {
  if (m_point) {
    m_point->Unadvise(m_cookie);
    m_point->Release();
    m_point = nullptr;
  }
  m_handler = nullptr;
  if (m_inPlace) {
    m_inPlace->InPlaceDeactivate();
    m_inPlace->Release();
    m_inPlace = nullptr;
  }
  if (m_dispatch) {
    m_dispatch->Release();
    m_dispatch = nullptr;
  }
  if (m_object) {
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    m_object->Release();
    m_object = nullptr;
  }
}

}  // namespace lumora::win
