/*
 * Keeps one process-wide set of replaceable callbacks for message boxes, file, font and print
 * dialogs and modal idling, plus a flag for showing file dialogs. Setters swap a slot under the
 * table's mutex and return the old value, so a caller can put it back later. Getters return a copy
 * taken under the same mutex. The flag is atomic and needs no lock.
 */
#include "platform/mfc/Hooks.h"

#include <atomic>
#include <mutex>

namespace {

struct HookTable {
    std::mutex mutex;
    vplat::mfc::MessageBoxHook messageBox;
    vplat::mfc::FileDialogHook fileDialog;
    vplat::mfc::FontDialogHook fontDialog;
    vplat::mfc::PrintDialogHook printDialog;
    vplat::mfc::ModalIdleHook modalIdle;
};

std::atomic<bool> g_fileDialogsShown{false};

HookTable& hooks() {
    // Made on first use and never deleted, so hooks stay reachable while other static objects are
    // being destroyed.
    static HookTable* h = new HookTable;
    return *h;
}

// Taking the old value and storing the new one happen under one lock, so concurrent setters cannot
// lose a value between them.
template <class H>
H exchange(H& slot, H value) {
    std::lock_guard<std::mutex> g(hooks().mutex);
    H old = std::move(slot);
    slot = std::move(value);
    return old;
}

template <class H>
H copyOf(const H& slot) {
    std::lock_guard<std::mutex> g(hooks().mutex);
    // The copy is made before the lock is released. The caller then runs its copy unlocked, so a
    // hook may itself set hooks without deadlock, and a replaced hook may still be running.
    return slot;
}

}  // namespace

vplat::mfc::MessageBoxHook vplat::mfc::setMessageBoxHook(MessageBoxHook hook) {
    return exchange(hooks().messageBox, std::move(hook));
}
vplat::mfc::FileDialogHook vplat::mfc::setFileDialogHook(FileDialogHook hook) {
    return exchange(hooks().fileDialog, std::move(hook));
}
vplat::mfc::FontDialogHook vplat::mfc::setFontDialogHook(FontDialogHook hook) {
    return exchange(hooks().fontDialog, std::move(hook));
}
vplat::mfc::PrintDialogHook vplat::mfc::setPrintDialogHook(PrintDialogHook hook) {
    return exchange(hooks().printDialog, std::move(hook));
}
vplat::mfc::ModalIdleHook vplat::mfc::setModalIdleHook(ModalIdleHook hook) {
    return exchange(hooks().modalIdle, std::move(hook));
}
bool vplat::mfc::setFileDialogsShown(bool shown) {
    return g_fileDialogsShown.exchange(shown);
}
bool vplat::mfc::fileDialogsShown() {
    return g_fileDialogsShown;
}
vplat::mfc::MessageBoxHook vplat::mfc::messageBoxHook() {
    return copyOf(hooks().messageBox);
}
vplat::mfc::FileDialogHook vplat::mfc::fileDialogHook() {
    return copyOf(hooks().fileDialog);
}
vplat::mfc::FontDialogHook vplat::mfc::fontDialogHook() {
    return copyOf(hooks().fontDialog);
}
vplat::mfc::PrintDialogHook vplat::mfc::printDialogHook() {
    return copyOf(hooks().printDialog);
}
vplat::mfc::ModalIdleHook vplat::mfc::modalIdleHook() {
    return copyOf(hooks().modalIdle);
}
