#include "duskwall/attach_machine.h"

namespace lumora::host {

namespace {
using S = AttachStep;
void Append(AttachActions& to, const AttachActions& more) { to.insert(to.end(), more.begin(), more.end()); }
}  // namespace

AttachActions AttachMachine::FrameMade(uint64_t nowMs) {
  started_ = true;
  frame_ = true;
  attached_ = false;  // a new frame is top-level
  remaking_ = false;
  awaitingAttach_ = false;
  return StartRound(nowMs);
}

// A round of attempts; the shell's layout is read afresh at each, as the shell may be starting,
// restarting or raising its view meanwhile.
AttachActions AttachMachine::StartRound(uint64_t nowMs) {
  round_.Start(nowMs);
  layerAsked_ = false;
  placeholderStarted_ = false;
  AttachActions out{{S::KillAttachTimer}};
  if (restarts_.Holding(nowMs)) {
    // A shell restarting over and over is not fought: top-level until it has been quiet.
    Append(out, Detach());
    if (frame_ && !remaking_) out.push_back({S::SetHoldTimer, AttachTarget::Wait, restarts_.HoldLeftMs(nowMs) + 100});
    Append(out, RoundOver());
    return out;
  }
  out.push_back({S::ReadShell});
  return out;
}

AttachActions AttachMachine::ShellRead(uint64_t nowMs, const ShellFacts& facts) {
  if (!frame_ || !round_.Running() || Idle()) return {};
  const AttachPlan plan = PlanAttach(ClassifyShell(facts), mode_, facts, layerAsked_);
  AttachActions out;
  if (plan.askForLayer && facts.shell) {
    out.push_back({S::AskForLayer});
    layerAsked_ = true;
  }
  switch (plan.target) {
    case AttachTarget::Wait:
      // The shell is starting: the placeholder shows meanwhile, started once a round.
      if (facts.shell && !facts.view && !placeholderStarted_) {
        placeholderStarted_ = true;
        out.push_back({S::StartPlaceholder});
      }
      out.push_back({S::SetAttachTimer, AttachTarget::Wait, round_.RetryMs(nowMs)});
      return out;
    case AttachTarget::TopLevel:
      Append(out, Detach());
      Append(out, RoundOver());
      return out;
    case AttachTarget::View:
    case AttachTarget::WorkerLayer:
    case AttachTarget::LayerInShell:
      awaitingAttach_ = true;
      out.push_back({S::Attach, plan.target});
      return out;
  }
  return out;
}

AttachActions AttachMachine::AttachResult(bool attached) {
  if (!awaitingAttach_) return {};
  awaitingAttach_ = false;
  AttachActions out;
  if (attached) {
    attached_ = true;
  } else {
    Append(out, Detach());
  }
  Append(out, RoundOver());
  return out;
}

AttachActions AttachMachine::Detach() {
  if (!frame_) return {};
  if (attached_) {
    // An attached frame is made again as a top-level window rather than moved out of the shell's
    // window: a fresh window has none of the child's state.
    remaking_ = true;
    return {{S::RemakeFrame}};
  }
  return {{S::HoldTopLevel}};
}

AttachActions AttachMachine::RoundOver() {
  round_.Stop();
  if (!reapply_) return {};
  reapply_ = false;
  // A frame being made again applies the template as it starts.
  if (!frame_ || remaking_ || Idle()) return {};
  return {{S::ApplyTemplate}};
}

AttachActions AttachMachine::FrameDestroyed() {
  if (closing_ || !frame_) return {};
  if (!remaking_) shellGone_ = true;
  remaking_ = false;
  frame_ = false;
  attached_ = false;
  awaitingAttach_ = false;
  round_.Stop();
  AttachActions out{{S::ForgetFrame}, {S::KillAttachTimer}};
  if (!Idle()) out.push_back({S::MakeFrameLater});
  return out;
}

AttachActions AttachMachine::FrameDue() {
  if (frame_ || Idle()) return {};
  return {{S::MakeFrame}};
}

AttachActions AttachMachine::TaskbarCreated(uint64_t nowMs, bool shellChanged) {
  if (Idle()) return {};
  // The taskbar says this on other occasions too (a new DPI, for one): only a shell whose window
  // went, or changed, has restarted.
  if (shellGone_ || shellChanged) restarts_.Note(nowMs);
  shellGone_ = false;
  AttachActions out{{S::AddTrayIcon}};  // the old icon went with the old taskbar
  if (!frame_) return out;              // the frame is being made again; it attaches when it is
  reapply_ = true;
  Append(out, StartRound(nowMs));
  return out;
}

AttachActions AttachMachine::AttachTimer(uint64_t) {
  if (!frame_ || !round_.Running() || Idle()) return {};
  return {{S::ReadShell}};
}

AttachActions AttachMachine::HoldTimer(uint64_t nowMs) {
  if (!frame_ || Idle()) return {};
  return StartRound(nowMs);  // the shell has been quiet: attach again
}

AttachActions AttachMachine::DisplayChanged(uint64_t nowMs) {
  if (Idle()) return {};
  settle_.Note(nowMs);
  return {{S::SetSettleTimer, AttachTarget::Wait, settle_.DelayMs(nowMs)}};
}

AttachActions AttachMachine::SettleTimer(uint64_t nowMs, bool parentAlive) {
  if (Idle()) return {};
  if (!settle_.TakeDue(nowMs)) {
    if (settle_.Pending()) return {{S::SetSettleTimer, AttachTarget::Wait, settle_.DelayMs(nowMs)}};
    return {};
  }
  if (!frame_) return {};
  const bool lost = attached_ && !parentAlive;
  if (lost || (!attached_ && mode_ != AttachMode::Bottom && !restarts_.Holding(nowMs))) {
    // Attached afresh (a top-level frame may have a desktop to go to now), then applied again.
    reapply_ = true;
    if (lost) attached_ = false;
    return StartRound(nowMs);
  }
  if (round_.Running()) {
    reapply_ = true;  // applied once the round is over
    return {};
  }
  return {{S::ApplyTemplate}};
}

AttachActions AttachMachine::ReloadAsked() {
  if (Idle() || !frame_) return {};
  return {{S::Reload}};
}

AttachActions AttachMachine::SessionEnded(bool ending) {
  if (!ending || ended_) return {};
  ended_ = true;
  round_.Stop();
  reapply_ = false;
  return {{S::KillTimers}, {S::RestoreWallpaper}};
}

AttachActions AttachMachine::ExitAsked() {
  exit_ = true;
  return {{S::EndRun}};
}

void AttachMachine::ShutdownStarted() {
  exit_ = true;
  closing_ = true;
  round_.Stop();
}

}  // namespace lumora::host
