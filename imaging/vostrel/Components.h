// The 8-connected black components of a 1-bit page, found in one pass over
// the stored rows by merging each row's runs with those of the row before.
#pragma once

#include <vector>

#include "imaging/vostrel/MonoImage.h"

namespace vostrel {

struct Run {
    int row;
    int first;  // columns, inclusive
    int last;
    int component;
};

// Inclusive columns and stored rows. Width and height are counted as the
// differences (one less than the pixels).
struct Box {
    int left;
    int right;
    int lowest;
    int highest;
    int width() const { return right - left; }
    int height() const { return highest - lowest; }
};

struct Components {
    std::vector<Run> runs;   // in stored row order, then by column
    std::vector<Box> boxes;  // indexed by Run::component
};

// Appends the black runs of a stored row of bits.
void blackRuns(const BYTE* row, int width, int storedRow, std::vector<Run>& out);

// false when the working memory cannot be had.
bool findComponents(const LockedDib& dib, Components& out);

}  // namespace vostrel
