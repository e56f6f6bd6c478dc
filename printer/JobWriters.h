// The page writers of the conversion core, as the job driver calls them.
#pragma once

#include <string>

#include "printer/PrintJob.h"
#include "printer/convert/SpoolPages.h"

// The fax TIFF of the whole job; false when not written.
bool WriteJobTiff(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table);
