// One XML file of the client held as a DOM document, read and changed by
// element paths relative to the root element. Paths count bracketed indexes
// from 0 ("Account[%d]/Folder[%d]"), take attribute tests
// ("Address[@FaxNum='...']") and "//" paths. Attribute names given to the
// attribute operations are compared without regard to ASCII case.
//
// Absence is told by results (0, "", counts). Failures of the DOM itself (a
// path the selection language rejects, a file that cannot be written, any
// operation that needs the tree when there is none) leave the operation as
// an XmlError, except in selectChild and selectParent, which return 0.
//
// Any thread: every operation takes the document's own lock, except load and
// isLoaded. Owners load before other threads can reach the document. The
// current, sub-current and cursor nodes are shared by all threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/core/VMutex.h"
#include "platform/xml/Dom.h"

using XmlError = vplat::xml::DomError;

// An element copied out of the document with its attributes (in document
// order) and its child elements; text and comments are left out.
struct XmlElementCopy {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElementCopy> children;
    // The attribute's value ("" when missing), the name compared without
    // regard to ASCII case.
    const std::string& attribute(std::string_view attributeName) const;
    // The number of child elements of that name (letter case counts).
    int childCount(std::string_view childName) const;
};

// A value from outside (a server answer, a restored pack, user input) as a
// quoted text of the path language, so that no quote in it can change the
// path: 'text', "text" or concat(...) when it holds both kinds of quote.
// Build attribute tests with it: "Fax[@faxid=" + xmlPathLiteral(id) + "]".
std::string xmlPathLiteral(std::string_view value);

class XmlDocument {
  public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    int load(const char* fileName);
    // Whether later loads keep the file's bytes, so that a save of the
    // unchanged tree (a backup of what loaded) writes them as they were read.
    void setKeepsFileBytes(bool keeps) { m_keepsFileBytes = keeps; }
    int reload();
    // Loads the file again into a new document that replaces the held one
    // only when it loaded; a failure keeps the held document. The current
    // elements and the cursor start anew. 1 when loaded, 0 otherwise.
    int reloadKeepingOnFailure();
    int saveAs(const char* fileName);
    // As saveAs, leaving a file that already holds the same bytes untouched.
    int saveCopyAs(const char* fileName);
    int save();
    int isLoaded() const { return m_loaded.load(); }

    int getCount(const char* path);
    // The element at the path with everything below it, copied in one walk
    // under the document's lock; 0 (out emptied) when the path selects none.
    int copyElement(const char* path, XmlElementCopy* out);
    // Hands the element at the path and the elements below it to the
    // visitor, under the document's lock; 0 when the path selects none.
    int visitElements(const char* path, vplat::xml::ElementVisitor& visitor);
    int exists(const char* path);

    // Caller buffers get at most size - 1 bytes (a longer text is cut before
    // the character that does not fit) and a terminating zero; 1 when the node
    // or attribute was found. The std::string forms give the whole text.
    int getText(const char* path, char* buffer, size_t size);
    int getText(const char* path, std::string& text);
    int getAttribute(const char* path, const char* name, char* buffer, size_t size);
    int getAttribute(const char* path, const char* name, std::string& value);
    // Valid until the next getAttributeText or getCursorAttributeText on this
    // document, from any thread: callers copy it before they call again.
    const char* getAttributeText(const char* path, const char* name);
    int hasAttribute(const char* path, const char* name);

    // Writes an existing attribute; creates none.
    int setAttribute(const char* path, const char* name, const char* value);
    int setAttributeValue(const char* path, const char* name, const char* value);
    int putAttribute(const char* path, const char* name, const char* value);
    // An empty attribute of exactly this name (an existing one loses its value).
    int addAttribute(const char* path, const char* name);

    // A parent path of nullptr is the root element. The texts before
    // and after are the line breaks and indentation around the new element.
    int addChild(const char* parentPath, const char* name, const char* text, const char* textBefore,
                 const char* textAfter);
    int insertChild(const char* parentPath, const char* name, const char* text,
                    const char* textBefore, const char* textAfter, const char* refPath);
    int appendChild(const char* name, const char* text, const char* textBefore,
                    const char* textAfter);
    int appendSubChild(const char* name, const char* text, const char* textBefore,
                       const char* textAfter);
    int setCurrentAttribute(const char* name, const char* value);
    // setCurrentAttribute for each name and its value (values[i]) in turn; 1
    // when each was set. An element just added takes them in one step.
    int setCurrentAttributes(const vplat::xml::AttributeNames& names, const char* const* values);
    // addChild(parentPath, name, "", nullptr, nullptr) and then
    // setCurrentAttributes(names, values) in one step that leaves no current
    // element. Elements added one after another under the same parent path
    // find it without a new walk. 1 when added with every attribute set.
    int addChildWithAttributes(const char* parentPath, const char* name,
                               const vplat::xml::AttributeNames& names, const char* const* values);
    int setSubAttribute(const char* name, const char* value);
    // nullptr removes the root element.
    int removeNode(const char* path);

    // The node cursor.
    int selectNode(const char* path);
    int selectNodeFromCurrent(const char* path);
    int selectChild(int n);
    int selectParent();
    int getChildCount();
    int hasChild(const char* name);
    int getCursorAttribute(const char* name, char* buffer, size_t size);
    int getCursorAttribute(const char* name, std::string& value);
    const char* getCursorAttributeText(const char* name);

    // This platform's DOM needs no per-thread start; always 1.
    static int initCom();

  private:
    using DomNode = vplat::xml::DomNode;

    DomNode select(const char* path) const;
    DomNode parentFor(const char* parentPath) const;
    int addElement(DomNode parent, const char* name, const char* text, const char* textBefore,
                   const char* textAfter, const DomNode& ref, DomNode& added);
    int setNodeAttribute(DomNode& node, const char* name, const char* value);
    const char* keepText(const std::string& value);
    void setCursor(const DomNode& node);

    std::unique_ptr<vplat::xml::DomDocument> m_dom;
    DomNode m_root;
    DomNode m_current;
    DomNode m_subCurrent;
    DomNode m_cursor;
    // The parent addChildWithAttributes added to last, held so that the next
    // addition finds its node as it stands instead of wrapping it anew.
    DomNode m_appendParent;
    vplat::xml::DomNodeList m_cursorChildren;
    bool m_hasCursorChildren = false;
    VMutex m_lock;
    std::atomic<int> m_loaded{0};
    bool m_keepsFileBytes = false;
    std::string m_fileName;
    std::unique_ptr<char[]> m_textBuffer;
};
