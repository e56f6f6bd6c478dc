/*
 * Swaps in the wait cursor and later restores the previous one, or the arrow.
 */
#include "platform/mfc/WaitCursor.h"

CWaitCursor::CWaitCursor() {
    m_previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
}

CWaitCursor::~CWaitCursor() {
    Restore();
}

void CWaitCursor::Restore() {
    ::SetCursor(m_previous ? m_previous : ::LoadCursorA(nullptr, IDC_ARROW));
}
