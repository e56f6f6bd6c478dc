// The print-job driver: the job's spool file, its output path, the
// conversion by the output's extension, the hand-over of what was written,
// the opening of the result and the removal of the spool file.
#pragma once

#include <string>

enum class JobWriter { Tiff, Text, Bmp, Jpeg, Gif, Png, Emf, None };

// The writer the output file's own extension names (ignoring case).
JobWriter WriterForPath(const std::string& outputPath);

// A print job's command ("<printer>*<document>"): -1 without a '*', else
// ProcessPrintJob's result.
int HandlePrintCommand(const std::string& commandText);

// Converts the job: 1 when it was converted (the spool file is then gone),
// 0 when the user cancelled or nothing could be written (the spool file
// stays), -1 when there is no spool file for it.
int ProcessPrintJob(const std::string& printerName, const std::string& documentName);

// Conversion and dispatch for a chosen output path with a writer; 1 when
// the job was converted, 0 when its pages could not be read.
int ConvertJob(const std::string& spoolPath, const std::string& outputPath,
               const std::string& documentName);
