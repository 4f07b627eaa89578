#pragma once
// The flags of every shell file operation the suite makes (copy and delete, base/win/files.cpp):
// silent, no confirmation, no confirmation for new folders (0x214), and no error box. A failure
// (a file held open, a full disk) is a result the caller handles: a box would wait for the user on
// the calling thread, which may be a worker holding a lock that the program's end waits on.
#include <windows.h>
#include <shellapi.h>

namespace lumora::files {

inline constexpr FILEOP_FLAGS kShellOperationFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;  // 0x614

}  // namespace lumora::files
