// Stand-in for the menu library "Menu\Emberlink.dll" that the host loads for its menu layer. It
// has the seven entry points (plain C functions, C calling convention) and
//   - appends "FlashInvoke <request>" and "DragFileInRect <path> <x> <y>" to the file named by
//     LUMORA_EMBERLINK_LOG, and answers FlashInvoke with LUMORA_EMBERLINK_ANSWER (default
//     "<string>ok</string>"; "null" answers with a null pointer);
//   - keeps a hidden window "LumoraEmberlinkStandin" on the thread that registered the callbacks;
//     a test sends it WM_COPYDATA (dwData 1, UTF-8 text) to fire a callback on that thread:
//       write <a> <b> | selected <a> <b> | rect <x> <y> <w> <h> | icon <a> <b> <c> <d> <e> |
//       icon2 <s> <a> <b> <c> | drop <x> <y> <file>|<file>|...   (files dropped on the menu layer)
#include <windows.h>
#include <shlobj.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/win/wstr.h"

namespace {

typedef void(__cdecl* TwoTextsCb)(const char*, const char*);
typedef int(__cdecl* RectCb)(int, int, int, int);
typedef void(__cdecl* DragIconCb)(const char*, const char*, int, int, int);
typedef void(__cdecl* DragIcon2Cb)(const char*, int, int, int);

TwoTextsCb g_write = nullptr, g_selected = nullptr;
RectCb g_rect = nullptr;
DragIconCb g_icon = nullptr;
DragIcon2Cb g_icon2 = nullptr;
HWND g_window = nullptr;
HINSTANCE g_module = nullptr;
std::string g_answer;

void Log(const std::string& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"LUMORA_EMBERLINK_LOG", path, MAX_PATH)) return;
  HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
}

std::string FromAcp(const char* s) {
  if (!s) return "(null)";
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
  return lumora::U8(w.c_str());
}

std::string ToAcp(const std::string& utf8) {
  std::wstring w = lumora::W(utf8);
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &out[0], n, nullptr, nullptr);
  out.resize(out.empty() ? 0 : out.size() - 1);
  return out;
}

// Files dropped on the menu layer at (x, y) of its client area, as the shell would drop them.
void Drop(int x, int y, const std::string& list) {
  std::wstring files;
  std::stringstream ss(list);
  for (std::string f; std::getline(ss, f, '|');) files += lumora::W(f) + L'\0';
  files += L'\0';
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + files.size() * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->pt = {x, y};
  df->fNC = FALSE;
  df->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), files.data(), files.size() * sizeof(wchar_t));
  GlobalUnlock(mem);
  // Sent, on the host's own thread: the drop is handled (and the memory freed by the layer's
  // DragFinish) before the test's command returns, so the test sees drops in order.
  HWND layer = FindWindowW(L"lumoraFlash", L"lumoraFlashWindow");
  if (layer) SendMessageW(layer, WM_DROPFILES, reinterpret_cast<WPARAM>(mem), 0);
  else GlobalFree(mem);
}

void Fire(const std::string& command) {
  std::istringstream in(command);
  std::string what, a, b;
  int c = 0, d = 0, e = 0, f = 0;
  in >> what;
  if (what == "write" && in >> a >> b && g_write) g_write(ToAcp(a).c_str(), ToAcp(b).c_str());
  else if (what == "selected" && in >> a >> b && g_selected) g_selected(ToAcp(a).c_str(), ToAcp(b).c_str());
  else if (what == "rect" && in >> c >> d >> e >> f && g_rect) Log("rect answer " + std::to_string(g_rect(c, d, e, f)));
  else if (what == "icon" && in >> a >> b >> c >> d >> e && g_icon) g_icon(ToAcp(a).c_str(), ToAcp(b).c_str(), c, d, e);
  else if (what == "icon2" && in >> a >> c >> d >> e && g_icon2) g_icon2(ToAcp(a).c_str(), c, d, e);
  else if (what == "drop" && in >> c >> d) {
    std::string rest;
    std::getline(in, rest);
    Drop(c, d, rest.empty() ? rest : rest.substr(1));
  }
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lParam);
    if (cds && cds->dwData == 1) {
      Fire(std::string(static_cast<const char*>(cds->lpData), cds->cbData));
      return TRUE;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void EnsureWindow() {
  if (g_window) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WndProc;
  wc.hInstance = g_module;
  wc.lpszClassName = L"LumoraEmberlinkStandin";
  RegisterClassW(&wc);
  g_window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_module, nullptr);
}

}  // namespace

extern "C" {
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  if (reason == DLL_PROCESS_DETACH && g_window) DestroyWindow(g_window);
  return TRUE;
}

__declspec(dllexport) const char* __cdecl FlashInvoke(const char* request) {
  Log("FlashInvoke " + FromAcp(request));
  wchar_t buf[512];
  std::string answer = GetEnvironmentVariableW(L"LUMORA_EMBERLINK_ANSWER", buf, 512) ? lumora::U8(buf) : "<string>ok</string>";
  if (answer == "null") return nullptr;
  g_answer = ToAcp(answer);
  return g_answer.c_str();
}
__declspec(dllexport) void __cdecl DragFileInRect(const char* path, int x, int y) {
  Log("DragFileInRect " + FromAcp(path) + " " + std::to_string(x) + " " + std::to_string(y));
}
__declspec(dllexport) void __cdecl SetFireWriteServerFileEndCallBack(TwoTextsCb cb) { g_write = cb; EnsureWindow(); }
__declspec(dllexport) void __cdecl SetFireSelectedFileCallBack(TwoTextsCb cb) { g_selected = cb; EnsureWindow(); }
__declspec(dllexport) void __cdecl SetFireDragRectCallBack(RectCb cb) { g_rect = cb; EnsureWindow(); }
__declspec(dllexport) void __cdecl SetFireDragIconCallBack(DragIconCb cb) { g_icon = cb; EnsureWindow(); }
__declspec(dllexport) void __cdecl SetFireDragIcon2CallBack(DragIcon2Cb cb) { g_icon2 = cb; EnsureWindow(); }
}
