// The window's image export, the library's tile-grid dumps and the About box.
#include "app/velmorawindow.h"

#include "app/version.h"
#include "app/workspaceimage.h"

#include <QFileDialog>
#include <QMessageBox>

void VelmoraWindow::fileExport()
{
    QString fileName = QFileDialog::getSaveFileName(this, tr("Export"), QString());
    if (fileName.isEmpty())
        return;
    bool suffixAdded = false;
    if (!fileName.endsWith(QLatin1String(".png"), Qt::CaseSensitive)) {
        fileName += QLatin1String(".png");
        suffixAdded = true;
    }

    const QImage image = WorkspaceImage::render(m_model);
    if (image.isNull())
        QMessageBox::information(this, tr("Velmora"), tr("Image is NULL!"), QMessageBox::Ok);

    if (!image.save(fileName, suffixAdded ? "PNG" : nullptr, -1))
        QMessageBox::information(this, tr("Velmora"), tr("Couldnt save. Please specify a valid file extention."),
                                 QMessageBox::Ok);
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
