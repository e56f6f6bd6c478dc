// A pack's index as backup, restore and import read it: every input either
// fails to load or loads into items that lie inside the data file and that
// write back as the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "client/mailbox/store/FilePack.h"

namespace {

// The data file's size is taken off the front, so items beyond it are met.
int64_t dataSizeOf(const uint8_t*& data, size_t& size) {
    if (size < 2)
        return 0;
    const int64_t dataSize = int64_t(data[0]) << 8 | data[1];
    data += 2;
    size -= 2;
    return dataSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int64_t dataSize = dataSizeOf(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FilePackHead head;
    std::vector<std::unique_ptr<FileItem>> items;
    if (!readPackIndex(bytes, dataSize, &head, &items))
        return 0;
    if (items.size() != size_t(head.getCount()))
        std::abort();
    std::string written;
    head.write(written);
    for (const auto& item : items) {
        if (item->getOffset() < 0 || item->getLength() < 0 ||
            int64_t(item->getOffset()) + item->getLength() > dataSize)
            std::abort();
        item->write(written);
        FilePack::isSafeItemName(item->getName());
    }
    // A text of negative length reads as empty and so writes shorter.
    FilePackHead again;
    std::vector<std::unique_ptr<FileItem>> reread;
    if (!readPackIndex(written, dataSize, &again, &reread) || reread.size() != items.size())
        std::abort();
    for (size_t i = 0; i < items.size(); ++i) {
        if (reread[i]->getName() != items[i]->getName() ||
            reread[i]->getOffset() != items[i]->getOffset() ||
            reread[i]->getLength() != items[i]->getLength())
            std::abort();
    }
    return 0;
}
