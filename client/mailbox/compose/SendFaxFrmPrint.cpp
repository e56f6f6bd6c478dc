// The compose window's side of a document printed to the virtual printer:
// the default printer it replaced is made the default again once the
// printed file came back.
#include <strings.h>

#include "client/mailbox/compose/PrinterRoutines.h"
#include "client/mailbox/compose/SendFaxFrm.h"
#include "client/shell/SysConfig.h"

void CSendFaxFrm::RestoreDefaultPrinter() {
    if (m_savedPrinter.empty())
        return;
    const std::string virtualPrinter = SysConfig::getInstance()->getPrinterName();
    if (strcasecmp(m_savedPrinter.c_str(), virtualPrinter.c_str()) != 0)
        SetDefaultPrinterName(m_savedPrinter.c_str());
    // The print is over: a later print saves the default it finds.
    m_savedPrinter.clear();
}
