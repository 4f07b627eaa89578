#pragma once
// The facts about the screen that decide whether anybody can see the photo desktop, read from
// the system (see duskwall/visibility.h for the rule).
#include <windows.h>

#include "duskwall/visibility.h"

namespace lumora::host {

// The shell's notification state (SHQueryUserNotificationState); a test sets its own answer.
using NotificationStateQuery = int (*)();
// Null puts the system's query back.
void SetNotificationStateQuery(NotificationStateQuery query);

// The monitor is the one frame is on (the primary one without a frame).
ScreenFacts ReadScreenFacts(HWND frame = nullptr);

}  // namespace lumora::host
