// The page writers of the conversion core, as the job driver calls them.
#pragma once

#include <string>

#include "printer/PrintJob.h"
#include "printer/convert/SpoolPages.h"

// The fax TIFF and the text file of the whole job; false when not written.
bool WriteJobTiff(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table);
bool WriteJobText(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table, int textCode);
// Page p of a per-page format (BMP, JPEG, GIF, PNG, EMF) to its page file;
// false when the page could not be written.
bool WriteJobPage(JobWriter writer, const std::string& spoolPath, const std::string& outputPath,
                  uint32_t page, SpoolPageTable* table);
// The page file of page p: the output path itself for page 1.
std::string PageFilePath(const std::string& outputPath, uint32_t page);
