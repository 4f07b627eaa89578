// The POSIX side has no system codec for HEIF containers: such photos are refused (and skipped).
#include "imaging/image_decoders.h"

namespace lumora::detail {

int SystemPictureOrientation(const uint8_t*, size_t) { return 1; }
bool DecodeSystemRows(const uint8_t*, size_t, ImageRowSink&, uint64_t) { return false; }

}  // namespace lumora::detail
