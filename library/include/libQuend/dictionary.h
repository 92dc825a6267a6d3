#pragma once

#include <map>
#include <string>
#include <vector>

namespace libQuend {

/// Key to data, both strings. Iteration visits the keys in the order they were first added.
class Dictionary
{
public:
    /// Adds a key or replaces its data.
    void addItem(const std::string& key, const std::string& data);
    /// The data of a key; empty for an unknown key.
    std::string getData(const std::string& key) const;

    void iteratorReset() { m_cursor = 0; }
    /// The current key; empty once every key has been visited.
    std::string iteratorGetKey() const;
    void iteratorNext();

private:
    std::map<std::string, std::string> m_data;
    std::vector<std::string> m_keys;
    std::size_t m_cursor = 0;
};

} // namespace libQuend
