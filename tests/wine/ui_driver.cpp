/*
 * Reads and operates another process's windows for the tests: window texts, buttons, tooltips,
 * list views, message boxes and screen pixels. List view and tooltip messages carry plain pointers
 * that Windows doesn't translate between processes, so those helpers build their structures in
 * RemoteMemory inside the target and copy the answer back. WM_GETTEXT is carried across by the
 * system and needs no such block. Message boxes are looked up by process id and polled for until
 * they appear. The icon check and the screenshot share one routine that returns 32-bit pixels.
 */
#include "tests/wine/ui_driver.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdlib>

#include "base/win/wstr.h"
#include "tests/wine/harness.h"

namespace lumora::test {

std::string WindowText(HWND hwnd) {
  wchar_t buf[2048] = L"";
  // A hung window or a timeout leaves buf as the empty string it started as. Longer texts are cut
  // to 2047 characters plus the terminator.
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, nullptr);
  return U8(buf);
}

void Click(HWND dialog, int id) {
  // Posted, not sent, so the call returns at once even when the handler opens a modal box that the
  // test must answer next.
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
  // The result is an address in the other process and must not be dereferenced here.
  void* at(size_t offset) const { return static_cast<char*>(address_) + offset; }
  // Fails when the process couldn't be opened or the block couldn't be allocated. Callers write
  // their structure first and send the message only if that worked.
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
  // One block holds the structure with the text buffer right behind it; lpszText must be the
  // buffer's address as the target sees it.
  RemoteMemory mem(tooltip, sizeof(TOOLINFOW) + kChars * sizeof(wchar_t));
  TOOLINFOW ti{};
  // The size without the structure's last field, which version 5 of the common controls doesn't
  // accept.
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
  // Cuts at the terminator, and wcsnlen stays within the 256 characters read if there is none.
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
  // The item index goes in wParam. The reply is the number of characters without the terminator,
  // so a five-character text needs just 10 bytes read back.
  LRESULT n = SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(mem.at(0)));
  std::wstring text(static_cast<size_t>(n), L'\0');
  if (n > 0) mem.Read(sizeof(LVITEMW), &text[0], static_cast<size_t>(n) * sizeof(wchar_t));
  return U8(text);
}

bool ListSelect(HWND list, int item) {
  RemoteMemory mem(list, sizeof(LVITEMW));
  LVITEMW lv{};
  // stateMask names the bits to change and state gives their new values; other state bits stay as
  // they are.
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
  // #32770 is the class of every standard dialog; the child with id 0xFFFF, a message box's text,
  // sets message boxes apart from the rest.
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
  // Each poll overwrites info, so it ends up holding the box found, or a null hwnd after a
  // timeout.
  WaitFor([&] { return (info = FindMessageBox(pid)).hwnd != nullptr; }, std::chrono::milliseconds(timeoutMs));
  if (info.hwnd) {
    HWND box = info.hwnd;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone, so that a following call can't find the same one again.
    WaitFor([&] { return !IsWindow(box); }, std::chrono::seconds(10));
  }
  return info;
}

namespace {

// The icon control of a message box: its one static with SS_ICON (the control id differs between
// systems).
HWND BoxIconControl(HWND box) {
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[16] = L"";
    GetClassNameW(c, cls, 16);
    // The mask is needed because the type shares the style word with flag bits.
    if (_wcsicmp(cls, L"Static") == 0 && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return c;
  }
  return nullptr;
}

// 32-bit pixels of a w×h bitmap filled by paint.
template <typename Paint>
std::vector<uint32_t> Pixels(int w, int h, Paint paint) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // A negative height makes the rows run top-down, so index 0 is the top-left pixel and y * w + x
  // finds the others.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<uint32_t> out;
  if (bmp) {
    HGDIOBJ old = SelectObject(mem, bmp);
    paint(mem, screen);
    // GDI may batch drawing calls; they must be finished before the bits are read directly. The
    // copy is made before DeleteObject frees that memory.
    GdiFlush();
    out.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + static_cast<size_t>(w) * h);
    SelectObject(mem, old);
    DeleteObject(bmp);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return out;
}

}  // namespace

bool BoxShowsSystemIcon(HWND box, const wchar_t* icon) {
  HWND control = BoxIconControl(box);
  RECT r{};
  if (!control || !IsWindowVisible(control) || !GetWindowRect(control, &r)) return false;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  // Copies from the screen, so the icon must be painted and uncovered at this moment.
  std::vector<uint32_t> shown = Pixels(w, h, [&](HDC mem, HDC screen) { BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY); });
  if (shown.empty()) return false;
  // The system icons leave their corners transparent: the top-left pixel is the background.
  COLORREF back = RGB(shown[0] >> 16 & 0xFF, shown[0] >> 8 & 0xFF, shown[0] & 0xFF);
  std::vector<uint32_t> drawn = Pixels(w, h, [&](HDC mem, HDC) {
    HBRUSH brush = CreateSolidBrush(back);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    DrawIconEx(mem, 0, 0, LoadIconW(nullptr, icon), w, h, 0, nullptr, DI_NORMAL);
  });
  if (drawn.size() != shown.size()) return false;
  size_t differing = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      int a = static_cast<int>(shown[i] >> shift & 0xFF), b = static_cast<int>(drawn[i] >> shift & 0xFF);
      // A channel may be off by up to 16; the break counts a pixel once however many channels
      // differ.
      if (std::abs(a - b) > 16) {
        ++differing;
        break;
      }
    }
  }
  // For a 32×32 icon, 1024 pixels, 20 may differ (1000 <= 1024) but 21 may not (1050).
  return differing * 50 <= shown.size();  // at most 2 % of the pixels, for smoothing differences
}

}  // namespace lumora::test

#include "imaging/image_codec.h"
#include "base/paths.h"

namespace lumora::test {

void SaveScreenshot(const std::string& name) {
  const char* folder = std::getenv("LUMORA_ARTEFACTS");
  // Without the variable this does nothing, so tests can call it unconditionally.
  if (!folder || !*folder) return;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::vector<uint32_t> pixels = Pixels(w, h, [&](HDC mem, HDC screen) { BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY); });
  if (pixels.empty()) return;
  Image img = Image::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      // Pixels are 0x00RRGGBB, so 0x00FF8000 becomes 255, 128, 0; each cast keeps the lowest byte.
      img.SetPixel(x, y, {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
    }
  }
  SaveBmp(img, JoinPath(folder, name + ".bmp"));
}

}  // namespace lumora::test
