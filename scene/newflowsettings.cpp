/*
 * Reads three new-flow switches from QSettings, first storing false under whichever keys are
 * absent.
 */
#include "scene/newflowsettings.h"

#include <QSettings>

NewFlowSettings readNewFlowSettings()
{
    QSettings settings;
    for (const char* key : {"flowDisplayText", "flowMovableText", "flowManual"}) {
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), false);
    }
    // The values are matched to the fields of NewFlowSettings by position, so both orders must
    // change together.
    return NewFlowSettings{settings.value(QStringLiteral("flowDisplayText")).toBool(),
                           settings.value(QStringLiteral("flowMovableText")).toBool(),
                           settings.value(QStringLiteral("flowManual")).toBool()};
}
