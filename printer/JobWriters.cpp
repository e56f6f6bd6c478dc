#include "printer/JobWriters.h"

#include "printer/convert/FaxTiff.h"

bool WriteJobTiff(const std::string& spoolPath, const std::string& outputPath,
                  SpoolPageTable* table) {
    return WriteFaxTiff(spoolPath.c_str(), outputPath.c_str(), table);
}
