// The operator's configuration config.xml in the program folder: web
// addresses, window titles, the edition, the login mode, the version sent to
// the server, the printer's name, the fax servers, and the integrity digest
// (System/Key) over the values that decide where the client connects.
//
// Values are element texts under the root element ("System/UIManager/Logo");
// the servers are "System/FaxServers/FaxServer" elements with the attributes
// Address, Port and Caption, and "System/FaxServers" keeps the drawn one in
// its attribute Current.
//
// The window thread reads values while the session thread draws servers, so
// getters return copies. The document's own lock covers each single read or
// write of the file.
#pragma once

#include <string>

#include "foundation/xml/XmlDocument.h"

class SysConfig {
  public:
    // The one object, created on first call and never freed. Start-up makes
    // the first call before other threads run.
    static SysConfig* getInstance();

    SysConfig() = default;
    virtual ~SysConfig();
    SysConfig(const SysConfig&) = delete;
    SysConfig& operator=(const SysConfig&) = delete;

    // Loads config.xml from the program folder of the application object; 1
    // when loaded (also when it already was), else 0.
    int load();
    // The same for a named file (system path): the key tool's way in.
    int loadFile(const char* path);
    bool isLoaded() const { return m_doc.isLoaded() != 0; }
    // Loads the named file even when one is loaded, for tests that change
    // the configuration within one process.
    int reloadForTesting(const char* path) { return m_doc.load(path) ? 1 : 0; }

    // Each the element's text, or its default when the file is not loaded
    // (Logo, Title, LoginMode, Version and the printer's name also when the
    // text is empty; the others default to "").
    std::string getAdUrl();
    std::string getAdminUrl();
    std::string getLogo();   // "网络传真"
    std::string getTitle();  // "Quillane网络传真Velmora"
    std::string getBBSUrl();
    std::string getSoapServiceUrl();
    std::string getSysId();
    std::string getName();  // the edition identifier
    std::string getApId();
    std::string getLoginMode();  // "soap"
    std::string getWebLoginUrl();
    std::string getWebLoginCheckUrl();
    std::string getWebLoginSuccessUri();
    std::string getVersion();      // "3200"
    std::string getPrinterName();  // System/Lorvane, "Lorvane"

    // Fills the fax server table (FaxServerTable.h) with the first
    // MaxFaxServers servers of the file; nothing when the file is not loaded.
    void loadFaxServers();
    // Draws a server at random below the table's count (0 when the table is
    // empty), stores it in the file and returns the stored index (0 when the
    // file is not loaded).
    int pickCurrentServer();
    // Stores the index as Current and saves config.xml; nothing when the file
    // is not loaded. A failed save is logged and leaves the value in memory.
    void setCurrentServer(int index);
    // 1 when System/Key equals, ignoring case, the digest of the values.
    int checkIntegrity();
    // The digest of the loaded values as 32 lower-case hexadecimal digits:
    // MD5 of the prefix word, Logo, the suffix word, LoginMode, WebLoginUrl,
    // SoapServiceUrl, WebLoginCheckUrl, WebLoginSuccessUri and, for every
    // server of the file (not only those in the table), its Address, Port
    // and Caption. The words are key settings (KeySettings.h). "" when the
    // file is not loaded.
    std::string computeDigest();
    // Saves config.xml when it is loaded. 1; a failed save is logged.
    int save();
    // Writes the digest as the text of System/Key (replacing the element) and
    // saves the file: how the key tool signs a configuration. 1 when saved.
    int writeKey();

    // Loads the file anew, also when one is loaded.
    int reloadFileForTesting(const char* path) { return m_doc.load(path) ? 1 : 0; }
    // The draw of pickCurrentServer: the C library's generator seeded with
    // the local time's seconds since 1970. A test installs its own; nullptr
    // restores the default.
    using RandomSource = int (*)(unsigned seed);
    static void setRandomSourceForTesting(RandomSource source);
    // Reads the loaded file again (tests change it between cases).
    int reloadForTesting();

  private:
    std::string text(const char* path, const char* defaultValue, bool emptyTakesDefault);
    int saveLogged();

    XmlDocument m_doc;
};
