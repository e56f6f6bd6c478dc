// The compose window's records: a fax to send in the outbox and a draft in
// "tempbox", each with copies of its attachment files named File, a dot and
// CreateTime in the folder's directory. A record is written whole or not at
// all: a failed copy, batch file or save removes what was written and leaves
// the store as it was. Any thread; the store's lock is held for the write.
#pragma once

#include <string>
#include <vector>

#include "client/mailbox/compose/FaxSubjectBar.h"

class CAccountHelp;

struct ComposeInput {
    std::string caller;
    std::string toCC;
    std::string topic;
    std::string name;
    std::string company;
    std::string sendTimer;
    int timerFlag = 0;
    // Outbox only: batch 1 writes batchText into CreateTime.txt.
    int batch = 0;
    std::string batchText;
    std::vector<AttachEntry> files;
};

enum class ComposeTarget {
    Outbox,      // send: missing files skipped; HeadFlag also from the account's IsUse
    Draft,       // save as draft
    ClosedDraft  // the close command's draft: Date and CreateTime before ReadFlag
};

enum class ComposeResult { Written, CopyFailed, SaveFailed, NoFolder };

// The bare names the attachments are stored under: the part after the last
// backslash, a repeated name of the same record as "scan(2).tif", ...
std::vector<std::string> storedNames(const std::vector<AttachEntry>& files);

// Writes the record under folderPath of the account. outCreateTime gets the
// record's CreateTime when it was written.
ComposeResult writeComposeRecord(CAccountHelp& store, const std::string& accountPath,
                                 const std::string& folderPath, ComposeTarget target,
                                 const ComposeInput& input, std::string* outCreateTime);
