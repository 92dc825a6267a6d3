/*
 * Stores texts under keys, with a map for lookup and a key list whose insertion order the cursor
 * walks.
 */
#include "libQuend/dictionary.h"

namespace libQuend {

void Dictionary::addItem(const std::string& key, const std::string& data)
{
    auto [it, inserted] = m_data.insert_or_assign(key, data);
    (void)it;
    // Only a new key joins the list: adding a, b and a again leaves the keys a, b, with a's data
    // replaced.
    if (inserted)
        m_keys.push_back(key);
}

std::string Dictionary::getData(const std::string& key) const
{
    auto it = m_data.find(key);
    return it == m_data.end() ? std::string() : it->second;
}

std::string Dictionary::iteratorGetKey() const
{
    return m_cursor < m_keys.size() ? m_keys[m_cursor] : std::string();
}

void Dictionary::iteratorNext()
{
    if (m_cursor < m_keys.size())
        ++m_cursor;
}

} // namespace libQuend
