// The printer's test page, printed through its device context: the
// spooler hands the job to the print processor like any other.
#pragma once

// False when the job could not be printed.
bool PrintTestPage();
