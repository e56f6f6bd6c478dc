// A print system of named printers and a default, installed for the life of
// the object.
#pragma once

#include <strings.h>

#include <mutex>
#include <string>
#include <vector>

#include "client/mailbox/compose/PrinterRoutines.h"

namespace composetest {

// Keep one instance alive at a time: the destructor installs null, not the system that was there
// before.
class FakePrintSystem : public PrintSystem {
  public:
    FakePrintSystem(std::vector<std::string> printers, std::string defaultPrinter)
        : m_printers(std::move(printers)), m_default(std::move(defaultPrinter)) {
        setPrintSystem(this);
    }
    ~FakePrintSystem() override { setPrintSystem(nullptr); }

    // The name is written even when there is no default, so the caller then gets an empty string
    // along with false.
    bool getDefaultPrinter(std::string* name) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        *name = m_default;
        return !m_default.empty();
    }
    bool setDefaultPrinter(const std::string& name) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& p : m_printers)
            if (strcasecmp(p.c_str(), name.c_str()) == 0) {
                // Takes the listed spelling, not the caller's: with "Lorvane" listed, "lorvane"
                // makes "Lorvane" the default.
                m_default = p;
                ++sets;
                return true;
            }
        return false;
    }
    std::string defaultPrinter() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_default;
    }
    // Counts successful calls, also one that names the current default. It is public and read
    // without the lock.
    int sets = 0;

  private:
    std::mutex m_mutex;
    std::vector<std::string> m_printers;
    std::string m_default;
};

}  // namespace composetest
