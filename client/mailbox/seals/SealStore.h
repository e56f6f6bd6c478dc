// The user's electronic seals: seal.xml (with seal-bak.xml read when it does
// not load) names every seal by Caption and FileName; the images lie in the
// Seal folder with their heads scrambled. All in the program folder. The
// seal manager holds one store while it is open, on its window thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class XmlDocument;

class SealStore {
  public:
    static constexpr int kSlots = 1000;

    enum class AddResult { Added, BadCaption, Full, CopyFailed, NoList, SaveFailed };
    enum class RemoveResult { Removed, NoSuchSeal, SaveFailed };

    SealStore();
    ~SealStore();
    SealStore(const SealStore&) = delete;
    SealStore& operator=(const SealStore&) = delete;

    // Prepares the list file and the image folder of programFolder, loads the
    // list (falling back to the backup copy) and builds the path table.
    // False when neither file loads: the list stays empty.
    bool open(const std::string& programFolder);
    bool hasList() const { return m_loaded; }

    const std::vector<std::string>& captions() const { return m_captions; }
    // "" for a position without a slot or a seal without a usable image.
    std::string imagePath(int position) const;

    // Copies the chosen image into the Seal folder under the caption,
    // scrambles its head and records it. Nothing is recorded on a refusal,
    // nor when seal.xml cannot be written (the copy is removed again).
    AddResult add(const std::string& caption, const std::string& sourcePath);
    // The image is deleted only after seal.xml was written without the seal;
    // when it cannot be written the list stays as it is on disk.
    RemoveResult remove(int position);

    // Whether caption can be stored: a plain new file name in the folder.
    bool acceptsCaption(const std::string& caption) const;

  private:
    void loadCaptions();
    void rebuildPaths();
    bool saveList();
    std::string markPath(int position) const;
    std::string imagePathOf(const std::string& fileName) const;

    std::unique_ptr<XmlDocument> m_doc;
    bool m_loaded = false;
    std::string m_folder;
    std::vector<std::string> m_captions;
    std::vector<std::string> m_paths;  // at most kSlots
};

// Reads a stored seal image without ever changing it: a private copy in the
// user's temporary folder is unscrambled, handed to reader and removed.
// False when the copy cannot be made or reader returns false.
bool readSealImage(const std::string& storedPath,
                   const std::function<bool(const std::string& plainPath)>& reader);

// A bare file name (no separator, drive colon, control or reserved
// character, not "." or ".."), told on whole GBK characters.
bool isBareFileName(const std::string& name);
