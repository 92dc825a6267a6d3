#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

class FunctionalModel;

/// A place for automatic layout, which does nothing yet; updateLayout takes the scene's changed
/// areas once something is connected to it.
class ModelLayout : public QObject
{
    Q_OBJECT

public:
    explicit ModelLayout(FunctionalModel* model);

    FunctionalModel* getModel() const { return m_model; }

public slots:
    void updateLayout(const QList<QRectF>& region);

private:
    FunctionalModel* m_model;
};
