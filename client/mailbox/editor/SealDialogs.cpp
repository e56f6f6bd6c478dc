/*
 * Supplies the e-seal command with its two modal dialogs, created by run-time class name so that
 * this code needs no link to their classes. A dialog that cannot be made gives the same answer as
 * Cancel: false from the gate, an empty path from the chooser. A test object, when set, takes the
 * place of both.
 */
#include "client/mailbox/editor/SealDialogs.h"

#include <memory>

#include "foundation/core/Log.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogMessages.h"

namespace {

// A dialog of the class of that name; nullptr (logged) while none is linked.
std::unique_ptr<CDialog> dialogByName(const char* name) {
    const CRuntimeClass* cls = CRuntimeClass::FromName(name);
    CObject* object = cls ? cls->CreateObject() : nullptr;
    auto* dialog = dynamic_cast<CDialog*>(object);
    // The cast gives null for an unknown name, a failed creation or an object that is no dialog;
    // in the last case the object still has to be deleted.
    if (!dialog) {
        delete object;
        cpLog(LOG_ERR, "seal dialog %s is not available", name);
    }
    return std::unique_ptr<CDialog>(dialog);
}

class ClassDialogs : public SealDialogs {
  public:
    bool PasswordAccepted(CWnd* parent) override {
        std::unique_ptr<CDialog> gate = dialogByName("CPasswordDlg1");
        if (!gate)
            return false;
        // Creation by name passes no parent, so it is set here, before DoModal uses it.
        gate->m_pParentWnd = parent;
        return gate->DoModal() == IDOK;
    }
    std::string ChooseSeal(CWnd* parent, const char* okCaption) override {
        std::unique_ptr<CDialog> dialog = dialogByName("CZManagerDlg1");
        auto* chooser = dynamic_cast<SealChooserDialog*>(dialog.get());
        if (!chooser)
            return "";
        dialog->m_pParentWnd = parent;
        chooser->SetOkCaption(okCaption);
        return dialog->DoModal() == IDOK ? chooser->SelectedSealPath() : "";
    }
};

SealDialogs* g_testDialogs = nullptr;

}  // namespace

SealDialogs& sealDialogs() {
    // Created on first use and never deleted, so the reference stays valid until the program ends.
    static ClassDialogs* byClass = new ClassDialogs;
    return g_testDialogs ? *g_testDialogs : *byClass;
}

void setSealDialogsForTesting(SealDialogs* dialogs) {
    g_testDialogs = dialogs;
}
