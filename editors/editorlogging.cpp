#include "editors/editorlogging.h"

// Warnings and worse pass as always; debug lines only when a rule asks for them.
Q_LOGGING_CATEGORY(lcEditors, "velmora.editors", QtWarningMsg)
