#pragma once
// The facts about the screen that decide whether anybody can see the photo desktop, read from
// the system (see duskwall/visibility.h for the rule).
#include "duskwall/visibility.h"

namespace lumora::host {

// The shell's notification state (SHQueryUserNotificationState); a test sets its own answer.
using NotificationStateQuery = int (*)();
// Null puts the system's query back.
void SetNotificationStateQuery(NotificationStateQuery query);

ScreenFacts ReadScreenFacts();

}  // namespace lumora::host
