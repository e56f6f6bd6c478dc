// An XML file as the stores read it: loaded, walked by cursor and by path,
// changed, saved and loaded again.
#include <cstdint>
#include <string>

#include "foundation/xml/XmlDocument.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/win32/Paths.h"

namespace {

// Every child of the cursor and their attributes, depth first.
void walk(XmlDocument& doc, int depth) {
    const int children = doc.getChildCount();
    for (int i = 0; i < children && i < 64; ++i) {
        if (!doc.selectChild(i))
            continue;
        doc.getCursorAttributeText("Name");
        doc.getCursorAttributeText("name");
        std::string value;
        doc.getCursorAttribute("Type", value);
        if (depth < 8)
            walk(doc, depth + 1);
        doc.selectParent();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = vplat::systemPath(fuzzsupport::writeFile("in.xml", data, size));
    const std::string copy = vplat::systemPath(fuzzsupport::scratchFolder() + "/out.xml");
    XmlDocument doc;
    if (!doc.load(file.c_str()))
        return 0;
    // A path the selection language rejects leaves as an XmlError, by the
    // layer's contract; the stores pass only paths of their own.
    try {
        if (doc.selectNode("*"))
            walk(doc, 0);
        for (const char* path : {"Account[0]", "Account[0]/Folder[1]",
                                 "System/FaxServers/FaxServer", "a/b[2]/c", "*", "x[99999]"}) {
            doc.getCount(path);
            char small[8];
            doc.getAttribute(path, "Name", small, sizeof small);
            doc.getAttributeText(path, "NAME");
            doc.setAttribute(path, "Name", "\xb8\xfc\xd0\xc2&<\"");
            std::string text;
            doc.getText(path, text);
        }
        doc.addChild("", "Fax", "text", "\r\n", "\r\n");
        doc.setCurrentAttribute("Name", "\xb2\xe2\xca\xd4");
        doc.saveAs(copy.c_str());
        XmlDocument again;
        again.load(copy.c_str());
        doc.removeNode("Fax");
    } catch (const XmlError&) {
    }
    return 0;
}
