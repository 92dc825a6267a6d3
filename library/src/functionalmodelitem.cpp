#include "libQuend/functionalmodelitem.h"

#include "libQuend/functionalmodel.h"

#include <atomic>

namespace libQuend {

namespace {

// Elements may be made on any thread (a file read elsewhere); keys stay unique all the same.
std::atomic<std::uint64_t> lastKey{0};

} // namespace

FunctionalModelItem::FunctionalModelItem(FunctionalModel* model)
    : m_model(model)
    , m_key(lastKey.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

void FunctionalModelItem::setAttribute(const std::string& key, const std::string& value)
{
    auto found = m_attributes.find(key);
    if (found != m_attributes.end() && found->second == value)
        return;
    if (m_model)
        m_model->noteProperties(this);
    m_attributes[key] = value;
}

} // namespace libQuend
