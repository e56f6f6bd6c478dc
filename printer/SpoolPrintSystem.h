// The print system's default-printer functions, for the printer routines
// the tool is built with.
#pragma once

#include "client/mailbox/compose/PrinterRoutines.h"

class SpoolPrintSystem : public PrintSystem {
  public:
    bool getDefaultPrinter(std::string* name) override;
    bool setDefaultPrinter(const std::string& name) override;

    // The one object, installed for the printer routines.
    static void install();
};
