// The tool's diagnostic log, "c:\lorvane.log": the file is opened for every
// line and closed again, so that every start of the tool (one a print job)
// appends to it. A log that cannot be opened is skipped. Any thread.
#pragma once

// A line "<label>:<text>".
void LogText(const char* label, const char* text);
// A line "<label>:<number>".
void LogNumber(const char* label, long number);
