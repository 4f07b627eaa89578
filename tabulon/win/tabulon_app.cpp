// The menu updater: stages a newer "Menu" into "Ravelin" for the desktop host to take over at its
// next start. No window; the MD5 boxes are the only ones it can show while staging.
#include <winsock2.h>
#include <windows.h>
#include <ole2.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/protocol.h"
#include "base/win/handles.h"
#include "base/win/shell_windows.h"
#include "base/win/wstr.h"
#include "packages/identity.h"
#include "packages/install.h"
#include "packages/staging.h"
#include "packages/update_texts.h"
#include "packages/win/identity_readers.h"
#include "resource.h"

namespace {

using namespace lumora;

constexpr const wchar_t* kMutex = protocol::kMutexMenuUpdater;

std::wstring LoadText(UINT id) {
  const wchar_t* text = nullptr;
  int n = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

// "Ravelin" must be creatable (and writable when it exists); otherwise there is nothing to do.
bool CanStage(const std::string& folder) {
  std::string staged = JoinPath(folder, protocol::kStagedMenuFolder);
  return CanCreateFileIn(folder) && (!files::IsFolder(staged) || CanCreateFileIn(staged));
}

void ShowMd5Box(Md5Failure failure) {
  const char* text = failure == Md5Failure::CryptoUnavailable ? texts::kMd5CryptoUnavailable : texts::kMd5CannotOpen;
  MessageBoxW(nullptr, W(text).c_str(), W(texts::kMd5Caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Two copies would mark a tree the other is still filling.
  lumora::win::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kMutex));
  if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    MessageBoxW(nullptr, LoadText(IDS_SOCKETS_INIT_FAILED).c_str(), W(texts::kCaptionError).c_str(),
                MB_OK | MB_ICONERROR);
    return 0;
  }
  OleInitialize(nullptr);
  std::string folder = win::ProgramFolder();
  if (CanStage(folder)) {
    ClientIdentity id = win::ReadClientIdentity(false);
    RunMenuUpdate(folder, TempFolder(), MenuManifestUrl(ReadServerBase(folder), id), ReadPublisher(folder),
                  ShowMd5Box);
  }
  OleUninitialize();
  WSACleanup();
  return 0;
}
