// The host's attach logic over whole sequences: a simulated shell and dialog carry out the steps
// the machine answers, report back as the real dialog does, and fire the timers in time order.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "duskwall/attach_machine.h"

namespace lumora::host {
namespace {

ShellFacts NoShell() { return {}; }
ShellFacts Starting() { return {true, false, false, false, false, false}; }
ShellFacts Classic() { return {true, true, true, false, false, false}; }
ShellFacts Layered() { return {true, true, true, true, true, false}; }

struct World {
  AttachMachine m;
  uint64_t now = 0;
  ShellFacts shell = Classic();
  bool refuse = false;  // the shell's window refuses the frame

  bool frame = false, attached = false, ended = false;
  AttachTarget where = AttachTarget::Wait;
  int frames = 0, attaches = 0, holds = 0, reapplies = 0, reloads = 0, placeholders = 0, asks = 0, trays = 0,
      restores = 0, remakes = 0;
  int posted = 0;  // MakeFrameLater requests not yet delivered
  std::optional<uint64_t> attachDue, holdDue, settleDue;
  uint64_t lastAttachDelay = 0;

  explicit World(AttachMode mode = AttachMode::Auto) : m(mode) {}

  void Run(const AttachActions& actions) {
    for (const AttachAction& a : actions) {
      switch (a.step) {
        case AttachStep::ReadShell: Run(m.ShellRead(now, shell)); break;
        case AttachStep::AskForLayer: ++asks; break;
        case AttachStep::StartPlaceholder: ++placeholders; break;
        case AttachStep::Attach:
          ASSERT_TRUE(frame);
          if (!refuse) {
            attached = true;
            where = a.target;
            ++attaches;
          }
          Run(m.AttachResult(!refuse));
          break;
        case AttachStep::HoldTopLevel:
          EXPECT_FALSE(attached);
          ++holds;
          break;
        case AttachStep::RemakeFrame:
          ASSERT_TRUE(attached);
          ++remakes;
          frame = attached = false;
          Run(m.FrameDestroyed());
          break;
        case AttachStep::ForgetFrame: frame = attached = false; break;
        case AttachStep::MakeFrameLater: ++posted; break;
        case AttachStep::MakeFrame:
          ASSERT_FALSE(frame);
          frame = true;
          ++frames;
          Run(m.FrameMade(now));
          break;
        case AttachStep::SetAttachTimer:
          attachDue = now + a.ms;
          lastAttachDelay = a.ms;
          break;
        case AttachStep::KillAttachTimer: attachDue.reset(); break;
        case AttachStep::SetHoldTimer: holdDue = now + a.ms; break;
        case AttachStep::SetSettleTimer: settleDue = now + a.ms; break;
        case AttachStep::KillTimers: attachDue.reset(), holdDue.reset(), settleDue.reset(); break;
        case AttachStep::ApplyTemplate: ++reapplies; break;
        case AttachStep::Reload: ++reloads; break;
        case AttachStep::AddTrayIcon: ++trays; break;
        case AttachStep::RestoreWallpaper: ++restores; break;
        case AttachStep::EndRun: ended = true; break;
      }
    }
  }

  void Start() {
    frame = true;
    ++frames;
    Run(m.FrameMade(now));
  }
  // The shell's process ends: its windows go, an attached frame with them.
  void ShellGoes() {
    shell = NoShell();
    if (attached) {
      frame = attached = false;
      Run(m.FrameDestroyed());
    }
  }
  void ShellStarts(ShellFacts facts) {
    shell = facts;
    Run(m.TaskbarCreated(now, true));
  }

  // Everything due until now + ms, in time order; the posted requests and the one-second watch
  // come as the message loop would deliver them.
  void Advance(uint64_t ms) {
    const uint64_t end = now + ms;
    for (;;) {
      while (posted > 0) {
        --posted;
        Run(m.FrameDue());
      }
      uint64_t next = end;
      uint64_t watch = (now / 1000 + 1) * 1000;
      next = std::min(next, watch);
      for (auto* due : {&attachDue, &holdDue, &settleDue})
        if (*due) next = std::min(next, **due);
      if (next > end) break;
      now = next;
      if (attachDue && *attachDue <= now) {
        attachDue.reset();
        Run(m.AttachTimer(now));
      } else if (holdDue && *holdDue <= now) {
        holdDue.reset();
        Run(m.HoldTimer(now));
      } else if (settleDue && *settleDue <= now) {
        settleDue.reset();
        Run(m.SettleTimer(now, attached));
      } else if (now == watch) {
        Run(m.FrameDue());
      } else {
        break;  // at the end, nothing due
      }
    }
    now = end;
  }
};

TEST(AttachMachine, FirstStartGoesWhereTheLayoutSays) {
  struct Case {
    const char* name;
    AttachMode mode;
    ShellFacts shell;
    bool attached;
    AttachTarget where;
  } cases[] = {
      {"classic", AttachMode::Auto, Classic(), true, AttachTarget::View},
      {"layered", AttachMode::Auto, Layered(), true, AttachTarget::LayerInShell},
      {"bottom", AttachMode::Bottom, Classic(), false, AttachTarget::Wait},
  };
  for (const Case& c : cases) {
    World w(c.mode);
    w.shell = c.shell;
    w.Start();
    EXPECT_EQ(w.attached, c.attached) << c.name;
    EXPECT_EQ(w.where, c.where) << c.name;
    EXPECT_EQ(w.holds, c.attached ? 0 : 1) << c.name;
    EXPECT_FALSE(w.m.Attaching()) << c.name;
    EXPECT_FALSE(w.attachDue) << c.name;  // nothing left to try
  }
}

TEST(AttachMachine, AStartingShellIsWaitedForFastThenSlowlyWithOnePlaceholder) {
  World w;
  w.shell = Starting();
  w.Start();
  EXPECT_FALSE(w.attached);
  EXPECT_EQ(w.lastAttachDelay, 250u);
  w.Advance(31000);
  EXPECT_EQ(w.placeholders, 1);  // once a round, however long the shell takes
  EXPECT_EQ(w.lastAttachDelay, 5000u);
  w.shell = Classic();
  w.Advance(5000);
  EXPECT_TRUE(w.attached);
  EXPECT_FALSE(w.attachDue);
  EXPECT_EQ(w.frames, 1);
}

TEST(AttachMachine, AClassicShellAskedForItsLayerUsesTheViewWhenNoneComes) {
  World w(AttachMode::Layer);
  w.Start();
  EXPECT_EQ(w.asks, 1);
  EXPECT_FALSE(w.attached);
  w.Advance(250);
  EXPECT_EQ(w.where, AttachTarget::View);
  EXPECT_EQ(w.asks, 1);
}

TEST(AttachMachine, ARefusedAttachLeavesTheFrameTopLevelAndARefusalOfAnAttachedFrameRemakesIt) {
  World w;
  w.refuse = true;
  w.Start();
  EXPECT_FALSE(w.attached);
  EXPECT_EQ(w.holds, 1);
  EXPECT_FALSE(w.attachDue);

  World a;
  a.Start();
  ASSERT_TRUE(a.attached);
  a.refuse = true;
  a.Run(a.m.TaskbarCreated(a.now, false));  // the same shell, at a new DPI
  EXPECT_EQ(a.remakes, 1);
  a.Advance(10);
  EXPECT_EQ(a.frames, 2);
  EXPECT_FALSE(a.attached);
}

TEST(AttachMachine, AShellRestartingTwiceWithin30SecondsIsNotFought) {
  World w;
  w.Start();
  ASSERT_TRUE(w.attached);

  w.now = 1000;
  w.ShellGoes();
  w.Advance(10);  // the frame is made again at once, top-level, and waits for a shell
  EXPECT_EQ(w.frames, 2);
  EXPECT_FALSE(w.attached);
  w.Advance(1000);
  w.ShellStarts(Classic());
  EXPECT_TRUE(w.attached);
  EXPECT_EQ(w.reapplies, 1);  // the new shell's desktop gets the template
  EXPECT_EQ(w.trays, 1);

  w.Advance(8000);
  w.ShellGoes();
  w.Advance(500);
  EXPECT_EQ(w.frames, 3);
  w.ShellStarts(Classic());
  const uint64_t restarted = w.now;
  EXPECT_FALSE(w.attached);  // held top-level
  EXPECT_EQ(w.trays, 2);
  w.Advance(29000);
  EXPECT_FALSE(w.attached);
  EXPECT_EQ(w.attaches, 2);
  w.Advance(2000);
  EXPECT_TRUE(w.attached);  // 30 s without a restart
  EXPECT_GE(w.now, restarted + 30000);
  EXPECT_EQ(w.frames, 3);

  // A third restart long after is an ordinary one again.
  w.Advance(60000);
  w.ShellGoes();
  w.Advance(500);
  w.ShellStarts(Classic());
  EXPECT_TRUE(w.attached);
}

TEST(AttachMachine, ATaskbarWithoutARestartIsNoRestart) {
  World w;
  w.Start();
  for (int i = 0; i < 3; ++i) {
    w.Advance(1000);
    w.Run(w.m.TaskbarCreated(w.now, false));  // a DPI change, say
  }
  EXPECT_TRUE(w.attached);
  EXPECT_FALSE(w.m.Holding(w.now));
  EXPECT_EQ(w.frames, 1);
  EXPECT_EQ(w.trays, 3);
}

TEST(AttachMachine, ADisplayChangeDuringAnAttachIsAppliedOnceTheFrameIsAttached) {
  World w;
  w.shell = Starting();
  w.Start();
  for (uint64_t t : {100, 300, 600}) {  // a burst
    w.Advance(t - w.now);
    w.Run(w.m.DisplayChanged(w.now));
  }
  w.Advance(3000);
  EXPECT_FALSE(w.attached);
  EXPECT_EQ(w.reapplies, 0);  // nothing applied to a frame that is still to be attached
  EXPECT_TRUE(w.m.Attaching());
  w.shell = Classic();
  w.Advance(300);
  EXPECT_TRUE(w.attached);
  EXPECT_EQ(w.reapplies, 1);
  w.Advance(10000);
  EXPECT_EQ(w.reapplies, 1);
}

TEST(AttachMachine, DisplayChangesOfAnAttachedFrameApplyTheTemplateOnceAndALostParentIsLeft) {
  World w;
  w.Start();
  for (int i = 0; i < 10; ++i) {  // a change every 800 ms: applied by the 5 s cap
    w.Run(w.m.DisplayChanged(w.now));
    w.Advance(800);
  }
  EXPECT_EQ(w.reapplies, 1);
  w.Advance(5000);
  EXPECT_EQ(w.reapplies, 2);
  EXPECT_EQ(w.attaches, 1);

  w.Run(w.m.DisplayChanged(w.now));
  w.attached = false;  // the parent went without taking the frame along
  w.Advance(2000);
  EXPECT_EQ(w.attaches, 2);
  EXPECT_EQ(w.reapplies, 3);
}

TEST(AttachMachine, ASessionEndDuringARemakeIsFinal) {
  World w;
  w.Start();
  w.ShellGoes();  // the remake is posted ...
  EXPECT_EQ(w.posted, 1);
  w.Run(w.m.SessionEnded(true));  // ... and the session ends before it comes
  EXPECT_EQ(w.restores, 1);
  w.Advance(5000);
  w.ShellStarts(Classic());
  w.Run(w.m.DisplayChanged(w.now));
  w.Run(w.m.ReloadAsked());
  w.Advance(60000);
  EXPECT_EQ(w.frames, 1);
  EXPECT_EQ(w.reapplies + w.reloads + w.attaches, 1);  // the first attach only
  EXPECT_EQ(w.trays, 0);
  EXPECT_TRUE(w.m.Running());  // the system ends the process
}

TEST(AttachMachine, AfterTheSessionEndsTheShellsWindowsGoingRemakeNothing) {
  World w;
  w.Start();
  w.Run(w.m.SessionEnded(true));
  w.Run(w.m.SessionEnded(true));  // the frame hears it too when top-level
  EXPECT_EQ(w.restores, 1);
  w.ShellGoes();
  w.Advance(60000);
  EXPECT_EQ(w.frames, 1);
  EXPECT_EQ(w.posted, 0);
  EXPECT_EQ(w.reapplies, 0);
  EXPECT_FALSE(w.frame);

  // A session end that was called off changes nothing.
  World c;
  c.Start();
  c.Run(c.m.SessionEnded(false));
  EXPECT_EQ(c.restores, 0);
  c.ShellGoes();
  c.Advance(100);
  c.ShellStarts(Classic());
  EXPECT_EQ(c.frames, 2);
  EXPECT_TRUE(c.attached);
}

TEST(AttachMachine, TheExitEndsTheRunAndTheHostsOwnDestructionRemakesNothing) {
  World w;
  w.Start();
  w.Run(w.m.ExitAsked());
  EXPECT_TRUE(w.ended);
  EXPECT_FALSE(w.m.Running());
  w.m.ShutdownStarted();
  EXPECT_TRUE(w.m.FrameDestroyed().empty());
  EXPECT_TRUE(w.m.FrameDue().empty());
}

TEST(AttachMachine, AReloadIsCarriedOutWhileAFrameExists) {
  World w;
  w.Start();
  w.Run(w.m.ReloadAsked());
  EXPECT_EQ(w.reloads, 1);
  w.ShellGoes();
  w.Run(w.m.ReloadAsked());  // no frame to reload into: the new one applies the template itself
  EXPECT_EQ(w.reloads, 1);
}

}  // namespace
}  // namespace lumora::host
