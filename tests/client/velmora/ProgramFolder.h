// For tests that run the client program as a child process: a temporary
// program folder holding a copy of the program, a signed config.xml and an
// account.xml, with the user's data and run-time folders inside it so that
// instances of other tests never meet this one's.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/shell/SysConfig.h"
#include "platform/win32/Paths.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace velmoratest {

struct ConfigOptions {
    std::string loginMode = "soap";
    std::string name = "corvel";
    std::string title = "Velmora测试";
    std::string serverPort = "1";
    bool sign = true;
};

class ProgramFolder {
  public:
    ProgramFolder() {
        std::filesystem::create_directories(m_dir.file("xdg"));
        std::filesystem::create_directories(m_dir.file("run/velmora"));
        std::filesystem::permissions(m_dir.file("run/velmora"), std::filesystem::perms::owner_all);
        std::filesystem::copy_file(VELMORA_PROGRAM, m_dir.file("velmora"));
        std::filesystem::permissions(m_dir.file("velmora"), std::filesystem::perms::owner_all);
    }

    const testsupport::TempFolder& dir() const { return m_dir; }
    std::string file(const std::string& name) const { return m_dir.file(name); }
    // The program folder as the client names it.
    std::string systemFolder() const { return vplat::systemPath(m_dir.path()); }

    void writeConfig(const ConfigOptions& o = {}) {
        std::string xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Config>\n  <System>\n";
        xml += "    <UIManager>\n      <AdUrl></AdUrl>\n      <AdminUrl></AdminUrl>\n";
        xml += "      <Logo>网络传真</Logo>\n      <Title>" + o.title + "</Title>\n";
        xml += "      <BBSUrl></BBSUrl>\n    </UIManager>\n";
        xml += "    <SoapServiceUrl></SoapServiceUrl>\n    <SysId>7</SysId>\n";
        xml += "    <Name>" + o.name + "</Name>\n    <ApId></ApId>\n";
        xml += "    <LoginMode>" + o.loginMode + "</LoginMode>\n";
        xml += "    <WebLoginUrl></WebLoginUrl>\n    <WebLoginCheckUrl></WebLoginCheckUrl>\n";
        xml += "    <WebLoginSuccessUri></WebLoginSuccessUri>\n    <Version>3200</Version>\n";
        xml += "    <FaxServers>\n      <FaxServer Address=\"127.0.0.1\" Port=\"" + o.serverPort +
               "\" Caption=\"local\"/>\n    </FaxServers>\n  </System>\n</Config>\n";
        m_dir.write("config.xml", xml);
        if (o.sign) {
            SysConfig signer;
            signer.loadFile(vplat::systemPath(file("config.xml")).c_str());
            signer.writeKey();
        }
    }

    // One default account with no folders (start-up makes them).
    void writeAccount(const std::string& faxUser = "demo", bool isDefault = true) {
        m_dir.write("account.xml", accountXml(faxUser, isDefault));
    }
    static std::string accountXml(const std::string& faxUser, bool isDefault) {
        return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Accounts>\r\n<Account "
               "Name=\"演示\" Default=\"" +
               std::string(isDefault ? "yes" : "no") + "\" FaxUser=\"" + faxUser +
               "\" FaxPassword=\"\" Directory=\"data\" UpdateFlag=\"0\">\r\n</Account>\r\n"
               "</Accounts>\r\n";
    }

    // The environment of a child: this one's, with the user's folders here.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("XDG_DATA_HOME=", 0) && v.rfind("XDG_RUNTIME_DIR=", 0) &&
                v.rfind("DISPLAY=", 0))
                env.push_back(v);
        }
        env.push_back("XDG_DATA_HOME=" + file("xdg"));
        env.push_back("XDG_RUNTIME_DIR=" + file("run"));
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Starts the program with the arguments; its standard error goes to
    // the file named (inside the folder). The child's id.
    pid_t start(const std::vector<std::string>& args, const std::string& logName,
                const std::vector<std::string>& extraEnv = {}) const {
        return startProgram(file("velmora"), args, logName, extraEnv);
    }
    pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& logName,
                       const std::vector<std::string>& extraEnv = {}) const {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        const std::vector<std::string> env = environment(extraEnv);
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, file(logName).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // The exit code (128 + the signal for a death by a signal), or -1 when
    // it did not end within the time (it is then killed).
    static int wait(pid_t pid, int maxMs = 20000) {
        for (int waited = 0; waited < maxMs; waited += 5) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }

    int run(const std::vector<std::string>& args, const std::string& logName = "run.log",
            const std::vector<std::string>& extraEnv = {}) const {
        const pid_t pid = start(args, logName, extraEnv);
        return pid < 0 ? -3 : wait(pid);
    }

    std::string log(const std::string& name = "run.log") const { return m_dir.read(name); }

  private:
    testsupport::TempFolder m_dir;
};

}  // namespace velmoratest
