// The menu of Shift+right-click and the Menu key: the commands that apply to the element
// under the pointer, or to the view where there is none.
#include "app/velmorawindow.h"

#include "editors/vocabulary.h"
#include "panels/dictionary.h"
#include "scene/canvas.h"
#include "scene/textbox.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// The element a menu is about, and how the dictionary knows its name.
struct MenuTarget
{
    QGraphicsItem* item = nullptr;
    QString name;
    VocabularyTree tree = VocabularyTree::Function;
};

MenuTarget targetAt(FunctionalModel* model, const QPointF& p)
{
    MenuTarget target;
    if (Function* function = model->getFunction(p)) {
        target.item = function;
        target.name = QString::fromStdString(function->getFunctionality()).trimmed();
    } else if (Flow* flow = model->getFlow(p)) {
        target.item = flow;
        target.name = QString::fromStdString(flow->getName()).trimmed();
        target.tree = VocabularyTree::Flow;
    } else if (TextBox* box = model->getTextBox(p)) {
        target.item = box;
    }
    return target;
}

} // namespace

QMenu* VelmoraWindow::createContextMenu(const QPointF& scenePos)
{
    auto* menu = new QMenu(this);
    const MenuTarget target = targetAt(m_model, scenePos);
    if (!target.item) {
        menu->addAction(m_pasteAction);
        menu->addSeparator();
        menu->addAction(m_fitModelAction);
        menu->addAction(m_resetZoomAction);
        return menu;
    }

    // The commands act on the selection, so the element becomes it, as a click would make it.
    if (!target.item->isSelected()) {
        m_model->clearSelection();
        target.item->setSelected(true);
    }
    QPointer<FunctionalModel> model(m_model);
    QGraphicsItem* item = target.item;
    menu->addAction(tr("Edit..."), this, [model, scenePos] {
        if (model)
            model->editAtPoint(scenePos);
    });
    menu->addAction(tr("Delete"), this, [model, item] {
        // Looked up again: the element may have gone while the menu was open.
        if (model && model->items().contains(item))
            model->removeGenericItem(item);
    });
    menu->addAction(m_copyAction);

    if (!dynamic_cast<TextBox*>(item)) {
        menu->addSeparator();
        const QString name = target.name;
        const VocabularyTree tree = target.tree;
        const bool known = !name.isEmpty() && (indexOfName(vocabulary(tree), name) >= 0 || name == treeRootName(tree));
        if (known) {
            menu->addAction(tr("Look Up \"%1\" in the Dictionary").arg(name), this, [this, tree, name] {
                helpDictionary();
                if (Dictionary* panel = dictionary())
                    panel->lookUp(tree, name);
            });
        } else {
            QAction* none = menu->addAction(name.isEmpty() ? tr("Look Up in the Dictionary (no name yet)")
                                                           : tr("\"%1\" is not in the Dictionary").arg(name));
            none->setEnabled(false);
        }
    }
    return menu;
}

void VelmoraWindow::showContextMenu(const QPoint& viewportPos)
{
    QMenu* menu = createContextMenu(m_canvas->mapToScene(viewportPos));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_canvas->viewport()->mapToGlobal(viewportPos));
}
