#include "panels/resizeworkspace.h"

#include "scene/functionalmodel.h"

namespace {

QString rangeText(const QString& name, qreal minimum)
{
    return name + QStringLiteral(" (") + QString::number(minimum, 'g', 6) + QLatin1Char('-')
           + QString::number(ResizeWorkspace::MaximumSize, 10) + QLatin1Char(')');
}

} // namespace

ResizeWorkspace::ResizeWorkspace(FunctionalModel* model)
    : QDialog(nullptr)
    , m_model(model)
{
    setupUi(this);

    const QSizeF minimum = model->calculateMinSize();
    spinWidth->setRange(int(minimum.width()), MaximumSize);
    spinHeight->setRange(int(minimum.height()), MaximumSize);
    // A workspace below the minimum opens at the minimum: the spin boxes keep inside their range.
    spinWidth->setValue(int(model->width()));
    spinHeight->setValue(int(model->height()));

    labelWidth->setText(rangeText(tr("Width"), minimum.width()));
    labelHeight->setText(rangeText(tr("Height"), minimum.height()));

    connect(this, &QDialog::accepted, this, &ResizeWorkspace::finished);
    // A dialog left open on a closed window has nothing left to resize.
    connect(model, &QObject::destroyed, this, &QWidget::close);
}

void ResizeWorkspace::finished()
{
    if (m_model)
        m_model->resize(QSizeF(spinWidth->value(), spinHeight->value()));
}
