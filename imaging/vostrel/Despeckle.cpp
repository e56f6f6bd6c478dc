// Despeckle and Streak: small components and short horizontal runs.
#include "imaging/vostrel/Components.h"

extern "C" int Despeckle(DibHandle image, int maxWidth, int maxHeight) {
    vostrel::LockedDib dib(image);
    if (!dib.valid())
        return -1;
    vostrel::Components parts;
    if (!vostrel::findComponents(dib, parts))
        return -1;
    for (const vostrel::Run& run : parts.runs) {
        const vostrel::Box& b = parts.boxes[run.component];
        if (b.width() < maxWidth && b.height() < maxHeight)
            dib.whitenRun(run.first, run.last, run.row);
    }
    return 1;
}

extern "C" int Streak(DibHandle image, int maxLength) {
    vostrel::LockedDib dib(image);
    if (!dib.valid() || maxLength <= 0)
        return -1;
    std::vector<vostrel::Run> runs;
    for (int r = 0; r < dib.height(); ++r) {
        runs.clear();
        vostrel::blackRuns(dib.row(r), dib.width(), r, runs);
        // A run that reaches the row's last pixel is measured the same way.
        for (const vostrel::Run& run : runs) {
            if (run.last - run.first + 1 <= maxLength)
                dib.whitenRun(run.first, run.last, r);
        }
    }
    return 1;
}
