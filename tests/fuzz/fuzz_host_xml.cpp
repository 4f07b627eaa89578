// The desktop host's readers of outside XML: placement files (place and photo fit), the photo list
// and the photo movie's call requests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "duskwall/flash_call.h"
#include "duskwall/photo_frame.h"
#include "duskwall/photo_show.h"
#include "duskwall/placement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  lumora::host::PlacementFromText(text, 1280, 1024);
  lumora::host::PhotoFitFromText(text);
  lumora::host::ParsePhotoList(text);
  lumora::host::AnswerPhotoMovieCall(text);
  lumora::host::InvokeName(text);
  return 0;
}
