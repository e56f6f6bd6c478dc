// Small helpers the settings pages and password dialogs share: string-table
// texts, the edition test, the window handle as invokeid, the refusal of
// texts that would break pair text, and the comma lists of the server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/mfc/Mfc.h"

namespace settings {

// The string-table text of the id; "" when there is none.
std::string loadText(UINT id);

// Whether the configuration's edition identifier is one of the names,
// ignoring case.
bool editionIs(std::initializer_list<const char*> names);

// The handle a command carries as "invokeid", and the test of an answer's.
int invokeIdOf(HWND window);

// The refusal shown for a text that holds "|", which would end its pair in
// the server's pair text or in proxy.cfg.
extern const char* const kPairBarRefusal;
bool holdsPairBar(std::string_view text);
// Data exchange check: when the exchange takes values back and the text
// holds "|", the refusal is shown and the exchange stops on the control.
void DDV_NoPairBar(CDataExchange* dx, const CString& value);

// The entries of a comma list, empty entries skipped; nothing is cut.
std::vector<std::string> splitList(std::string_view list);
// The entries joined by ",", without a leading or trailing comma.
std::string joinList(const std::vector<std::string>& entries);

}  // namespace settings
