/*
 * Implements a text field's check so that any input passes, whatever entries are held.
 */
#include "editors/stringlistvalidator.h"

StringListValidator::StringListValidator(QObject* parent)
    : QValidator(parent)
{
}

QValidator::State StringListValidator::validate(QString& input, int& position) const
{
    Q_UNUSED(input);
    Q_UNUSED(position);
    return Acceptable;
}
