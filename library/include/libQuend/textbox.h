#pragma once

#include "functionalmodelitem.h"
#include "point.h"

#include <string>

namespace libQuend {

/// A free HTML annotation. The model keeps text boxes in its list (FunctionalModel::m_textBoxes)
/// and deletes those still there in its destructor; callers add and take them out themselves.
class TextBox : public virtual FunctionalModelItem
{
public:
    explicit TextBox(FunctionalModel* model);
    ~TextBox() override = default;

    virtual void setHtmlText(const std::string& html);
    std::string getHtmlText() const { return m_html; }
    void setPosition(const Point& position);
    Point getPosition() const { return m_position; }

    /// The element of the model document on one line: 4 spaces per indent level, then
    /// <textbox x=".." y=".."> with the HTML as CDATA, and a line feed. HTML holding "]]>" is
    /// split over two CDATA sections so that it reads back unchanged.
    std::string writeXml(unsigned indent, float x, float y) const;

private:
    friend class ChangeRecord;
    friend class FunctionalModel;
    std::string m_html;
    Point m_position;
};

} // namespace libQuend
