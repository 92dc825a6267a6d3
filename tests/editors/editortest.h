#pragma once

// Helpers shared by the editor suites: a window holding a canvas and its model, the open editor,
// and key and mouse gestures on editors as a person makes them.

#include "editors/editoropener.h"
#include "editors/editorwidget.h"
#include "scene/canvas.h"
#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <QtTest>

namespace editortest {

inline void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwell"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
}

// A window with a canvas showing a model, as the main window has them.
class Host : public QWidget
{
public:
    Host()
    {
        canvas = new Canvas(this);
        model = new FunctionalModel(canvas, nullptr);
        EditorOpener::install(model);
        canvas->setScene(model);
        canvas->setGeometry(0, 0, 700, 500);
        resize(700, 500);
        show();
    }

    Function* addFunction(qreal x, qreal y, const std::string& functionality)
    {
        Function* function = model->addFunction(libQuend::Point(float(x), float(y)));
        if (!function)
            qFatal("no room for a function at %g, %g", x, y);
        function->setFunctionality(functionality);
        return function;
    }

    Flow* addFlow(Function* from, Function* to, const std::string& name, const std::string& description = {})
    {
        Flow* flow = model->addFlow(libQuend::Untyped, from, to);
        flow->setName(name);
        flow->setDescription(description);
        return flow;
    }

    // The editors still open on the canvas; closed ones wait hidden for their deletion.
    QList<EditorWidget*> openEditors() const
    {
        QList<EditorWidget*> open;
        for (EditorWidget* editor : canvas->findChildren<EditorWidget*>(Qt::FindDirectChildrenOnly)) {
            if (editor->isVisible())
                open.append(editor);
        }
        return open;
    }

    template <typename Editor>
    Editor* openEditor() const
    {
        const QList<EditorWidget*> open = openEditors();
        return open.size() == 1 ? qobject_cast<Editor*>(open.first()) : nullptr;
    }

    // Where a scene point shows inside the canvas widget (the editors' parent).
    QPoint canvasPoint(const QPointF& scenePoint) const
    {
        return canvas->viewport()->mapTo(canvas, canvas->mapFromScene(scenePoint));
    }

    Canvas* canvas = nullptr;
    FunctionalModel* model = nullptr;
};

// Runs the deletions that closed editors scheduled.
inline void flushDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A key goes where the window system would send it: to an open popup (a completion list)
// before the field.
inline void pressKey(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup ? popup : field, key, modifiers);
}

inline void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClicks(popup ? popup : field, QString(c));
    }
}

// Escape into an open completion list closes just the list.
inline void dismissCompletion()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
}

// Empties an editable field the way a person does: select everything, then delete it.
inline void clearField(QWidget* field)
{
    pressKey(field, Qt::Key_A, Qt::ControlModifier);
    pressKey(field, Qt::Key_Backspace);
}

// Opens a drop-down list with a click on its arrow, walks to the entry with the given text with
// the arrow keys and takes it with Return. (A click on an entry right after the list opened is
// ignored by the list for a moment, which would make a test depend on timing.)
inline bool chooseEntry(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, arrow.center());
    QAbstractItemView* list = combo->view();
    if (!list->isVisible())
        return false;
    for (int step = 0; step <= combo->count() && list->currentIndex().row() != index; ++step)
        QTest::keyClick(list, list->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
    if (list->currentIndex().row() != index)
        return false;
    QTest::keyClick(list, Qt::Key_Return);
    return !list->isVisible() && combo->currentIndex() == index;
}

template <typename Widget>
Widget* child(QWidget* editor, const QString& objectName)
{
    Widget* found = editor->findChild<Widget*>(objectName);
    if (!found)
        qFatal("the editor has no %s", qPrintable(objectName));
    return found;
}

} // namespace editortest
