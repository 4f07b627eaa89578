#include "tests/wine/ui_driver.h"

#include <commctrl.h>

#include "base/win/wstr.h"
#include "tests/wine/harness.h"

namespace lumora::test {

std::string WindowText(HWND hwnd) {
  wchar_t buf[2048] = L"";
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, nullptr);
  return U8(buf);
}

void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

namespace {
// A block of memory in the process that owns hwnd, freed on destruction.
class RemoteMemory {
 public:
  RemoteMemory(HWND hwnd, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteMemory() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  void* at(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t n) {
    return address_ && WriteProcessMemory(process_, at(offset), data, n, nullptr);
  }
  bool Read(size_t offset, void* data, size_t n) const {
    return address_ && ReadProcessMemory(process_, at(offset), data, n, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};
}  // namespace

std::string TooltipText(HWND tooltip, HWND owner, HWND tool) {
  constexpr size_t kChars = 256;
  RemoteMemory mem(tooltip, sizeof(TOOLINFOW) + kChars * sizeof(wchar_t));
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  ti.lpszText = static_cast<wchar_t*>(mem.at(sizeof(TOOLINFOW)));
  wchar_t empty = 0;
  if (!mem.Write(0, &ti, sizeof ti) || !mem.Write(sizeof(TOOLINFOW), &empty, sizeof empty)) return {};
  SendMessageW(tooltip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(mem.at(0)));
  std::wstring text(kChars, L'\0');
  if (!mem.Read(sizeof(TOOLINFOW), &text[0], kChars * sizeof(wchar_t))) return {};
  text.resize(wcsnlen(text.c_str(), kChars));
  return U8(text);
}

int ListCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string ListItemText(HWND list, int item, int subItem) {
  constexpr size_t kChars = 1024;
  RemoteMemory mem(list, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  LVITEMW lv{};
  lv.iSubItem = subItem;
  lv.pszText = static_cast<wchar_t*>(mem.at(sizeof(LVITEMW)));
  lv.cchTextMax = kChars;
  if (!mem.Write(0, &lv, sizeof lv)) return std::string();
  LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(mem.at(0)));
  std::wstring text(static_cast<size_t>(n), L'\0');
  if (n > 0) mem.Read(sizeof(LVITEMW), &text[0], static_cast<size_t>(n) * sizeof(wchar_t));
  return U8(text);
}

bool ListSelect(HWND list, int item) {
  RemoteMemory mem(list, sizeof(LVITEMW));
  LVITEMW lv{};
  lv.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  lv.state = LVIS_SELECTED | LVIS_FOCUSED;
  return mem.Write(0, &lv, sizeof lv) &&
         SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(mem.at(0)));
}

namespace {
struct BoxWalk {
  DWORD pid;
  HWND found = nullptr;
};
BOOL CALLBACK FindBox(HWND hwnd, LPARAM lParam) {
  auto* walk = reinterpret_cast<BoxWalk*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = L"";
  GetClassNameW(hwnd, cls, 64);
  if (pid == walk->pid && wcscmp(cls, L"#32770") == 0 && GetDlgItem(hwnd, 0xFFFF) && IsWindowVisible(hwnd)) {
    walk->found = hwnd;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

MessageBoxInfo FindMessageBox(DWORD pid) {
  BoxWalk walk{pid};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&walk));
  MessageBoxInfo info;
  if (walk.found) {
    info.hwnd = walk.found;
    info.text = WindowText(GetDlgItem(walk.found, 0xFFFF));
    info.caption = WindowText(walk.found);
  }
  return info;
}

MessageBoxInfo AnswerMessageBox(DWORD pid, int timeoutMs) {
  MessageBoxInfo info;
  WaitFor([&] { return (info = FindMessageBox(pid)).hwnd != nullptr; }, std::chrono::milliseconds(timeoutMs));
  if (info.hwnd) {
    HWND box = info.hwnd;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box); }, std::chrono::seconds(10));
  }
  return info;
}

}  // namespace lumora::test

#include "imaging/image_codec.h"
#include "base/paths.h"

namespace lumora::test {

void SaveScreenshot(const std::string& name) {
  const char* folder = std::getenv("LUMORA_ARTEFACTS");
  if (!folder || !*folder) return;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  GdiFlush();
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(bits) + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x) img.SetPixel(x, y, {row[4 * x + 2], row[4 * x + 1], row[4 * x]});
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  SaveBmp(img, JoinPath(folder, name + ".bmp"));
}

}  // namespace lumora::test
