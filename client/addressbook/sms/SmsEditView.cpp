/*
 * Registers the text pane's class so that the SMS frame can create it by runtime class.
 */
#include "client/addressbook/sms/SmsEditView.h"

IMPLEMENT_DYNCREATE(CSmsEditView, CRichEditView)
