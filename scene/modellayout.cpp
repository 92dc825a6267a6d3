/*
 * Keeps the model it is given and ignores the changed regions.
 */
#include "scene/modellayout.h"

ModelLayout::ModelLayout(FunctionalModel* model)
    : m_model(model)
{
}

void ModelLayout::updateLayout(const QList<QRectF>& region)
{
    Q_UNUSED(region);
}
