// The short explanations that pages and dialogs show beside their controls,
// from help.xml in the program folder so that the operator can word them:
// below the root an element help, below that one element per topic with the
// attributes title and text ("help/netproxy"). Read once, never written.
#pragma once

#include <string>

#include "foundation/xml/XmlDocument.h"

class CHelp {
  public:
    // The one object; the first call creates it, which loads help.xml.
    static CHelp* getInstance();

    // Loads help.xml from the program folder of the application object; a
    // file that does not load leaves every title and text empty.
    CHelp();
    virtual ~CHelp();
    CHelp(const CHelp&) = delete;
    CHelp& operator=(const CHelp&) = delete;

    // The topic's title or text attribute (names in any case); "" for a
    // missing file, topic or attribute. Copies, since pages on several
    // threads ask. Any thread.
    std::string getTitle(const char* topicPath);
    std::string getText(const char* topicPath);

  private:
    std::string attribute(const char* topicPath, const char* name);

    XmlDocument m_doc;
};
