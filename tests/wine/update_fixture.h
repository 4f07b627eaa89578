#pragma once
// A program folder for the updaters' tests under Wine: the real updaters, the suite stand-in as
// each program they close and restart, "Edition.ini" pointing at the stand-in server, and helpers
// to script the server and read what happened.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/wine/harness.h"
#include "tests/wine/ui_driver.h"

namespace lumora::test {

struct Offer {
  std::string path, version, url;
  int size = 1;
  bool zip = false;
  std::string md5;
};

// The test signer's files, made by scripts/test.sh (LUMORA_SIGNED): "good.dll" signed by
// SignerSubject(), "foreign.dll" by another subject, "plain.dll" unsigned. Empty when not made.
std::string SignedFolder();
inline constexpr char kSignerSubject[] = "Lumora Test Signer";

class SuiteFolder {
 public:
  // Copies the updaters and the stand-ins into "<temp>\Program Files\Lumora\" unless given a
  // folder that is already laid out (the read-only stage).
  explicit SuiteFolder(const std::string& existing = std::string());
  ~SuiteFolder();

  const std::string& prog() const { return prog_; }  // with trailing backslash
  // dropAfter >= 0: the connection breaks after that many bytes (the whole body is announced).
  std::string Serve(const std::string& name, const std::string& body, int status = 200, int chunkDelayMs = 0,
                    long long dropAfter = -1);
  // Scripts the manifest at serverPath ("/v2/update.php" or "/v2/ravelin.php").
  void SetManifest(const std::string& serverPath, const std::vector<Offer>& offers);
  // Starts a suite stand-in ("Lumora.exe", "Menu\\Pocketlens.exe", ...) and waits until its window
  // carries its identity; the folder keeps the process, which lives until the updater closes it
  // or the folder goes. Returns its process id, 0 when it did not start.
  DWORD StartProgram(const std::string& rel, const std::string& args = std::string());
  std::string SuiteLog() const;
  // Requests the server saw since this folder was made, one "GET target" line each.
  std::string ServerRequests() const;
  // Ends every process that carries a suite identity (the restarted stand-ins).
  static void EndSuite();

 private:
  TempDir dir_;
  std::string prog_, log_;
  size_t serverLogMark_ = 0;
  std::vector<Process> started_;
};

// Ends every process whose program lies in folder: a program an updater started again as its last
// act may not show its window yet when the test ends, and would otherwise live on into the next
// test as a running suite.
void EndProcessesIn(const std::string& folder);

// The visible top-level window of pid whose caption is caption; nullptr when none.
HWND WindowOf(DWORD pid, const std::string& caption);
// Waits for a message box of pid that shows its text; empty info on time-out.
MessageBoxInfo WaitForBox(DWORD pid, int timeoutMs = 60000);

}  // namespace lumora::test
