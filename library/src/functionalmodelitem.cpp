#include "libQuend/functionalmodelitem.h"

#include "libQuend/functionalmodel.h"

namespace libQuend {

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
