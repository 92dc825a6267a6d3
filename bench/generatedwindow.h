#pragma once

#include "app/velmorawindow.h"

#include <QApplication>
#include <QProcess>
#include <QString>

#include <cstdio>

// Writes the generated model of the given size into the folder with bench_fileformat and opens
// it in a shown window; nullptr, with a message, when it could not be generated. The target
// defines BENCH_FILEFORMAT as that program's path.
inline VelmoraWindow* openGeneratedModel(const QString& folder, int functions)
{
    const QString file = folder + QStringLiteral("/generated-%1.velmora").arg(functions);
    if (QProcess::execute(QStringLiteral(BENCH_FILEFORMAT), {QStringLiteral("--generate"), QString::number(functions), file})
        != 0) {
        std::fprintf(stderr, "the model could not be generated\n");
        return nullptr;
    }
    auto* window = new VelmoraWindow(nullptr, file);
    window->resize(1400, 900);
    window->show();
    QApplication::processEvents();
    return window;
}
