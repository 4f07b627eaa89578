#include "nightveil/close_logic.h"

namespace lumora::nightveil {

bool MovedBeyond(Point start, Point now, int threshold) {
  auto distance = [](long a, long b) { return a > b ? static_cast<long long>(a) - b : static_cast<long long>(b) - a; };
  return distance(now.x, start.x) > threshold || distance(now.y, start.y) > threshold;
}

PageInput ClassifyPageInput(unsigned message) {
  switch (message) {
    case msg::kMouseMove:
      return {true, false};
    case msg::kLButtonDown: case msg::kRButtonDown: case msg::kMButtonDown: case msg::kXButtonDown:
    case msg::kMouseWheel: case msg::kMouseHWheel:
    case msg::kKeyDown: case msg::kSysKeyDown: case msg::kChar: case msg::kSysChar:
      return {true, true};
  }
  return {};
}

bool IsWindowEndingInput(unsigned message) {
  switch (message) {
    case msg::kLButtonDown: case msg::kRButtonDown: case msg::kMButtonDown: case msg::kXButtonDown:
    case msg::kMouseWheel: case msg::kMouseHWheel: case msg::kKeyDown: case msg::kSysKeyDown:
      return true;
  }
  return false;
}

CloseLogic::CloseLogic(Point cursor, uint32_t tick, int graceSeconds, int threshold)
    : m_start(cursor), m_startTick(tick), m_graceSeconds(graceSeconds), m_threshold(threshold) {}

bool CloseLogic::Request() {
  if (m_passwordDialog) return false;
  m_closeRequested = true;
  return true;
}

bool CloseLogic::OnPageInput(unsigned inputMessage, Point cursor) {
  if (m_passwordDialog) return false;
  if (inputMessage == msg::kMouseMove && !MovedBeyond(m_start, cursor, m_threshold)) return false;
  return Request();
}

bool CloseLogic::OnWindowMouseMove(Point cursor) {
  if (m_passwordDialog || !MovedBeyond(m_start, cursor, m_threshold)) return false;
  return Request();
}

bool CloseLogic::OnEndingInput() { return Request(); }

CloseLogic::CloseAction CloseLogic::OnClose(uint32_t now, const std::function<bool()>& verify,
                                            const std::function<Point()>& cursor) {
  if (!m_closeRequested) return CloseAction::Ignore;  // someone else's WM_CLOSE before any input
  if (m_passwordDialog) return CloseAction::Close;
  // Unsigned difference: right across the tick count's wrap after 49.7 days.
  const uint32_t elapsed = now - m_startTick;
  if (m_graceSeconds >= 0 && elapsed <= static_cast<uint64_t>(m_graceSeconds) * 1000u) return CloseAction::Close;
  m_passwordDialog = true;
  const bool accepted = !verify || verify();
  m_passwordDialog = false;
  if (cursor) m_start = cursor();
  return accepted ? CloseAction::Close : CloseAction::Stay;
}

}  // namespace lumora::nightveil
