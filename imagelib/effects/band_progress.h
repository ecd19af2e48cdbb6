#pragma once
// A progress for the row-band loop run over blocks of rows: the loop steps once per
// finished block, and this steps the operation's row progress once for each of its rows.

#include <algorithm>

#include "core/model/progress.h"

class dBandProgress : public dProgress {
  public:
    /// rows steps; blocks of block_rows rows, the last one of what is left of total_rows.
    dBandProgress(dProgress& rows, int block_rows, int total_rows)
        : dProgress(0, 0), rows_(rows), block_rows_(block_rows), left_(total_rows) {}

    int step() override {
        for (int n = std::min(block_rows_, left_); n > 0; --n, --left_)
            if (!rows_.step()) return 0;
        return 1;
    }

  private:
    dProgress& rows_;
    int block_rows_, left_;
};
