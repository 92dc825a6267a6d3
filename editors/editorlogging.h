#pragma once

#include <QLoggingCategory>

/// Debug lines of the property editors; off unless enabled, for example with
/// QT_LOGGING_RULES="velmora.editors.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcEditors)
