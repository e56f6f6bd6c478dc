/*
 * Limits, classifies and splits the tool's command text. The three functions do not call one
 * another, so a caller that wants the length limit has to apply ConsideredCommandText first.
 * SplitPrintCommand looks only for the '*' and does not check that the text is a print job.
 */
#include "printer/CommandWord.h"

#include <string_view>

#include "platform/win32/Gbk.h"

namespace {

constexpr size_t kConsidered = 511;

// The length test comes first: INST is too short to match INSTALL.
bool startsWithWord(const std::string& text, std::string_view word) {
    return text.size() >= word.size() &&
           vplat::gbkCompareNoCase(std::string_view(text).substr(0, word.size()), word) == 0;
}

}  // namespace

std::string ConsideredCommandText(const std::string& commandText) {
    return commandText.substr(0, vplat::gbkSafeCut(commandText, kConsidered));
}

TambletAction ParseCommandWord(const std::string& commandText) {
    // INSTALL first: every text that begins with those letters installs.
    if (startsWithWord(commandText, "INSTALL"))
        return TambletAction::Install;
    if (startsWithWord(commandText, "UNINSTALL"))
        return TambletAction::Uninstall;
    // No '*' is needed here, so a print job can still fail in SplitPrintCommand.
    if (startsWithWord(commandText, kPrinterName))
        return TambletAction::PrintJob;
    if (startsWithWord(commandText, "SHOWDIALOG"))
        return TambletAction::ShowDialog;
    return TambletAction::Nothing;
}

bool SplitPrintCommand(const std::string& commandText, std::string* printerName,
                       std::string* documentName) {
    // '*' (0x2A) is never the second byte of a double-byte character.
    const size_t star = commandText.find('*');
    // Both outputs keep their old values in this case.
    if (star == std::string::npos)
        return false;
    *printerName = commandText.substr(0, star);
    *documentName = commandText.substr(star + 1);
    return true;
}
