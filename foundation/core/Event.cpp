/*
 * Keeps an ordered list of key and value pairs and turns it into "key=value|" text and back.
 * Lookups ignore case and stop at the first match; the setters replace that match or append a new
 * pair, whereas parsing, copying and add() append without looking, so a key can occur more than
 * once. Public calls that touch the pairs hold the event's mutex, and some call each other while
 * holding it, so one thread must be able to lock it repeatedly.
 */
#include "foundation/core/Event.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "platform/win32/Gbk.h"

namespace MCP {

namespace {

// Each pair is formatted on its own into a space of this many characters.
constexpr size_t kMaxPairText = 5120;

bool equalsIgnoringCase(const char* a, const char* b) {
    return vplat::gbkEqualsNoCase(a, b);
}

// As the C library reads decimal numbers: clamped to the range of long long.
long long readDecimal(const char* text) {
    return std::strtoll(text, nullptr, 10);
}

template <typename T>
T clampTo(long long v) {
    // Numbers out of range stop at the nearest limit instead of wrapping: with a 32-bit int,
    // "3000000000" read by getInt() gives 2147483647.
    if (v < static_cast<long long>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > static_cast<long long>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

void appendPairText(std::string& out, const KV& pair) {
    out += pair.getKey();
    out += '=';
    out += pair.getValue();
    out += '|';
}

void cutSafely(std::string& text, size_t maxBytes) {
    // The cut position comes from gbkSafeCut(), because cutting at a fixed byte count could leave
    // half of a double-byte character at the end.
    if (text.size() > maxBytes)
        text.resize(vplat::gbkSafeCut(text, maxBytes));
}

}  // namespace

Event::~Event() = default;

bool Event::isType(const char* name) {
    return name && equalsIgnoringCase(name, "event");
}

// Takes no lock itself, so the caller must hold m_mutex. A null key is looked up as the empty key.
KV* Event::find(const char* key) {
    if (!key)
        key = "";
    for (const auto& pair : m_pairs) {
        if (equalsIgnoringCase(pair->getKey(), key))
            return pair.get();
    }
    return nullptr;
}

const char* Event::getString(const char* key) {
    VLock lock(m_mutex);
    KV* pair = find(key);
    // This is the pair's own text, not a copy, and the lock ends with the call; clear() destroys
    // the pair, so the pointer must not be used after it.
    return pair ? pair->getValue() : "";
}

int Event::getInt(const char* key) {
    VLock lock(m_mutex);
    return clampTo<int>(readDecimal(getString(key)));
}

long Event::getLong(const char* key) {
    VLock lock(m_mutex);
    // getString() locks again inside this hold, which also keeps the text in place until it has
    // been converted.
    return clampTo<long>(readDecimal(getString(key)));
}

bool Event::hasKey(const char* key) {
    VLock lock(m_mutex);
    return find(key) != nullptr;
}

// Expects the caller to hold the mutex and does not look for an existing key. Running out of
// memory is reported as false, and the list then stays as it was.
bool Event::append(const char* key, const char* value) {
    try {
        auto pair = std::make_unique<KV>();
        pair->setKey(key);
        pair->setValue(value);
        m_pairs.push_back(std::move(pair));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool Event::setText(const char* key, const char* value) {
    // One hold for the test and the append: two threads setting the same new
    // key must not both append it.
    VLock lock(m_mutex);
    if (KV* pair = find(key)) {
        pair->setValue(value);
        return true;
    }
    return append(key, value);
}

bool Event::setString(const char* key, const char* value) {
    return setText(key, value);
}

bool Event::setInt(const char* key, int value) {
    // Room for the longest case: "-2147483648" takes 11 characters and the zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return setText(key, text);
}

bool Event::updateInt(const char* key, int value) {
    return setInt(key, value);
}

bool Event::setLong(const char* key, long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return setText(key, text);
}

bool Event::replaceString(const char* key, const char* value) {
    return setText(key, value);
}

bool Event::add(KV* pair) {
    if (!pair)
        return false;
    VLock lock(m_mutex);
    // The event owns the pair from here on and deletes it, so it must come from new and must not
    // be added twice or deleted by the caller.
    m_pairs.emplace_back(pair);
    return true;
}

bool Event::clear() {
    VLock lock(m_mutex);
    m_pairs.clear();
    return true;
}

bool Event::copyTo(Event* dest) {
    if (!dest)
        return false;
    VLock lock(m_mutex);
    // Counted first: a copy into this same event must not run on forever.
    const size_t count = m_pairs.size();
    // Goes by index because appending to this same event may move the vector's storage and would
    // invalidate an iterator. The pair itself is a separate object and stays put. After a failure
    // the pairs copied so far remain in the destination.
    for (size_t i = 0; i < count; ++i) {
        const KV& pair = *m_pairs[i];
        VLock destLock(dest->m_mutex);
        if (!dest->append(pair.getKey(), pair.getValue()))
            return false;
    }
    return true;
}

bool Event::copyFrom(Event* source) {
    if (!source)
        return false;
    return source->copyTo(this);
}

void Event::appendParsed(std::string& key, std::string& value) {
    cutSafely(key, kMaxKey);
    cutSafely(value, kMaxValue);
    append(key.c_str(), value.c_str());
    key.clear();
    value.clear();
}

// Adds to the pairs already held; call clear() first for a fresh start. In "a=1|b=x=y|c=" only the
// first "=" of a pair splits it, so b becomes "x=y". The unfinished "c=" is dropped, as a last
// pair without "|" needs both a key and a value, while "c=|" would be kept with an empty value.
bool Event::parse(const char* text) {
    if (!text)
        return false;
    VLock lock(m_mutex);
    std::string key;
    std::string value;
    bool inValue = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '|') {
            appendParsed(key, value);
            inValue = false;
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else if (inValue) {
            // One byte past the limit is kept until the pair ends, so that
            // the cut can tell whether it would split a double-byte character.
            if (value.size() <= kMaxValue)
                value += c;
        } else if (key.size() <= kMaxKey) {
            key += c;
        }
    }
    if (!key.empty() && !value.empty())
        appendParsed(key, value);
    return true;
}

bool Event::serialize(char* buffer, size_t size) {
    if (!buffer)
        return false;
    if (size == 0)
        return true;
    VLock lock(m_mutex);
    std::string all;
    std::string piece;
    for (const auto& pair : m_pairs) {
        piece.clear();
        appendPairText(piece, *pair);
        cutSafely(piece, kMaxPairText);
        all += piece;
    }
    // One byte stays free for the terminating zero, so a size of 10 holds at most 9 bytes of text.
    // Text that was shortened still returns true.
    cutSafely(all, size - 1);
    all.copy(buffer, all.size());
    buffer[all.size()] = '\0';
    return true;
}

const char* Event::toString() {
    VLock lock(m_mutex);
    // The text is built in a member, so the returned pointer holds until the next toString() on
    // this event. Unlike serialize(), nothing is cut here.
    m_text.clear();
    for (const auto& pair : m_pairs) appendPairText(m_text, *pair);
    return m_text.c_str();
}

void Event::destroy(Event* event) {
    delete event;
}

}  // namespace MCP
