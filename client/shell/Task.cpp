#include "client/shell/Task.h"

// Out of line, so that the record kinds share one type identity.
CTask::~CTask() = default;
