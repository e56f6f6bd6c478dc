#include "client/shell/frame/ThemeFactory.h"

#include "platform/mfc/PaintManager.h"

CXTPPaintManager* newCustomTheme(int) {
    return new CXTPPaintManager;
}
