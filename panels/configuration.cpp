/*
 * Fills a dialog from the application's stored settings and writes the fields back when Save is
 * clicked. The constructor reads the keys once; afterwards the widgets alone hold the edits, and
 * the browse slots change just their text fields. Nothing reaches the store before save(), so
 * closing the dialog another way drops the edits.
 */
#include "panels/configuration.h"

#include <QFileDialog>
#include <QSettings>

namespace {

// Names under which the values are stored, shared by the constructor and save(). Changing one
// makes values saved under the old name read as missing.
const QString pluginDirectoryKey = QStringLiteral("pluginDirectory");
const QString modelDirectoryKey = QStringLiteral("modelDirectory");
const QString startingModelKey = QStringLiteral("startingModel");
const QString modelGridSnapKey = QStringLiteral("modelGridSnap");
const QString modelShowGridKey = QStringLiteral("modelShowGrid");
const QString flowDisplayTextKey = QStringLiteral("flowDisplayText");
const QString flowMovableTextKey = QStringLiteral("flowMovableText");
const QString flowManualKey = QStringLiteral("flowManual");
const QString autosaveIntervalKey = QStringLiteral("autosaveInterval");
// Applies while no interval is stored; a stored value, even 0, takes precedence over it.
constexpr int defaultAutosaveInterval = 60;

} // namespace

Configuration::Configuration()
    : QDialog(nullptr)
{
    // Creates the widgets, so it has to come before the connects and the reads below, which use
    // them.
    setupUi(this);

    connect(buttonPluginDirectoryBrowse, &QAbstractButton::clicked, this, &Configuration::browsePluginDir);
    connect(buttonModelDirectoryBrowse, &QAbstractButton::clicked, this, &Configuration::browseModelDir);
    connect(buttonStartingModelBrowse, &QAbstractButton::clicked, this, &Configuration::browseStartingModel);
    connect(buttonSave, &QAbstractButton::clicked, this, &Configuration::save);

    // Missing keys read as empty text and as off.
    const QSettings settings;
    editPluginDirectory->setText(settings.value(pluginDirectoryKey).toString());
    editModelDirectory->setText(settings.value(modelDirectoryKey).toString());
    editStartingModel->setText(settings.value(startingModelKey).toString());
    modelGridSnap->setChecked(settings.value(modelGridSnapKey).toBool());
    modelShowGrid->setChecked(settings.value(modelShowGridKey).toBool());
    flowDisplayText->setChecked(settings.value(flowDisplayTextKey).toBool());
    flowMovableText->setChecked(settings.value(flowMovableTextKey).toBool());
    flowManual->setChecked(settings.value(flowManualKey).toBool());
    autosaveInterval->setValue(settings.value(autosaveIntervalKey, defaultAutosaveInterval).toInt());
}

// Writes what the widgets hold now, without checking that the folders or the starting model exist.
void Configuration::save()
{
    // Every key is written, changed or not, so keys that were missing exist afterwards.
    QSettings settings;
    settings.setValue(pluginDirectoryKey, editPluginDirectory->text());
    settings.setValue(modelDirectoryKey, editModelDirectory->text());
    settings.setValue(startingModelKey, editStartingModel->text());
    settings.setValue(modelGridSnapKey, modelGridSnap->isChecked());
    settings.setValue(modelShowGridKey, modelShowGrid->isChecked());
    settings.setValue(flowDisplayTextKey, flowDisplayText->isChecked());
    settings.setValue(flowMovableTextKey, flowMovableText->isChecked());
    settings.setValue(flowManualKey, flowManual->isChecked());
    settings.setValue(autosaveIntervalKey, autosaveInterval->value());
    close();
}

void Configuration::browsePluginDir()
{
    // A cancelled chooser answers with an empty folder, which replaces the field as well.
    editPluginDirectory->setText(
        QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly));
}

void Configuration::browseModelDir()
{
    // Cancelling clears this field too, and saving after that stores an empty path.
    editModelDirectory->setText(
        QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly));
}

void Configuration::browseStartingModel()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), QString(),
                                                      tr("Velmora files (*.velmora);;All files (*)"));
    // Unlike in the folder slots, the empty answer of a cancelled chooser is ignored here, so the
    // field keeps its path.
    if (!file.isEmpty())
        editStartingModel->setText(file);
}
