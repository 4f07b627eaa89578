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
  v.Navigate = [](IWebBrowser2* s, BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    return BrowserNavigate(P(s)->control, url);
  };
  v.Navigate2 = [](IWebBrowser2* s, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    return url && V_VT(url) == VT_BSTR ? BrowserNavigate(P(s)->control, V_BSTR(url)) : E_INVALIDARG;
  };
  v.get_Document = [](IWebBrowser2* s, IDispatch** out) { return BrowserDocument(P(s)->control, out); };
  v.get_LocationURL = [](IWebBrowser2* s, BSTR* out) { return BrowserLocation(P(s)->control, out); };
  v.Refresh = [](IWebBrowser2* s) { return BrowserRefresh(P(s)->control); };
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
  v.get_activeElement = [](IHTMLDocument2* s, IHTMLElement** out) {
    return DocumentActiveElement(P(s)->control, reinterpret_cast<void**>(out));
  };
  return v;
}

}  // namespace

const void* BrowserVtbl() {
  static const IWebBrowser2Vtbl v = MakeBrowser();
  return &v;
}
const void* DocumentVtbl() {
  static const IHTMLDocument2Vtbl v = MakeDocument();
  return &v;
}

}  // namespace standin
