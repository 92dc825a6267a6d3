#pragma once

#include <QList>
#include <QObject>
#include <QRectF>

class FunctionalModel;

/// Listens to the scene's changes; a place for automatic layout, which does nothing yet.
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
