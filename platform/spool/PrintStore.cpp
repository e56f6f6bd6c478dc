// The print system's state file: one line a record, tab-separated fields
// with '\', tab and line feed escaped.
#include "platform/spool/PrintStore.h"

#include <cstdlib>
#include <sstream>

#include "platform/win32/FileLock.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/LastError.h"

namespace vplat::spool {

namespace {

std::string folder() {
    return dataFolder() + "/spool";
}

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out.push_back(c);
    }
    return out;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char e = line[++i];
            out.back().push_back(e == 't' ? '\t' : e == 'n' ? '\n' : e);
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

DWORD number(const std::string& s) {
    return static_cast<DWORD>(std::strtoul(s.c_str(), nullptr, 10));
}

std::string serialise(const PrintState& st) {
    std::ostringstream o;
    o << "spooler\t" << (st.spoolerRunning ? 1 : 0) << "\njob\t" << st.nextJob << "\n";
    if (!st.defaultPrinter.empty())
        o << "default\t" << escape(st.defaultPrinter) << "\n";
    for (const std::string& p : st.ports) o << "port\t" << escape(p) << "\n";
    for (const ProcessorRecord& p : st.processors)
        o << "processor\t" << escape(p.name) << "\t" << escape(p.file) << "\n";
    for (const DriverRecord& d : st.drivers)
        o << "driver\t" << escape(d.name) << "\t" << escape(d.package) << "\n";
    for (const PrinterRecord& p : st.printers) {
        o << "printer";
        for (const std::string* s : {&p.name, &p.share, &p.port, &p.driver, &p.comment, &p.location,
                                     &p.sepFile, &p.processor, &p.datatype, &p.parameters})
            o << "\t" << escape(*s);
        for (DWORD v : {p.attributes, p.priority, p.defaultPriority, p.startTime, p.untilTime,
                        p.status, DWORD(p.orientation), DWORD(p.paperSize)})
            o << "\t" << v;
        o << "\n";
    }
    return o.str();
}

PrintState parse(const std::string& text) {
    PrintState st;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = fieldsOf(line);
        const std::string& tag = f[0];
        if (tag == "spooler" && f.size() >= 2) {
            st.spoolerRunning = f[1] != "0";
        } else if (tag == "job" && f.size() >= 2) {
            st.nextJob = std::max<DWORD>(1, number(f[1]));
        } else if (tag == "default" && f.size() >= 2) {
            st.defaultPrinter = f[1];
        } else if (tag == "port" && f.size() >= 2) {
            st.ports.push_back(f[1]);
        } else if (tag == "processor" && f.size() >= 3) {
            st.processors.push_back({f[1], f[2]});
        } else if (tag == "driver" && f.size() >= 3) {
            st.drivers.push_back({f[1], f[2]});
        } else if (tag == "printer" && f.size() >= 19) {
            PrinterRecord p;
            std::string* texts[] = {&p.name,     &p.share,     &p.port,    &p.driver,
                                    &p.comment,  &p.location,  &p.sepFile, &p.processor,
                                    &p.datatype, &p.parameters};
            for (size_t i = 0; i < 10; ++i) *texts[i] = f[1 + i];
            DWORD* numbers[] = {&p.attributes, &p.priority,  &p.defaultPriority,
                                &p.startTime,  &p.untilTime, &p.status};
            for (size_t i = 0; i < 6; ++i) *numbers[i] = number(f[11 + i]);
            p.orientation = static_cast<short>(number(f[17]));
            p.paperSize = static_cast<short>(number(f[18]));
            st.printers.push_back(std::move(p));
        }
    }
    return st;
}

// The state as saved; a missing file is the empty state.
bool load(PrintState* st) {
    std::string text;
    if (!detail::readOsFile(folder() + "/printers.txt", &text)) {
        if (errno != ENOENT) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        text.clear();
    }
    *st = parse(text);
    return true;
}

}  // namespace

PrinterRecord* PrintState::printer(const std::string& name) {
    for (PrinterRecord& p : printers)
        if (gbkEqualsNoCase(p.name, name))
            return &p;
    return nullptr;
}

const PrinterRecord* PrintState::printer(const std::string& name) const {
    return const_cast<PrintState*>(this)->printer(name);
}

bool PrintState::hasPort(const std::string& name) const {
    for (const std::string& p : ports)
        if (gbkEqualsNoCase(p, name))
            return true;
    return false;
}

const ProcessorRecord* PrintState::processor(const std::string& name) const {
    for (const ProcessorRecord& p : processors)
        if (gbkEqualsNoCase(p.name, name))
            return &p;
    return nullptr;
}

bool PrintState::hasDriver(const std::string& name) const {
    for (const DriverRecord& d : drivers)
        if (gbkEqualsNoCase(d.name, name))
            return true;
    return false;
}

bool readPrintState(const std::function<void(const PrintState&)>& read) {
    if (!detail::makeFolders(folder(), 0700)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    FileLock lock(folder() + "/printers.lock");
    PrintState st;
    if (!lock.locked() || !load(&st))
        return false;
    read(st);
    return true;
}

DWORD changePrintState(const std::function<DWORD(PrintState&)>& change) {
    if (!detail::makeFolders(folder(), 0700)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return ERROR_PATH_NOT_FOUND;
    }
    FileLock lock(folder() + "/printers.lock");
    PrintState st;
    if (!lock.locked() || !load(&st))
        return GetLastError();
    DWORD err = change(st);
    if (err == ERROR_SUCCESS && !atomicWriteOsFile(folder() + "/printers.txt", serialise(st)))
        err = GetLastError();
    if (err != ERROR_SUCCESS)
        SetLastError(err);
    return err;
}

}  // namespace vplat::spool
