#pragma once
// Shared between the stand-in WebBrowser control and the vtables of its two large interfaces
// (the browser and its document), which are built from the C form of the interfaces.
#include <windows.h>
#include <oleauto.h>
#include <ocidl.h>

namespace standin {

struct Control;

// The objects the vtables point at: the vtable first, then the control they belong to.
struct Part {
  const void* vtbl;
  Control* control;
};

const void* BrowserVtbl();
const void* DocumentVtbl();

// What the vtables call.
HRESULT PartQueryInterface(Part* part, REFIID iid, void** out);
ULONG PartAddRef(Part* part);
ULONG PartRelease(Part* part);
HRESULT BrowserNavigate(Control* c, BSTR url, VARIANT* flags, VARIANT* frame, VARIANT* post, VARIANT* headers);
HRESULT BrowserDocument(Control* c, IDispatch** out);
HRESULT BrowserLocation(Control* c, BSTR* out);
HRESULT BrowserRefresh(Control* c);
HRESULT BrowserExecWB(Control* c, OLECMDID cmd, OLECMDEXECOPT option, VARIANT* in, VARIANT* out);
HRESULT DocumentWrite(Control* c, SAFEARRAY* items);
HRESULT DocumentOpen(Control* c, IDispatch** window);
HRESULT DocumentClose(Control* c);
HRESULT DocumentTitle(Control* c, BSTR* out);
HRESULT DocumentActiveElement(Control* c, void** out);

HRESULT BrowserReadyState(Control* c, READYSTATE* out);
HRESULT DocumentBody(Control* c, void** out);
HRESULT DocumentWindow(Control* c, void** out);
// What the page's body and window objects do: logged, and the overlay's start and cancel calls
// remembered (the control renders no page and runs no script).
HRESULT BodyInsertAdjacentHtml(Control* c, BSTR where, BSTR html);
HRESULT WindowExecScript(Control* c, BSTR code, BSTR language);
void ControlAddRef(Control* c);
void ControlRelease(Control* c);
// The document's body (IHTMLElement) and window (IHTMLWindow2), one reference each.
IDispatch* NewBody(Control* c);
IDispatch* NewWindowObject(Control* c);

// A page element as the document's active element: its tag name, and whether it is
// content-editable. Returns an IHTMLElement with one reference.
IDispatch* NewElement(const wchar_t* tag, bool editable);

}  // namespace standin
