// The vtables of IWebBrowser2 and IHTMLDocument2, built from their C form: every slot answers
// E_NOTIMPL except the few the suite calls. Only for the 64-bit test runs (one calling convention).
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <exdisp.h>
#include <mshtml.h>

#include "standin.h"

namespace standin {
namespace {

HRESULT STDMETHODCALLTYPE NotImpl() { return E_NOTIMPL; }

template <typename Vtbl>
void FillStubs(Vtbl& v) {
  auto** slots = reinterpret_cast<void**>(&v);
  for (size_t i = 0; i < sizeof(Vtbl) / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&NotImpl);
}

template <typename T>
Part* P(T* self) { return reinterpret_cast<Part*>(self); }

IWebBrowser2Vtbl MakeBrowser() {
  IWebBrowser2Vtbl v;
  FillStubs(v);
  v.QueryInterface = [](IWebBrowser2* s, REFIID iid, void** out) { return PartQueryInterface(P(s), iid, out); };
  v.AddRef = [](IWebBrowser2* s) { return PartAddRef(P(s)); };
  v.Release = [](IWebBrowser2* s) { return PartRelease(P(s)); };
  v.Navigate = [](IWebBrowser2* s, BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) {
    return BrowserNavigate(P(s)->control, url, flags, frame, post, headers);
  };
  v.Navigate2 = [](IWebBrowser2* s, VARIANT* url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers) {
    return url && V_VT(url) == VT_BSTR ? BrowserNavigate(P(s)->control, V_BSTR(url), flags, frame, post, headers)
                                       : E_INVALIDARG;
  };
  v.get_Document = [](IWebBrowser2* s, IDispatch** out) { return BrowserDocument(P(s)->control, out); };
  v.get_LocationURL = [](IWebBrowser2* s, BSTR* out) { return BrowserLocation(P(s)->control, out); };
  v.Refresh = [](IWebBrowser2* s) { return BrowserRefresh(P(s)->control); };
  v.get_ReadyState = [](IWebBrowser2* s, READYSTATE* out) { return BrowserReadyState(P(s)->control, out); };
  v.ExecWB = [](IWebBrowser2* s, OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT* out) {
    return BrowserExecWB(P(s)->control, cmd, option, in, out);
  };
  v.GetTypeInfoCount = [](IWebBrowser2*, UINT* n) {
    if (n) *n = 0;
    return S_OK;
  };
  return v;
}

IHTMLDocument2Vtbl MakeDocument() {
  IHTMLDocument2Vtbl v;
  FillStubs(v);
  v.QueryInterface = [](IHTMLDocument2* s, REFIID iid, void** out) { return PartQueryInterface(P(s), iid, out); };
  v.AddRef = [](IHTMLDocument2* s) { return PartAddRef(P(s)); };
  v.Release = [](IHTMLDocument2* s) { return PartRelease(P(s)); };
  v.write = [](IHTMLDocument2* s, SAFEARRAY* items) { return DocumentWrite(P(s)->control, items); };
  v.writeln = [](IHTMLDocument2* s, SAFEARRAY* items) { return DocumentWrite(P(s)->control, items); };
  v.open = [](IHTMLDocument2* s, BSTR, VARIANT, VARIANT, VARIANT, IDispatch** window) {
    return DocumentOpen(P(s)->control, window);
  };
  v.close = [](IHTMLDocument2* s) { return DocumentClose(P(s)->control); };
  v.get_title = [](IHTMLDocument2* s, BSTR* out) { return DocumentTitle(P(s)->control, out); };
  v.get_body = [](IHTMLDocument2* s, IHTMLElement** out) {
    return DocumentBody(P(s)->control, reinterpret_cast<void**>(out));
  };
  v.get_parentWindow = [](IHTMLDocument2* s, IHTMLWindow2** out) {
    return DocumentWindow(P(s)->control, reinterpret_cast<void**>(out));
  };
  v.get_activeElement = [](IHTMLDocument2* s, IHTMLElement** out) {
    return DocumentActiveElement(P(s)->control, reinterpret_cast<void**>(out));
  };
  return v;
}

// IHTMLElement3 (its identifier is missing from the import libraries).
constexpr IID kElement3 = {0x3050f673, 0x98b5, 0x11cf, {0xbb, 0x82, 0x00, 0xaa, 0x00, 0xbd, 0xce, 0x0b}};

// The active element: two interfaces on one object.
struct Element {
  const IHTMLElementVtbl* vtbl;
  const IHTMLElement3Vtbl* vtbl3;
  LONG refs;
  BSTR tag;
  bool editable;
};
Element* FromFirst(IHTMLElement* s) { return reinterpret_cast<Element*>(s); }
Element* FromThird(IHTMLElement3* s) { return reinterpret_cast<Element*>(reinterpret_cast<char*>(s) - sizeof(void*)); }

HRESULT ElementQuery(Element* e, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IHTMLElement))
    *out = &e->vtbl;
  else if (IsEqualIID(iid, kElement3)) *out = &e->vtbl3;
  else return E_NOINTERFACE;
  InterlockedIncrement(&e->refs);
  return S_OK;
}
ULONG ElementRelease(Element* e) {
  LONG n = InterlockedDecrement(&e->refs);
  if (n == 0) {
    SysFreeString(e->tag);
    delete e;
  }
  return static_cast<ULONG>(n);
}

IHTMLElementVtbl MakeElement() {
  IHTMLElementVtbl v;
  FillStubs(v);
  v.QueryInterface = [](IHTMLElement* s, REFIID iid, void** out) { return ElementQuery(FromFirst(s), iid, out); };
  v.AddRef = [](IHTMLElement* s) { return static_cast<ULONG>(InterlockedIncrement(&FromFirst(s)->refs)); };
  v.Release = [](IHTMLElement* s) { return ElementRelease(FromFirst(s)); };
  v.get_tagName = [](IHTMLElement* s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(FromFirst(s)->tag);
    return S_OK;
  };
  return v;
}

IHTMLElement3Vtbl MakeElement3() {
  IHTMLElement3Vtbl v;
  FillStubs(v);
  v.QueryInterface = [](IHTMLElement3* s, REFIID iid, void** out) { return ElementQuery(FromThird(s), iid, out); };
  v.AddRef = [](IHTMLElement3* s) { return static_cast<ULONG>(InterlockedIncrement(&FromThird(s)->refs)); };
  v.Release = [](IHTMLElement3* s) { return ElementRelease(FromThird(s)); };
  v.get_isContentEditable = [](IHTMLElement3* s, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = FromThird(s)->editable ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  };
  return v;
}

// The document's body and window: one interface each, on the control's behalf.
struct Scripted {
  const void* vtbl;
  LONG refs;
  Control* control;
  IID iid;
};
Scripted* S(void* self) { return reinterpret_cast<Scripted*>(self); }
HRESULT ScriptedQuery(Scripted* o, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) && !IsEqualIID(iid, o->iid))
    return E_NOINTERFACE;
  *out = o;
  InterlockedIncrement(&o->refs);
  return S_OK;
}
ULONG ScriptedRelease(Scripted* o) {
  LONG n = InterlockedDecrement(&o->refs);
  if (n == 0) {
    ControlRelease(o->control);
    delete o;
  }
  return static_cast<ULONG>(n);
}

IHTMLElementVtbl MakeBody() {
  IHTMLElementVtbl v;
  FillStubs(v);
  v.QueryInterface = [](IHTMLElement* s, REFIID iid, void** out) { return ScriptedQuery(S(s), iid, out); };
  v.AddRef = [](IHTMLElement* s) { return static_cast<ULONG>(InterlockedIncrement(&S(s)->refs)); };
  v.Release = [](IHTMLElement* s) { return ScriptedRelease(S(s)); };
  v.get_tagName = [](IHTMLElement*, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocString(L"BODY");
    return S_OK;
  };
  v.insertAdjacentHTML = [](IHTMLElement* s, BSTR where, BSTR html) {
    return BodyInsertAdjacentHtml(S(s)->control, where, html);
  };
  return v;
}

IHTMLWindow2Vtbl MakeWindow() {
  IHTMLWindow2Vtbl v;
  FillStubs(v);
  v.QueryInterface = [](IHTMLWindow2* s, REFIID iid, void** out) { return ScriptedQuery(S(s), iid, out); };
  v.AddRef = [](IHTMLWindow2* s) { return static_cast<ULONG>(InterlockedIncrement(&S(s)->refs)); };
  v.Release = [](IHTMLWindow2* s) { return ScriptedRelease(S(s)); };
  v.execScript = [](IHTMLWindow2* s, BSTR code, BSTR language, VARIANT* result) {
    if (result) VariantInit(result);
    return WindowExecScript(S(s)->control, code, language);
  };
  return v;
}

}  // namespace

IDispatch* NewBody(Control* c) {
  static const IHTMLElementVtbl v = MakeBody();
  ControlAddRef(c);
  return reinterpret_cast<IDispatch*>(new Scripted{&v, 1, c, IID_IHTMLElement});
}

IDispatch* NewWindowObject(Control* c) {
  static const IHTMLWindow2Vtbl v = MakeWindow();
  ControlAddRef(c);
  return reinterpret_cast<IDispatch*>(new Scripted{&v, 1, c, IID_IHTMLWindow2});
}

IDispatch* NewElement(const wchar_t* tag, bool editable) {
  static const IHTMLElementVtbl first = MakeElement();
  static const IHTMLElement3Vtbl third = MakeElement3();
  auto* e = new Element{&first, &third, 1, SysAllocString(tag), editable};
  return reinterpret_cast<IDispatch*>(&e->vtbl);
}

const void* BrowserVtbl() {
  static const IWebBrowser2Vtbl v = MakeBrowser();
  return &v;
}
const void* DocumentVtbl() {
  static const IHTMLDocument2Vtbl v = MakeDocument();
  return &v;
}

}  // namespace standin
