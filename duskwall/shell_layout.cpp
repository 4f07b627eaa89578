#include "duskwall/shell_layout.h"

#include "base/text.h"

namespace lumora::host {

AttachMode ParseAttachMode(const std::string& text) {
  const std::string v = AsciiLower(Trim(text));
  if (v == "view") return AttachMode::View;
  if (v == "layer") return AttachMode::Layer;
  if (v == "bottom") return AttachMode::Bottom;
  return AttachMode::Auto;
}

AttachPlan PlanAttach(ShellLayout layout, AttachMode mode, const ShellFacts& facts, bool layerAsked) {
  if (mode == AttachMode::Bottom) return {AttachTarget::TopLevel, false};
  if (layout == ShellLayout::None) return {AttachTarget::Wait, false};
  const bool wantLayer =
      mode == AttachMode::Layer || (mode == AttachMode::Auto && DesktopPlaceFor(layout) == DesktopPlace::BelowView);
  if (!wantLayer) return {AttachTarget::View, false};
  switch (layout) {
    case ShellLayout::Layered:
      // Placed below the view whether or not the shell's own layer exists yet; asked for once, so
      // the shell draws its wallpaper there rather than in "Progman" behind us.
      return {AttachTarget::LayerInShell, !facts.layerInShell && !layerAsked};
    case ShellLayout::Raised:
    case ShellLayout::Classic:
      if (facts.layerTopLevel) return {AttachTarget::WorkerLayer, false};
      // A classic shell turns raised when asked, if it can; one that cannot keeps the view.
      if (!layerAsked) return {AttachTarget::Wait, true};
      return {AttachTarget::View, false};
    case ShellLayout::None: break;
  }
  return {AttachTarget::Wait, false};
}

void Debounce::Note(uint64_t nowMs) {
  if (!pending_) first_ = nowMs;
  pending_ = true;
  last_ = nowMs;
}

uint64_t Debounce::DueAt() const {
  uint64_t settled = last_ + settle_, cap = first_ + longest_;
  return settled < cap ? settled : cap;
}

uint64_t Debounce::DelayMs(uint64_t nowMs) const {
  if (!pending_) return 0;
  uint64_t due = DueAt();
  return due > nowMs ? due - nowMs : 0;
}

bool Debounce::TakeDue(uint64_t nowMs) {
  if (!pending_ || nowMs < DueAt()) return false;
  pending_ = false;
  return true;
}

void ShellRestarts::Note(uint64_t nowMs) {
  previous_ = last_;
  last_ = nowMs;
  ++count_;
}

bool ShellRestarts::Holding(uint64_t nowMs) const {
  return count_ >= 2 && last_ - previous_ < window_ && nowMs - last_ < window_;
}

uint64_t ShellRestarts::HoldLeftMs(uint64_t nowMs) const {
  return Holding(nowMs) ? window_ - (nowMs - last_) : 0;
}

}  // namespace lumora::host
