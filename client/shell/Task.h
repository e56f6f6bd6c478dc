// The base of every task record that one window hands to another through the
// application's task queue. Consumers tell the records apart by their
// run-time type (dynamic_cast).
#pragma once

class CTask {
  public:
    virtual ~CTask();
};
