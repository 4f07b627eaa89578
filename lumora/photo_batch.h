#pragma once
// Converting the collected photos of one generation, on the calling thread or on worker threads.
#include <functional>
#include <string>
#include <vector>

#include "lumora/photo_convert.h"
#include "lumora/photo_list.h"

namespace lumora {

struct PhotoBatchResult {
  std::vector<PhotoEntry> photos;  // the written ones, in order
  int unreadable = 0;              // photos that could not be read or converted: left out
  int writeFailures = 0;           // converted photos whose JPEG could not be written
};

// Converts sources in order into targetFolder as "0.jpg", "1.jpg", ..., leaving out photos that
// cannot be read or written (the next one takes the number). step runs on the calling thread once
// per written photo, in order. With workers > 1 that many threads convert whole photos ahead
// while the calling thread writes them in order, so names, list and steps come out exactly as
// from one thread: a photo that fails on a worker (memory taken by the other decodes) is
// converted again while no other decode runs. Photos are written at most maxSide pixels on their
// longer side (see PhotoOutputSize).
PhotoBatchResult ConvertPhotos(const std::vector<std::string>& sources, const std::string& targetFolder,
                               unsigned workers, const std::function<void()>& step, int maxSide = kMaxPhotoSide);

}  // namespace lumora
