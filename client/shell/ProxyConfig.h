// How the client reaches the fax server: directly, through the service's own
// relay, or through an HTTP, SOCKS4 or SOCKS5 proxy. The settings live in
// memory as an MCP::Event and in proxy.cfg in the program folder as one line
// of pair text: use_velmora_proxy, velmora_proxy_server, velmora_proxy_port,
// use_proxy, proxy_type_flag, proxy_type, proxy_host, proxy_port, proxy_user,
// proxy_pass. In memory proxy_pass is the clear password; in the file it is
// sealed for the user (platform/crypt) and written as Base64.
#pragma once

#include "foundation/core/Event.h"

class CProxyConfig {
  public:
    // The one object, created on first use and never freed. Start-up creates
    // it and reads the file before other threads run.
    static CProxyConfig* getInstance();

    CProxyConfig() = default;
    virtual ~CProxyConfig();
    CProxyConfig(const CProxyConfig&) = delete;
    CProxyConfig& operator=(const CProxyConfig&) = delete;

    // The settings; each single read or change takes the event's own lock.
    MCP::Event* getSettings() { return &m_settings; }

    // Appends the pairs of proxy.cfg to the settings, so it is called once. A
    // missing file or a line shorter than 10 characters adds nothing. A
    // proxy_pass that is not in the sealed form is taken as a clear password
    // of an older file; a sealed one that does not open here reads as "" and
    // the user is told (tellPasswordNotice). 1.
    int read();
    // Writes the settings to proxy.cfg, replacing it, with proxy_pass sealed
    // (left empty, and the user told, when it cannot be sealed). A failed
    // write is not reported;
    // the settings keep the change. 1.
    int write();

  private:
    MCP::Event m_settings;
};
