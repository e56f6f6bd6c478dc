/*
 * Answers title and text requests from one XML document loaded in the constructor; attribute()
 * does the lookup for both and hands back the empty string it starts with when the document or the
 * topic is missing.
 */
#include "client/shell/Help.h"

#include "client/shell/Drelo1App.h"

CHelp* CHelp::getInstance() {
    static CHelp* const instance = new CHelp();
    return instance;
}

CHelp::CHelp() {
    m_doc.load((std::string(theApp.getAppDirectory()) + "\\help.xml").c_str());
}

CHelp::~CHelp() = default;

std::string CHelp::attribute(const char* topicPath, const char* name) {
    std::string value;
    if (m_doc.isLoaded() && topicPath)
        m_doc.getAttribute(topicPath, name, value);
    return value;
}

std::string CHelp::getTitle(const char* topicPath) {
    return attribute(topicPath, "title");
}

std::string CHelp::getText(const char* topicPath) {
    return attribute(topicPath, "text");
}
