// Hand-over of a produced file to the client: the client program started
// with one argument, "=" and the path of a copy of the file in the private
// temp folder whose head is scrambled; or, by the settings, the client
// started once without a file when a conversion begins.
#pragma once

#include <string>

// "<[run] exefilename>\velmora".
std::string ClientProgramPath();

// The parameter text of the settings ([run] PassParameter and its three
// switches: document name, page number, output path, in this order) with
// every double quotation mark removed; empty without PassParameter.
std::string HandOverText(const std::string& documentName, int page, const std::string& outputPath);

// "<temp folder>\<the file's own name, blanks made underscores>".
std::string HandOverCopyPath(const std::string& path);

// With [run] PrintTime 1 and enablerun not 0, and the client program there:
// a file named by the parameter text is copied and the copy scrambled, then
// the client is started with "=" and the copy's path (or the text itself
// when it names no file). The user's file stays as it is. False, after a
// message box, when the copy or the start failed; no copy is left then.
bool HandOverToClient(const std::string& documentName, int page, const std::string& outputPath);

// With [run] PrintTime 0 and enablerun not 0, and the client program
// there: the client is started without an argument. False, after a message
// box, when it could not be started.
bool StartClientAtPrintStart();
