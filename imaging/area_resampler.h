#pragma once
// Area-averaging resampler fed one source row at a time, so a large photo never has to exist in
// memory at full size: the decoder pushes its rows straight in.
//
// Target pixel (j, i) of a W × H → w × h resample covers the source area centred at
// ((j + 0.5) × W / w − 0.5, (i + 0.5) × H / h − 0.5) that is W / w by H / h source pixels large,
// i.e. [j × W / w, (j + 1) × W / w) × [i × H / h, (i + 1) × H / h) in pixel-edge coordinates, and
// is the average of the source pixels weighted by how much of each lies in that area. The area
// never leaves the picture, so no edge pixel needs repeating. Measured in units of 1 / w (and
// 1 / h) every overlap is a whole number, so the sums are exact integers and the only rounding is
// the final one, to the nearest value (halves up). Works for shrinking and enlarging alike.
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace lumora {

class AreaResampler {
 public:
  // Prepares a srcWidth × srcHeight → dst.width() × dst.height() resample of pictures with
  // dst.channels() channels; rows then arrive through PushRow and land in dst, which must stay
  // alive and unchanged in size until the last row. Buffers are kept from one use to the next.
  bool Start(int srcWidth, int srcHeight, Image* dst);
  // The same resample of a fullWidth × fullHeight picture whose rows arrive already reduced by
  // scale in each direction (a JPEG decoded at 1/2, 1/4 or 1/8): each arriving pixel stands for a
  // scale × scale cell of the full picture, the last ones in a row or column for what is left of
  // it, so the target pixels cover the same parts of the picture as after a full decode. Rows
  // have (fullWidth + scale − 1) / scale pixels; there are (fullHeight + scale − 1) / scale of them.
  bool StartReduced(int fullWidth, int fullHeight, int scale, Image* dst);
  // The next source row, top to bottom (srcWidth × channels bytes).
  void PushRow(const uint8_t* row);
  // True once every target row has been written.
  bool Done() const { return dst_ && nextSrcRow_ == srcH_; }

 private:
  void EmitRow(int y);

  Image* dst_ = nullptr;
  int srcW_ = 0, srcH_ = 0, dstW_ = 0, dstH_ = 0, channels_ = 3;
  int scale_ = 1, fullW_ = 0, fullH_ = 0;  // the picture the rows stand for
  int nextSrcRow_ = 0;
  uint64_t total_ = 0;     // fullW × fullH: the weight of one target pixel
  double inverse_ = 0.0;   // 1 / total_, for a division that is then made exact
  // Division by total_ as a multiplication: quotient = ((v × magic_) >> 64) >> magicShift_,
  // exact for every v below 256 × total_ (magic_ 0: no 128-bit product here, or total_ is 1 or
  // too large, and the division is done the slow way).
  uint64_t magic_ = 0;
  int magicShift_ = 0;
  uint8_t Divide(uint64_t sum) const;
  // Per target column: its first source column, and the weights of taps_ source columns from there.
  std::vector<int32_t> colFirst_;
  std::vector<uint32_t> weights_;
  int taps_ = 1;
  // Rows are summed down the columns first, into the full-width row of the target row that is
  // still collecting source rows; the sum across, with the column weights, runs once per target
  // row. Summing down is one multiply-add per byte with a weight fixed for the row, which the
  // compiler turns into vector code; summing across first would weigh every source pixel apart.
  std::vector<uint32_t> pending_;
  int pendingRow_ = -1;
};

}  // namespace lumora
