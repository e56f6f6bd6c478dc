// The base of every task record that one window hands to another through the
// application's task queue. Consumers tell the records apart by their
// run-time type (dynamic_cast).
#pragma once

#include <string>

class CTask {
  public:
    virtual ~CTask();
};

// The receive dialog's record: the account path of the folder tree first,
// then two texts of the dialog's own.
class CFaxRcvTask : public CTask {
  public:
    std::string m_accountPath;
    std::string m_text2;
    std::string m_text3;
};
