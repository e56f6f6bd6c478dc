// The number of pages of an image file, as the compose window and the
// account store count them: the file is opened through Zentu keeping at most
// 100 pages, which are freed again at once.
#pragma once

#include <functional>

// 0 to 100; 0 when the file cannot be opened. Calls into Zentu must not
// overlap with other calls into it (its error text is shared).
int GetImagePageCount(const char* path);

// Replaces the counting for tests (an empty function restores Zentu).
using PageCounter = std::function<int(const char* path)>;
void setPageCounterForTesting(PageCounter counter);
