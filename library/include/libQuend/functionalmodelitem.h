#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace libQuend {

class FunctionalModel;

/// Base of every model element (function, flow, text box), shared as a virtual base.
/// Because it is virtual, the most derived class must pass the model to this constructor
/// itself; a default-constructed item has no model.
class FunctionalModelItem
{
public:
    using Attributes = std::map<std::string, std::string>;

    explicit FunctionalModelItem(FunctionalModel* model = nullptr);
    virtual ~FunctionalModelItem() = default;

    FunctionalModelItem(const FunctionalModelItem&) = delete;
    FunctionalModelItem& operator=(const FunctionalModelItem&) = delete;

    /// A number that tells this element from every other one made in this process, alive or
    /// gone; never 0. Unlike the element's address it is never reused, so what is known about
    /// an element by its key can never be taken for another element.
    std::uint64_t getKey() const { return m_key; }

    /// The model the element was made with; null for none. Not owned.
    FunctionalModel* getModel() const { return m_model; }

    /// Adds or replaces one attribute. Keys read name ":" type, for example "colour:string".
    void setAttribute(const std::string& key, const std::string& value);
    /// A copy of every attribute, ordered by key.
    Attributes getAttributes() const { return m_attributes; }

    /// Brings a view of the element up to date with the library's data; does nothing here.
    virtual void sync() {}

protected:
    friend class ChangeRecord;
    friend class FunctionalModel;
    FunctionalModel* m_model = nullptr;
    Attributes m_attributes;

private:
    const std::uint64_t m_key;
    // Where the element sits among its model's detached elements, while it is one of them.
    static constexpr std::size_t NotDetached = static_cast<std::size_t>(-1);
    std::size_t m_detachedSlot = NotDetached;
    // Where the element's entry sits in the last record that noted it; that record tells
    // whether the slot is still its own (ChangeRecord::slotOf).
    std::size_t m_recordSlot = 0;
};

} // namespace libQuend
