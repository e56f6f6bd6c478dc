/*
 * Makes the fancy theme for kind 2 and the bevel theme for any other.
 */
#include "client/shell/frame/ThemeFactory.h"

#include "client/shell/frame/themes/CustomBevelTheme.h"
#include "client/shell/frame/themes/CustomFancyTheme.h"

CXTPPaintManager* newCustomTheme(int kind) {
    if (kind == 2)
        return new CCustomFancyTheme;
    return new CCustomBevelTheme;
}
