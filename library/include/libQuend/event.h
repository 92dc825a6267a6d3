#pragma once

#include <string>

namespace libQuend {

enum EventType : int {
    EventUnknown = 0,
    /// Sent by the host with the text "Drawing Mode Changed" when the tool changes.
    EventDrawingModeChanged = 1,
};

/// An event passed to every loaded plugin.
class Event
{
public:
    Event(EventType type, std::string text) : m_type(type), m_text(std::move(text)) {}
    EventType getType() const { return m_type; }
    const std::string& getText() const { return m_text; }

private:
    EventType m_type;
    std::string m_text;
};

} // namespace libQuend
