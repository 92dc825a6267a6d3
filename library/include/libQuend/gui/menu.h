#pragma once

#include "../functionpointer.h"

#include <string>
#include <utility>
#include <vector>

namespace libQuend {
namespace Gui {

/// A plugin menu: a name and its entries in display order. Owns the entries' callables.
class Menu
{
public:
    using Item = std::pair<std::string, FunctionPointer0<bool>*>;

    explicit Menu(std::string name) : m_name(std::move(name)) {}
    ~Menu()
    {
        for (auto& item : m_items)
            delete item.second;
    }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    std::string getName() const { return m_name; }
    /// Adds an entry; the menu owns the callable (which may be null).
    void addItem(std::string label, FunctionPointer0<bool>* callable)
    {
        m_items.emplace_back(std::move(label), callable);
    }
    const std::vector<Item>& getItems() const { return m_items; }

private:
    std::string m_name;
    std::vector<Item> m_items;
};

} // namespace Gui
} // namespace libQuend
