#pragma once
// When the full-screen saver ends. Input asks for the end (a pointer move only beyond a few pixels
// of jitter); the window then posts itself WM_CLOSE, and only a close it asked for itself is
// carried out: after the password where the system leaves that to the saver, within the grace
// period without it. While the password is asked nothing else acts. The password check is handed
// in, so the whole cycle runs without a window.
#include <cstdint>
#include <functional>

namespace lumora::nightveil {

// Window messages the saver looks at (the numbers of the window system).
namespace msg {
inline constexpr unsigned kMouseMove = 0x0200, kLButtonDown = 0x0201, kRButtonDown = 0x0204,
                          kMButtonDown = 0x0207, kMouseWheel = 0x020A, kXButtonDown = 0x020B,
                          kMouseHWheel = 0x020E, kKeyDown = 0x0100, kSysKeyDown = 0x0104, kChar = 0x0102,
                          kSysChar = 0x0106;
}  // namespace msg

// Posted by the page to the saver window: wParam = the input message the page received, lParam 0.
inline constexpr unsigned WM_SAVER_INPUT = 0x0400 + 100;

struct Point {
  long x = 0, y = 0;
};

// Jitter of up to threshold pixels on either axis is tolerated; one more on one axis is a move.
bool MovedBeyond(Point start, Point now, int threshold);

// What the page's window does with an input message before the page sees it.
struct PageInput {
  bool forward = false;  // tell the saver window (WM_SAVER_INPUT)
  bool swallow = false;  // and keep it from the page
};
// Pointer moves are told and still reach the page (it may animate under the pointer). Presses,
// the wheel and keys end the saver, so the page never gets them: a wake-up click must not follow
// a link, and a key that makes no character (Shift, arrows, F-keys) must end the saver too.
PageInput ClassifyPageInput(unsigned message);

// Input on the saver window itself (the black screen, or around the page) that ends it at once.
bool IsWindowEndingInput(unsigned message);

class CloseLogic {
 public:
  static constexpr int kThreshold = 3;
  static constexpr int kGraceSeconds = 0;

  // cursor and tick at the window's creation.
  CloseLogic(Point cursor, uint32_t tick, int graceSeconds = kGraceSeconds, int threshold = kThreshold);

  // Input that may end the saver; true when the window must post itself WM_CLOSE now.
  bool OnPageInput(unsigned inputMessage, Point cursor);  // WM_SAVER_INPUT
  bool OnWindowMouseMove(Point cursor);
  bool OnEndingInput();  // presses and keys on the window, its deactivation

  enum class CloseAction { Ignore, Close, Stay };
  // WM_CLOSE. verify asks for the password (true: accepted); cursor gives the position to measure
  // further moves from after a prompt.
  CloseAction OnClose(uint32_t now, const std::function<bool()>& verify, const std::function<Point()>& cursor);

  // While the password is asked the window keeps its active look and shows the arrow.
  bool RefuseDeactivation() const { return !m_passwordDialog; }
  bool ShowArrow() const { return m_passwordDialog; }
  bool passwordDialog() const { return m_passwordDialog; }
  bool closeRequested() const { return m_closeRequested; }

 private:
  bool Request();

  bool m_passwordDialog = false;
  bool m_closeRequested = false;
  Point m_start;
  uint32_t m_startTick;
  int m_graceSeconds;
  int m_threshold;
};

}  // namespace lumora::nightveil
