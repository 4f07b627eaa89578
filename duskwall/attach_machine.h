#pragma once
// The host's attach logic without a window: where the photo desktop's frame is (attached, held
// top-level, gone and being made again), when the host tries again, when the template is applied
// again and what ends all that. The dialog tells it what happened (an event) and carries out the
// steps it answers, in order; a step that reports back (ReadShell, Attach, MakeFrame) does so by the
// matching event, possibly before the remaining steps of the same answer are carried out.
#include <cstdint>
#include <vector>

#include "base/desktop_round.h"
#include "duskwall/shell_layout.h"

namespace lumora::host {

enum class AttachStep {
  ReadShell,         // read the shell's windows now and report them (ShellRead)
  AskForLayer,       // send the shell the message that makes it create its wallpaper layer
  StartPlaceholder,  // start the placeholder program: the shell is there, its view is not yet
  Attach,            // make the frame a child where `target` says; report AttachResult
  HoldTopLevel,      // keep the top-level frame just in front of the shell's desktop
  RemakeFrame,       // destroy the attached frame: it is made again top-level (FrameDestroyed follows)
  ForgetFrame,       // the frame's window went: let go of the handle, its player and its timer
  MakeFrameLater,    // post the request that makes a new frame (FrameDue)
  MakeFrame,         // make a new top-level frame now (it reports FrameMade)
  SetAttachTimer,    // one shot, `ms`; AttachTimer when it fires
  KillAttachTimer,
  SetHoldTimer,      // one shot, `ms`; HoldTimer when it fires
  SetSettleTimer,    // one shot, `ms`; SettleTimer when it fires
  KillTimers,        // the attach, hold and settle timers
  ApplyTemplate,     // apply the template again; the frame shows if the photo desktop is on
  Reload,            // the reload a second start asks for
  AddTrayIcon,       // the taskbar is new: the icon again
  RestoreWallpaper,  // the session ends: the user's wallpaper back now, the mark kept
  EndRun,            // end the host's message loop (its exit sequence follows)
};

struct AttachAction {
  AttachStep step;
  AttachTarget target = AttachTarget::Wait;  // Attach
  uint64_t ms = 0;                           // the timers
  bool operator==(const AttachAction& o) const { return step == o.step && target == o.target && ms == o.ms; }
};
using AttachActions = std::vector<AttachAction>;

class AttachMachine {
 public:
  explicit AttachMachine(AttachMode mode = AttachMode::Auto) : mode_(mode) {}
  void SetMode(AttachMode mode) { mode_ = mode; }

  // A frame was made (the first at start-up, later ones after the shell took one with it).
  AttachActions FrameMade(uint64_t nowMs);
  // What ReadShell found.
  AttachActions ShellRead(uint64_t nowMs, const ShellFacts& facts);
  // The outcome of Attach: false when the shell's window refused the frame.
  AttachActions AttachResult(bool attached);
  // The frame's window is gone: destroyed with the shell's window, by RemakeFrame, or found
  // invalid without a WM_DESTROY (a parent's process that ended).
  AttachActions FrameDestroyed();
  // The posted request of MakeFrameLater, and the periodic watch (a frame that could not be made).
  AttachActions FrameDue();
  // "TaskbarCreated": shellChanged when "Progman" is another window than at the last attempt.
  AttachActions TaskbarCreated(uint64_t nowMs, bool shellChanged);
  AttachActions AttachTimer(uint64_t nowMs);
  AttachActions HoldTimer(uint64_t nowMs);
  // A display, DPI or power change, an unlock: gathered, acted on once they settle.
  AttachActions DisplayChanged(uint64_t nowMs);
  // parentAlive: the window the frame is attached to still exists.
  AttachActions SettleTimer(uint64_t nowMs, bool parentAlive);
  // The reload a second start posts.
  AttachActions ReloadAsked();
  // WM_ENDSESSION: only a session that really ends (TRUE) counts. Final: nothing is made, attached
  // or applied after it; the shell's windows may go before the process does.
  AttachActions SessionEnded(bool ending);
  // The tray's exit, WM_CLOSE, the suite's WM_QUIT.
  AttachActions ExitAsked();
  // The exit sequence starts: the frame is destroyed by the host itself from here on.
  void ShutdownStarted();

  bool Started() const { return started_; }      // a frame was made once
  bool HasFrame() const { return frame_; }
  bool Attached() const { return attached_; }    // a child of the shell's window
  bool Attaching() const { return round_.Running(); }
  bool Settling() const { return settle_.Pending(); }  // display changes gathered, not acted on yet
  bool Running() const { return !exit_; }        // the message loop goes on
  bool SessionOver() const { return ended_; }
  bool Holding(uint64_t nowMs) const { return restarts_.Holding(nowMs); }

 private:
  AttachActions StartRound(uint64_t nowMs);
  AttachActions Detach();
  AttachActions RoundOver();
  bool Idle() const { return exit_ || closing_ || ended_; }  // nothing is made or applied any more

  AttachMode mode_;
  bool started_ = false;
  bool frame_ = false;
  bool attached_ = false;
  bool remaking_ = false;    // the host destroys its attached frame itself, to make it again
  bool shellGone_ = false;   // the frame went with the shell's window since the last restart
  bool layerAsked_ = false;  // this round
  bool placeholderStarted_ = false;  // this round
  bool reapply_ = false;     // apply the template again once the round is over
  bool awaitingAttach_ = false;
  bool exit_ = false, closing_ = false, ended_ = false;
  DesktopRound round_;
  Debounce settle_;
  ShellRestarts restarts_;
};

}  // namespace lumora::host
