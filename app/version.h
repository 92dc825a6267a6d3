#pragma once

#include <QString>

// The program's version and build date, as the About box and --version show them.
QString velmoraVersion();
QString velmoraBuildDate();
