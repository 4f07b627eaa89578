// Readers of shortcut input: the launcher's command line and shortcut files, and the host's
// treatment of a shortcut file's text and of its own identifier.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/numbers.h"
#include "duskwall/menu_layer.h"
#include "shortcut/launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string id = lumora::launcher::IdentifierFromCommandLine(text);
  if (lumora::IsDecimalInt32(id)) (void)lumora::AtoiLike(id);
  lumora::launcher::Plan plan = lumora::launcher::PlanShortcut(text);
  for (const auto& w : plan.widgets) {
    if (w.pageFile.empty() && w.source.empty()) __builtin_trap();  // every window shows something
  }
  lumora::host::ShortcutFileRequest(text);
  lumora::host::HostShortcutIdentifier(text);
  return 0;
}
