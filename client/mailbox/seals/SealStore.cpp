/*
 * Keeps the list of seals in an XML file and their images in a folder beside it. open must succeed
 * before seals can be added or removed; it also loads m_captions and m_paths, which share their
 * positions with the Mark nodes. Changes go to the disk first and to these vectors only after the
 * list was saved, so a failed step can be undone without touching them.
 */
#include "client/mailbox/seals/SealStore.h"

#include <cstdio>

#include "client/shell/FileHeadScramble.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Files.h"
#include "platform/win32/Gbk.h"

namespace {

const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Config><MarkManager "
    "Password=\"\"></MarkManager></Config>";

bool fileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void writeTemplate(const std::string& path) {
    // CREATE_NEW fails on an existing file, so a list that is already there is never overwritten.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;  // the load then fails and falls back
    DWORD written = 0;
    // One byte less than the array: the terminator does not belong in the file.
    WriteFile(h, kTemplate, DWORD(sizeof kTemplate - 1), &written, nullptr);
    CloseHandle(h);
}

}  // namespace

bool isBareFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // In GBK the second byte can equal an ASCII sign: in 0x81 0x5C the 0x5C belongs to the
        // character and is no path separator. A lead byte at the very end is half a character and
        // is refused.
        if (vplat::isGbkLeadByte(c)) {
            if (i + 1 >= name.size())
                return false;
            ++i;  // a trail byte may look like a backslash
            continue;
        }
        // Control characters are refused along with the separators and wildcards below.
        if (c < 0x20 || c == 0x7F)
            return false;
        for (const char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'})
            if (char(c) == bad)
                return false;
    }
    return true;
}

SealStore::SealStore() = default;
SealStore::~SealStore() = default;

bool SealStore::open(const std::string& programFolder) {
    const std::string list = programFolder + "\\seal.xml";
    const std::string backup = programFolder + "\\seal-bak.xml";
    m_folder = programFolder + "\\Seal";
    if (!fileExists(list))
        writeTemplate(list);
    if (GetFileAttributesA(m_folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryA(m_folder.c_str(), nullptr);

    m_doc = std::make_unique<XmlDocument>();
    // The backup is renewed only from a list that has just loaded, so a damaged list cannot
    // replace a good backup.
    if (m_doc->load(list.c_str())) {
        try {
            m_doc->saveAs(backup.c_str());
        } catch (const XmlError&) {
            // An old backup is still a backup.
        }
    } else {
        // Start again with an empty document, so nothing of the failed load remains.
        m_doc = std::make_unique<XmlDocument>();
        m_doc->load(backup.c_str());
    }
    m_loaded = m_doc->isLoaded() != 0;
    // Reads m_loaded, so it has to follow the assignment.
    loadCaptions();
    return m_loaded;
}

std::string SealStore::markPath(int position) const {
    // Positions count from 0: the first seal is "MarkManager/Mark[0]".
    return "MarkManager/Mark[" + std::to_string(position) + "]";
}

std::string SealStore::imagePathOf(const std::string& fileName) const {
    // A hand-edited name that leaves the folder gives no image at all.
    return isBareFileName(fileName) ? m_folder + "\\" + fileName : std::string();
}

void SealStore::loadCaptions() {
    m_captions.clear();
    m_paths.clear();
    if (!m_loaded)
        return;
    const int count = m_doc->getCount("MarkManager/Mark");
    for (int i = 0; i < count; ++i) {
        char caption[1024] = {};
        m_doc->getAttribute(markPath(i).c_str(), "Caption", caption, sizeof caption);
        m_captions.push_back(caption);
    }
    rebuildPaths();
}

// Holds paths for the first kSlots seals only. A refused file name still gets an entry, an empty
// one, so later positions do not shift: if the second of three names is bad, the third stays at
// position 2.
void SealStore::rebuildPaths() {
    m_paths.clear();
    const int count = m_doc->getCount("MarkManager/Mark");
    for (int i = 0; i < count && i < kSlots; ++i) {
        std::string fileName;
        m_doc->getAttribute(markPath(i).c_str(), "FileName", fileName);
        m_paths.push_back(imagePathOf(fileName));
    }
}

std::string SealStore::imagePath(int position) const {
    // Also covers seals past kSlots, which have a caption but no path.
    if (position < 0 || position >= int(m_paths.size()))
        return {};
    return m_paths[size_t(position)];
}

// The caption becomes the image's file name, so it must be a bare name, differ from every listed
// caption regardless of letter case, and not hit a file already in the folder, listed or not.
bool SealStore::acceptsCaption(const std::string& caption) const {
    if (!isBareFileName(caption))
        return false;
    for (const std::string& c : m_captions)
        if (vplat::gbkEqualsNoCase(c, caption))
            return false;
    return !fileExists(m_folder + "\\" + caption);
}

SealStore::AddResult SealStore::add(const std::string& caption, const std::string& sourcePath) {
    if (!m_loaded)
        return AddResult::NoList;
    if (!acceptsCaption(caption))
        return AddResult::BadCaption;
    if (m_captions.size() >= size_t(kSlots))
        return AddResult::Full;
    const std::string target = m_folder + "\\" + caption;
    // TRUE makes the copy fail if the target has appeared since the check.
    if (!CopyFileA(sourcePath.c_str(), target.c_str(), TRUE))
        return AddResult::CopyFailed;
    if (!unscrambleFileHead(target.c_str())) {
        // Otherwise the leftover file would block the same caption on the next try.
        DeleteFileA(target.c_str());
        return AddResult::CopyFailed;
    }
    m_doc->addChild("MarkManager", "Mark", "", "", "");
    // The new node is the last one, so its index is the old count: with three seals it is Mark[3].
    const std::string added = markPath(int(m_captions.size()));
    m_doc->addAttribute(added.c_str(), "Caption");
    m_doc->setAttribute(added.c_str(), "Caption", caption.c_str());
    m_doc->addAttribute(added.c_str(), "FileName");
    m_doc->setAttribute(added.c_str(), "FileName", caption.c_str());
    if (!saveList()) {
        // Undo both the node and the file, so that document, folder and captions agree again.
        m_doc->removeNode(added.c_str());
        DeleteFileA(target.c_str());
        return AddResult::SaveFailed;
    }
    m_captions.push_back(caption);
    rebuildPaths();
    return AddResult::Added;
}

SealStore::RemoveResult SealStore::remove(int position) {
    if (!m_loaded || position < 0 || position >= int(m_captions.size()))
        return RemoveResult::NoSuchSeal;
    const std::string path = markPath(position);
    // The file name is read now because it goes with the node.
    std::string fileName;
    m_doc->getAttribute(path.c_str(), "FileName", fileName);
    const std::string image = imagePathOf(fileName);
    m_doc->removeNode(path.c_str());
    if (!saveList()) {
        // Back to what the file holds: the seal is still listed there. When
        // even that fails the list takes no more changes.
        if (!m_doc->reloadKeepingOnFailure())
            m_loaded = false;
        return RemoveResult::SaveFailed;
    }
    // Deleted only after the list was saved: a failed save must not leave a listed seal without
    // its image.
    if (!image.empty() && fileExists(image))
        DeleteFileA(image.c_str());
    // Later seals move down by one, as their nodes did: after position 1 is removed, the former 2
    // is 1.
    m_captions.erase(m_captions.begin() + position);
    rebuildPaths();
    return RemoveResult::Removed;
}

// Turns both ways a save can fail, a zero result and an XmlError, into false, so that add and
// remove have one case to undo.
bool SealStore::saveList() {
    try {
        return m_doc->save() != 0;
    } catch (const XmlError&) {
        return false;
    }
}
