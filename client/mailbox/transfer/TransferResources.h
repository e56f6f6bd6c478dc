// The transfer dialogs' templates and strings; registered once, on first use.
#pragma once

namespace transfer {

void registerTransferResources();

}  // namespace transfer
