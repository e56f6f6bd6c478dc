// The client's own paint themes by the kind the main window keeps: 1 the
// bevel theme, 2 the fancy theme. The caller hands the new object to the
// toolkit, which owns it from then on.
#pragma once

class CXTPPaintManager;

CXTPPaintManager* newCustomTheme(int kind);
