// The photo desktop without Flash. Nothing in the world has a Flash player any more, so this is
// what users see: the photos of "list.xml" one after another, filling the window (or fitted, as
// the template asks) and blended through the template's soft mask into the background part
// "bg_swf.jpg", so the photo melts into the frame drawn around the window; cross-fading every few
// seconds. The pictures are composed by the portable show; this side only times and draws them. Besides that background it holds
// at most two composed photos (the one shown and the next), decodes one photo per change, and does no work while its
// window cannot be seen: "pause" stops its timers, and a tick that finds it hidden does nothing.
#include <windows.h>

#include <cstring>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/win/wstr.h"
#include "duskwall/background.h"
#include "duskwall/flash_call.h"
#include "duskwall/photo_frame.h"
#include "duskwall/photo_show.h"
#include "duskwall/win/photo_movie.h"
#include "imaging/image_codec.h"

namespace lumora::host {
namespace {

constexpr wchar_t kClassName[] = L"LumoraPhotoPlayer";
constexpr UINT_PTR kHoldTimer = 1, kFadeTimer = 2;
constexpr uint64_t kMaxPhotoPixels = 4096ull * 4096ull;  // a generated photo is at most 600 px

class CPhotoPlayer : public CPhotoMovie {
 public:
  bool Create(HWND parent, int id, const RECT& rc) {
    static bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = WndProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kClassName;
      return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return false;
    m_hWnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
    return m_hWnd != nullptr;
  }
  ~CPhotoPlayer() override {
    if (m_hWnd) {
      SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
      DestroyWindow(m_hWnd);
    }
    FreeFrame();
  }

  HWND Window() const override { return m_hWnd; }

  void Move(int width, int height) override { MoveWindow(m_hWnd, 0, 0, width, height, TRUE); }

  void Load(const std::string& folder, const std::string& placementName) override {
    StopTimers();
    m_folder = folder;
    std::string list;
    m_names = files::ReadAll(JoinPath(folder, kPhotoListFile), list) ? ParsePhotoList(list) : std::vector<std::string>{};
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    m_width = rc.right;
    m_height = rc.bottom;
    m_background = Image();
    if (auto bg = LoadImageFile(JoinPath(folder, kUnderPhotoFile), kMaxPhotoPixels)) m_background = std::move(*bg);
    m_look = ReadSlideLook(folder, placementName, m_width, m_height);
    m_next.clear();
    m_index = m_names.size();  // before the first
    m_current = Bits(NextSlide());
    m_currentName = m_slideName;
    m_fading = false;
    AllocFrame();
    Show(m_current);
    ShowName();
    m_loaded = true;
    m_running = true;  // a movie starts playing once loaded
    StartHold();
  }

  void Unload(const std::string&) override {
    StopTimers();
    m_loaded = false;
    m_names.clear();
    m_look = SlideLook();
    m_current.clear();
    m_next.clear();
    m_currentName.clear();
    ShowName();
    m_fading = false;
    FreeFrame();
    InvalidateRect(m_hWnd, nullptr, TRUE);
  }

  void Call(const std::string& request) override {
    std::string name = InvokeName(request);
    if (name == "run") {
      m_running = true;
      if (m_fading) SetTimer(m_hWnd, kFadeTimer, kFadeStepMs, nullptr);
      else StartHold();
    } else if (name == "pause") {
      m_running = false;
      StopTimers();
    }
  }

 private:
  void StartHold() {
    if (m_running && m_loaded && m_names.size() > 1) SetTimer(m_hWnd, kHoldTimer, kHoldMs, nullptr);
  }
  void StopTimers() {
    KillTimer(m_hWnd, kHoldTimer);
    KillTimer(m_hWnd, kFadeTimer);
  }

  // The next photo of the list that loads, composed over the background; the background alone
  // when none does. m_index moves to the photo taken, m_slideName names it (empty for none).
  Image NextSlide() {
    for (size_t tried = 0; tried < m_names.size(); ++tried) {
      size_t i = m_index >= m_names.size() ? 0 : (m_index + 1) % m_names.size();
      m_index = i;
      FittedPhoto photo;
      if (LoadFittedPhoto(JoinPath(m_folder, m_names[i]), m_width, m_height, m_look.fit, kMaxPhotoPixels, photo)) {
        m_slideName = m_names[i];
        return ComposeSlide(m_background, photo, m_width, m_height, m_look.alpha);
      }
    }
    m_slideName.clear();
    return ComposeSlide(m_background, FittedPhoto(), m_width, m_height);
  }

  // The window's text is the file name of the photo shown, so tools that read windows (and the
  // tests, where the window cannot be seen) can tell what it plays.
  void ShowName() { SetWindowTextW(m_hWnd, W(m_currentName).c_str()); }

  void OnHold() {
    if (!IsWindowVisible(m_hWnd)) return;  // nobody sees it: no decoding
    size_t before = m_index;
    Image next = NextSlide();
    if (m_index == before) return;  // nothing else could be loaded
    m_next = Bits(next);
    m_nextName = m_slideName;
    m_fading = true;
    m_fadeStep = 0;
    KillTimer(m_hWnd, kHoldTimer);
    SetTimer(m_hWnd, kFadeTimer, kFadeStepMs, nullptr);
  }

  void OnFade() {
    if (!IsWindowVisible(m_hWnd)) return;
    const int steps = kFadeMs / kFadeStepMs;
    ++m_fadeStep;
    if (m_fadeStep >= steps) {
      KillTimer(m_hWnd, kFadeTimer);
      m_current = std::move(m_next);
      m_next.clear();
      m_currentName = std::move(m_nextName);
      m_nextName.clear();
      m_fading = false;
      Show(m_current);
      ShowName();
      StartHold();
      return;
    }
    // Straight into the frame: one pass over the two slides per step.
    if (!m_bits || m_current.size() != FrameBytes() || m_next.size() != FrameBytes()) return;
    BlendBytes(m_current.data(), m_next.data(), FrameBytes(), m_fadeStep * 255 / steps, m_bits);
    InvalidateRect(m_hWnd, nullptr, FALSE);
  }

  void AllocFrame() {
    FreeFrame();
    if (m_width <= 0 || m_height <= 0) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = m_width;
    bi.bmiHeader.biHeight = -m_height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    m_frame = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
    if (!m_frame) m_bits = nullptr;
  }
  void FreeFrame() {
    if (m_frame) DeleteObject(m_frame);
    m_frame = nullptr;
    m_bits = nullptr;
  }

  size_t Stride() const { return static_cast<size_t>(m_width) * 4; }
  size_t FrameBytes() const { return Stride() * static_cast<size_t>(m_height); }

  // A composed slide in the frame's own layout, so a fade step is a blend of two of them.
  std::vector<uint8_t> Bits(const Image& img) const {
    std::vector<uint8_t> bits;
    if (img.width() != m_width || img.height() != m_height) return bits;
    bits.assign(FrameBytes(), 0);
    CopyToBgrx(img, bits.data(), Stride());
    return bits;
  }

  // Puts a slide into the frame and repaints.
  void Show(const std::vector<uint8_t>& bits) {
    if (!m_bits || bits.size() != FrameBytes()) return;
    std::memcpy(m_bits, bits.data(), bits.size());
    InvalidateRect(m_hWnd, nullptr, FALSE);
  }

  void OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    if (m_frame && m_loaded) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, m_frame);
      BitBlt(dc, 0, 0, m_width, m_height, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    } else {
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(m_hWnd, &ps);
  }

  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CPhotoPlayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
      try {
        switch (msg) {
          case WM_PAINT: self->OnPaint(); return 0;
          case WM_ERASEBKGND: return 1;
          case WM_TIMER:
            if (wParam == kHoldTimer) self->OnHold();
            else if (wParam == kFadeTimer) self->OnFade();
            return 0;
          case WM_NCDESTROY: SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0); self->m_hWnd = nullptr; break;
        }
      } catch (...) {
        return 0;  // never unwind through the system's code
      }
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  HWND m_hWnd = nullptr;
  std::string m_folder;
  std::vector<std::string> m_names;
  std::string m_slideName, m_currentName, m_nextName;
  size_t m_index = 0;
  int m_width = 0, m_height = 0;
  Image m_background;
  std::vector<uint8_t> m_current, m_next;  // the slide shown and the next, as the frame holds them
  SlideLook m_look;  // fill or fit, and the soft mask, for the window's size
  bool m_loaded = false, m_running = false, m_fading = false;
  int m_fadeStep = 0;
  HBITMAP m_frame = nullptr;
  uint8_t* m_bits = nullptr;
};

}  // namespace

std::unique_ptr<CPhotoMovie> CreatePhotoPlayer(HWND dialog, int id, const RECT& rect) {
  auto player = std::make_unique<CPhotoPlayer>();
  if (!player->Create(dialog, id, rect)) return nullptr;
  return player;
}

}  // namespace lumora::host
