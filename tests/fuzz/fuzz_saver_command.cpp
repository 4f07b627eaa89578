// The screensaver's command line over arbitrary text, and its registry value over arbitrary
// UTF-16: a handle only comes with the modes that take one, and a page is never longer than the
// saver takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/protocol.h"
#include "nightveil/saver_command.h"
#include "nightveil/saver_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::nightveil;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const SaverCommand cmd = ParseSaverCommandLine(text);
  if ((cmd.mode == SaverMode::None || cmd.mode == SaverMode::Run) && cmd.handle != 0) std::abort();
  if (cmd.foregroundOwner && (cmd.mode != SaverMode::Configure || cmd.handle != 0)) std::abort();

  std::u16string value;
  for (size_t i = 0; i + 1 < size; i += 2) value += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::u16string page = PageFromValue(size % 2 == 0, value);
  if (page.size() > lumora::protocol::kScreensaverPageMaxChars || page.find(u'\0') != std::u16string::npos)
    std::abort();
  NamesLocalFile(page);
  return 0;
}
