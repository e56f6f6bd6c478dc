// The client's one message type: an ordered list of key/value pairs of GBK
// text. It travels as pair text, each pair written key=value| with nothing
// escaped, on the server link and in the proxy settings file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/VMutex.h"

namespace MCP {

class KV {
  public:
    KV() = default;
    virtual ~KV() = default;

    // Valid while the pair lives and its field is not set again.
    const char* getKey() const { return m_key.c_str(); }
    const char* getValue() const { return m_value.c_str(); }
    void setKey(const char* key) { m_key = key ? key : ""; }
    void setValue(const char* value) { m_value = value ? value : ""; }

  private:
    std::string m_key;
    std::string m_value;
};

// Keys compare without regard to ASCII case; lookups see the first pair of a
// key. Every operation holds the event's recursive lock for its whole run, so
// operations are atomic one by one (not in sequence). Any thread.
class Event {
  public:
    Event() = default;
    virtual ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Reserved queries; 0 in this class.
    virtual int reservedQuery1() { return 0; }
    virtual int reservedQuery2() { return 0; }
    // True for "event" in any case.
    virtual bool isType(const char* typeName);
    virtual const char* typeName() { return "event"; }

    // The value of the first pair of key, or an empty text. Valid until that
    // pair's value is changed or the event is cleared or destroyed.
    const char* getString(const char* key);
    // The value read as a signed decimal number (leading blanks skipped,
    // anything after the digits ignored); 0 when absent or without digits.
    int getInt(const char* key);
    long getLong(const char* key);
    bool hasKey(const char* key);

    // Replaces the value of the first pair of key or appends a new pair; false
    // only when a new pair cannot be allocated.
    bool setString(const char* key, const char* value);
    bool setInt(const char* key, int value);
    bool updateInt(const char* key, int value);
    bool setLong(const char* key, long value);
    bool replaceString(const char* key, const char* value);
    // Appends pair; the event owns it from then on. true.
    bool add(KV* pair);
    bool clear();

    // Appends a copy of every pair to dest (not cleared first); false without
    // a destination. This event's lock is held while dest's lock is taken
    // pair by pair.
    bool copyTo(Event* dest);
    bool copyFrom(Event* source);

    // Appends the pairs of a pair text (not cleared first); false only for null.
    bool parse(const char* text);
    // The pair text into buffer, at most size - 1 characters and always
    // terminated; false without a buffer.
    bool serialize(char* buffer, size_t size);
    // The pair text in this event's own buffer: valid until the next toString
    // or the event's destruction.
    const char* toString();

    // Deletes event through its virtual destructor; null is ignored.
    static void destroy(Event* event);

    // Longest key and value that parse keeps, in bytes.
    static constexpr size_t kMaxKey = 1023;
    static constexpr size_t kMaxValue = 4095;

  private:
    KV* find(const char* key);
    bool setText(const char* key, const char* value);
    bool append(const char* key, const char* value);
    void appendParsed(std::string& key, std::string& value);

    std::vector<std::unique_ptr<KV>> m_pairs;
    std::string m_text;
    VMutex m_mutex;
};

}  // namespace MCP
