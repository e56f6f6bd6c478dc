// Fax records: paths, writers' orders, look-ups, new CreateTimes, writing.
#include "client/mailbox/store/FaxRecords.h"

#include <cstdio>
#include <cstdlib>

#include "client/mailbox/store/LeadingNumber.h"
#include "client/mailbox/store/PathNames.h"
#include "client/shell/AccountHelp.h"
#include "foundation/core/Log.h"
#include "platform/win32/Clock.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"

namespace {

// SendPending stands in none of these orders, so a record added through them starts without it,
// even when its value is supplied.
constexpr const char* kFilingOrder[] = {
    "faxserial",   "faxid",    "Caller", "Called", "ToCC", "Topic",        "Name",       "Company",
    "SendFaxTime", "ReadFlag", "dirty",  "Flag",   "Date", "BodyFileName", "CreateTime", "Pages"};
constexpr const char* kOutboxOrder[] = {
    "Caller",   "ToCC",      "Topic",     "Name",     "Company",  "Date", "CreateTime",
    "ReadFlag", "SendTimer", "TimerFlag", "bachMode", "bachFile", "Pages"};
constexpr const char* kDraftOrder[] = {"Caller",    "ToCC",      "Topic", "Name",
                                       "Company",   "ReadFlag",  "Date",  "CreateTime",
                                       "SendTimer", "TimerFlag", "Pages"};
constexpr const char* kSentOrder[] = {"Caller",     "ToCC",      "Topic",    "Name",
                                      "Company",    "Date",      "ReadFlag", "Pages",
                                      "CreateTime", "SendTimer", "TimerFlag"};
// Delete and resend write the same order.
constexpr const char* kMovedOrder[] = {"Caller",  "ToCC",       "Topic",       "Name",
                                       "Company", "Date",       "SendFaxTime", "ReadFlag",
                                       "Pages",   "CreateTime", "Flag",        "BodyFileName"};
// The filing order without Called and dirty; values given under those names are dropped on import.
constexpr const char* kImportOrder[] = {
    "faxserial",   "faxid",    "Caller", "ToCC", "Topic",        "Name",       "Company",
    "SendFaxTime", "ReadFlag", "Flag",   "Date", "BodyFileName", "CreateTime", "Pages"};

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Every field is zero-padded, so a stamp has 14 digits, as 20240131093005. The fixed width matters
// to the row look-ups, which cut at the sixth character.
std::string localStamp(int64_t wallMs) {
    const SYSTEMTIME st = vplat::clock().localTime(wallMs);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

// The text before the last "/<element>[" of a path, when that part is the
// last element of the path.
std::string parentOf(std::string_view path, std::string_view element) {
    // With Fax, the path Account[0]/Folder[2]/Fax[5] has its marker at 20 and gives the first 20
    // characters. A slash after the marker, as in Fax[5]/AttachFile[0], means the path goes deeper
    // than the element and gives an empty string. The index between the brackets is not checked.
    const std::string marker = "/" + std::string(element) + "[";
    const size_t at = path.rfind(marker);
    if (at == std::string_view::npos || at == 0 || path.back() != ']')
        return "";
    if (path.find('/', at + 1) != std::string_view::npos)
        return "";
    return std::string(path.substr(0, at));
}

}  // namespace

std::span<const char* const> recordOrder(RecordWriter writer) {
    switch (writer) {
        case RecordWriter::Filing:
            return kFilingOrder;
        case RecordWriter::Outbox:
            return kOutboxOrder;
        case RecordWriter::Draft:
            return kDraftOrder;
        case RecordWriter::Sent:
            return kSentOrder;
        case RecordWriter::Trash:
        case RecordWriter::Resend:
            return kMovedOrder;
        case RecordWriter::Import:
            return kImportOrder;
    }
    // Reached only by a value outside the enumeration; the empty span makes addRecord write a
    // record without attributes.
    return {};
}

FaxRecords::FaxRecords(CAccountHelp& store) : m_store(store) {}

std::string FaxRecords::folderOfRecord(std::string_view faxPath) {
    return parentOf(faxPath, "Fax");
}

std::string FaxRecords::accountOfFolder(std::string_view folderPath) {
    return parentOf(folderPath, "Folder");
}

std::string FaxRecords::storedFilePath(const std::string& folderDir, const std::string& file,
                                       const std::string& createTime) {
    // The stamp follows the whole file name, extension included: a.tif becomes
    // a.tif.20240131093005.
    return folderDir + "\\" + file + "." + createTime;
}

std::string FaxRecords::lastName(std::string_view path) {
    return pathnames::lastName(path);
}

bool FaxRecords::isBareName(std::string_view name) {
    return pathnames::isBareName(name);
}

bool FaxRecords::isDigitString(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// ReadFlag 1 and CreateTime 20240131093005 give the tail 131093005 and the row number 1131093005.
// A CreateTime of five characters or fewer counts as tail 0, so it gives 1000000000 with the same
// flag.
long FaxRecords::rowNumber(int readFlag, std::string_view createTime) {
    size_t used = 0;
    const long tail = createTime.size() > 5 ? mailbox::leadingLong(createTime.substr(5), &used) : 0;
    // A digit flag and a tail of at most nine digits, as the list fills its
    // rows: the printed form below puts them side by side, worked out here
    // without it.
    if (readFlag >= 0 && readFlag <= 9 && tail >= 0 && tail < 1000000000L)
        return readFlag * 1000000000L + tail;
    // The printed form handles what the shortcut does not cover, such as a negative flag or a tail
    // of ten digits; strtol stops at the limits of long when the digits do not fit.
    char text[32];
    std::snprintf(text, sizeof text, "%01d%09ld", readFlag, tail);
    return std::strtol(text, nullptr, 10);
}

std::string FaxRecords::folderDirectory(const std::string& folderPath) {
    const std::string account = accountOfFolder(folderPath);
    if (account.empty() || !m_store.exists(folderPath.c_str()))
        return "";
    std::string accountDir, own;
    m_store.getAbsoluteDirectory(account.c_str(), accountDir);
    m_store.readAttrString(folderPath.c_str(), "Directory", own);
    return accountDir + "\\" + own;
}

bool FaxRecords::ensureDirectory(const std::string& directory) {
    if (!fileExists(directory))
        CreateDirectoryA(directory.c_str(), nullptr);
    // The result of CreateDirectoryA is left aside and the attributes are read afresh: a directory
    // made by another process in between counts as success, while a missing parent or a plain file
    // under that name gives false.
    const DWORD attributes = GetFileAttributesA(directory.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int FaxRecords::findByCreateTime(const std::string& folderPath, const std::string& createTime) {
    const int count = m_store.getNodeCount((folderPath + "/Fax").c_str());
    for (int i = 0; i < count; ++i) {
        std::string value;
        m_store.readAttrString((folderPath + "/Fax[" + std::to_string(i) + "]").c_str(),
                               "CreateTime", value);
        if (vplat::gbkEqualsNoCase(value, createTime))
            return i;
    }
    return -1;
}

int FaxRecords::findByRowNumber(const std::string& folderPath, long rowNumber) {
    // The remainder removes the read digit: 1131093005 becomes 131093005, so a row is still found
    // after its ReadFlag has changed.
    const long wanted = rowNumber % 1000000000L;
    const int count = m_store.getNodeCount((folderPath + "/Fax").c_str());
    for (int i = 0; i < count; ++i) {
        std::string value;
        m_store.readAttrString((folderPath + "/Fax[" + std::to_string(i) + "]").c_str(),
                               "CreateTime", value);
        // The length test keeps the pointer inside the string. It also means that a shorter
        // CreateTime is never found, though rowNumber gives it a number.
        if (value.size() > 5 && std::strtol(value.c_str() + 5, nullptr, 10) == wanted)
            return i;
    }
    return -1;
}

std::string FaxRecords::newCreateTime(const std::string& folderPath,
                                      const std::vector<std::string>& fileNames) {
    const std::string directory = folderDirectory(folderPath);
    // A stamp is taken when a record bears it or when a file under that stamp lies in the
    // directory. The files are checked as well because one can be there without a record, and a
    // new file would then share its path. Without a directory the records alone decide.
    const auto taken = [&](const std::string& stamp) {
        if (findByCreateTime(folderPath, stamp) >= 0)
            return true;
        if (directory.empty())
            return false;
        for (const std::string& name : fileNames) {
            if (fileExists(storedFilePath(directory, name, stamp)))
                return true;
        }
        return fileExists(directory + "\\" + stamp + ".txt");
    };
    int64_t wall = vplat::clock().wallMs();
    std::string stamp = localStamp(wall);
    // A day of seconds is far more than a folder can hold in one go.
    for (int n = 0; n < 86400 && taken(stamp); ++n) {
        // The step is made on the clock value and not on the digits, so 20240131093059 is followed
        // by 20240131093100.
        wall += 1000;
        stamp = localStamp(wall);
    }
    return stamp;
}

bool FaxRecords::addRecord(const std::string& folderPath, RecordWriter writer,
                           const FaxRecordValues& record) {
    if (folderPath.empty() || !m_store.exists(folderPath.c_str()))
        return false;
    // The attribute calls below take no path and work on the element added last, so nothing else
    // may add to the store in between; hence the lock the caller holds.
    if (!m_store.addChild(folderPath.c_str(), "Fax", ""))
        return false;
    for (const char* name : recordOrder(writer)) {
        const auto it = record.values.find(name);
        if (it != record.values.end())
            m_store.setCurrentAttribute(name, it->second.c_str());
    }
    for (const RecordChild& child : record.children) {
        m_store.appendSubChild(child.element.c_str(), "");
        for (const auto& [name, value] : child.attributes)
            m_store.setSubAttribute(name.c_str(), value.c_str());
    }
    return true;
}

int FaxRecords::write(const std::string& folderPath, RecordWriter writer,
                      const FaxRecordValues& record) {
    // Held from the first change to the end of the save or reload, so no other holder of the lock
    // sees a half-written record.
    VLock lock(m_store.lock());
    if (!addRecord(folderPath, writer, record))
        return 0;
    if (m_store.save())
        return 1;
    cpLog(LOG_ERR, "fax record not saved; the store is read again");
    // The new record is already in memory; reading the store again drops it, so that a later save
    // does not write what this call reported as failed.
    m_store.reload();
    return 0;
}

bool FaxRecords::checkedRecordNames(const std::string& faxPath) {
    std::string createTime, body;
    m_store.readAttrString(faxPath.c_str(), "CreateTime", createTime);
    if (!isDigitString(createTime)) {
        cpLog(LOG_WARNING, "record %s: CreateTime <%s> is no digit string", faxPath.c_str(),
              createTime.c_str());
        return false;
    }
    m_store.readAttrString(faxPath.c_str(), "BodyFileName", body);
    // A missing body name is allowed, but a missing File further down is not: isBareName refuses
    // empty text, and the stored path needs that name.
    if (!body.empty() && !isBareName(body)) {
        cpLog(LOG_WARNING, "record %s: BodyFileName <%s> is no bare name", faxPath.c_str(),
              body.c_str());
        return false;
    }
    const int files = m_store.getNodeCount((faxPath + "/AttachFile").c_str());
    for (int i = 0; i < files; ++i) {
        std::string file;
        m_store.readAttrString((faxPath + "/AttachFile[" + std::to_string(i) + "]").c_str(), "File",
                               file);
        if (!isBareName(file)) {
            cpLog(LOG_WARNING, "record %s: File <%s> is no bare name", faxPath.c_str(),
                  file.c_str());
            return false;
        }
    }
    return true;
}
