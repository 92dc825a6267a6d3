#pragma once

#include <QObject>

class FunctionalModel;
class QGraphicsItem;

/// Opens the editor a scene asks for (FunctionalModel::editRequested) on the scene's canvas:
/// a function, flow or text box editor, closed when the scene closes its editors, and recorded
/// as one edit from opening to closing. The scene itself knows no editor.
class EditorOpener : public QObject
{
    Q_OBJECT

public:
    /// Serves the model's requests while the model lives; the opener is the model's child.
    static EditorOpener* install(FunctionalModel* model);

private:
    explicit EditorOpener(FunctionalModel* model);
    void open(QGraphicsItem* item);

    FunctionalModel* m_model;
};
