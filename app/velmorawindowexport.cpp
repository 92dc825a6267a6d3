// The window's image export, the library's tile-grid dumps and the About box.
#include "app/velmorawindow.h"

#include "app/version.h"
#include "app/workspaceimage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>

// The file name decides the format where it can, the chosen filter otherwise; the drawing and the
// writing are left to WorkspaceImage::write().
void VelmoraWindow::fileExport()
{
    struct Kind
    {
        // The text of the entry in the dialog's filter list. It is also compared with the filter
        // the dialog hands back.
        QString filter;
        // Doubles as the file name's ending and as the format word passed to write(), so it must
        // be one that write() knows, in lower case and without the dot.
        QString suffix;
    };
    // The first entry matters: it is the filter selected at the start and the format used when no
    // filter matches.
    const QList<Kind> kinds = {{tr("PNG image (*.png)"), QStringLiteral("png")},
                               {tr("SVG drawing (*.svg)"), QStringLiteral("svg")},
                               {tr("PDF document (*.pdf)"), QStringLiteral("pdf")}};
    QStringList filters;
    for (const Kind& kind : kinds)
        filters << kind.filter;

    QSettings settings;
    const QString folder = settings.value(QStringLiteral("exportFolder"), QDir::currentPath()).toString();
    QString chosenFilter = filters.first();
    QString fileName =
        QFileDialog::getSaveFileName(this, tr("Export"), folder, filters.join(QLatin1String(";;")), &chosenFilter);
    if (fileName.isEmpty())
        return;
    // Remembered as soon as a name is chosen, so the folder is kept even if the export then fails.
    settings.setValue(QStringLiteral("exportFolder"), QFileInfo(fileName).absolutePath());

    // A name that already says the format keeps it; any other gets the chosen filter's suffix.
    QString format = QFileInfo(fileName).suffix().toLower();
    // With the SVG filter chosen, plan.PDF counts as pdf and keeps its name, while plan.v2 has the
    // unknown suffix v2 and becomes plan.v2.svg.
    const bool known = std::any_of(kinds.begin(), kinds.end(), [&](const Kind& k) { return k.suffix == format; });
    if (!known) {
        format = kinds.first().suffix;
        for (const Kind& kind : kinds)
            if (kind.filter == chosenFilter)
                format = kind.suffix;
        fileName += QLatin1Char('.') + format;
    }

    WorkspaceImage::Options options;
    options.grid = m_model->gridShown();
    QString error;
    QString notice;
    // A notice comes with success: the file was written, but not quite as asked, such as a PNG
    // drawn at a smaller scale.
    if (!WorkspaceImage::write(m_model, fileName, format, options, &error, &notice))
        QMessageBox::warning(this, tr("Velmora"), error, QMessageBox::Ok);
    else if (!notice.isEmpty())
        QMessageBox::information(this, tr("Velmora"), notice, QMessageBox::Ok);
}

void VelmoraWindow::toolbarOutputInfoToConsole()
{
    m_model->displayTiles();
}

void VelmoraWindow::toolbarOutputTilesToFile()
{
    QString fileName =
        QFileDialog::getSaveFileName(this, tr("Save As"), QStringLiteral(".txt"), tr("Text files (*.txt)"));
    if (fileName.isEmpty())
        return;
    // The comparison minds case, so notes.TXT becomes notes.TXT.txt.
    if (!fileName.endsWith(QLatin1String(".txt"), Qt::CaseSensitive))
        fileName += QLatin1String(".txt");
    // The dump is for whoever asked for it; a silent failure would leave them guessing.
    if (!m_model->outputTilesToFile(fileName.toStdString()))
        QMessageBox::warning(this, tr("Velmora"), tr("Cannot write file %1.").arg(fileName), QMessageBox::Ok);
}

void VelmoraWindow::helpAboutVelmora()
{
    QMessageBox about(this);
    about.setWindowTitle(tr("Velmora"));
    about.setIcon(QMessageBox::NoIcon);
    // The text below is HTML. Both inserted values are escaped, so that a < or & in them shows as
    // itself.
    about.setTextFormat(Qt::RichText);
    about.setText(tr("<h2>Velmora</h2>"
                     "<p>A desktop editor for functional models of engineered products.</p>"
                     "<p>Version %1<br/>Built on %2</p>"
                     "<p>Copyright &copy; The Velmora developers.<br/>"
                     "Velmora is free software under the MIT licence: you may use, copy, change and "
                     "pass it on, with or without changes, as long as the copyright and licence notice "
                     "go with it. It comes without any warranty.</p>")
                      .arg(velmoraVersion().toHtmlEscaped(), velmoraBuildDate().toHtmlEscaped()));
    about.exec();
}
