/*
 * Tests the Configuration dialog against the QSettings store: what it shows when built, what Save
 * and Cancel leave behind, how the browse buttons fill their fields, and how the main window's
 * command opens it. The store is the state the tests share, so it is emptied before each run.
 * Inside a test the order matters: values are stored first, then the dialog is built and expected
 * to show them, and after the clicks the store is read again. A table that pairs keys with widget
 * names drives the loops, and widgets are found by object name.
 */
#include "app/velmorawindow.h"
#include "panels/configuration.h"

#include "support/filedialoganswerer.h"
#include "support/velmorawindows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The eight keys the dialog edits, each with the widget of the same role.
struct Key
{
    // Name in the store. It also becomes part of the text typed in the save test, which ties each
    // value to its key.
    const char* key;
    // Object name for findChild(), so a renamed widget shows up when the test runs and not when it
    // is compiled.
    const char* widget;
    // True for a line edit, whose missing key shows as an empty string; false for a check box,
    // whose missing key shows as unchecked.
    bool isText;
};

// Rows are addressed by position in showsEachStoredKeyInItsWidget_data(), where 4 means
// modelShowGrid. Inserting or moving a row shifts those numbers, and the loop bound of 8 there
// must follow the length.
constexpr Key keys[] = {
    {"pluginDirectory", "editPluginDirectory", true},
    {"modelDirectory", "editModelDirectory", true},
    {"startingModel", "editStartingModel", true},
    {"modelGridSnap", "modelGridSnap", false},
    {"modelShowGrid", "modelShowGrid", false},
    {"flowDisplayText", "flowDisplayText", false},
    {"flowMovableText", "flowMovableText", false},
    {"flowManual", "flowManual", false},
};

// What a widget shows: its text, or its check state as a bool.
QVariant shown(const QDialog& dialog, const char* widget)
{
    if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(widget)))
        return edit->text();
    if (auto* box = dialog.findChild<QCheckBox*>(QLatin1String(widget)))
        return box->isChecked();
    // An invalid QVariant means that neither a line edit nor a check box has this object name.
    return QVariant();
}

// The name is the object name, not the caption on the button.
QPushButton* button(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(QLatin1String(name));
}

QLineEdit* edit(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(QLatin1String(name));
}

// The whole store as key=value lines, to see that nothing at all was written.
QStringList storeContents()
{
    // toString() drops the type, so a stored bool true and a stored text "true" give the same
    // line.
    QSettings settings;
    QStringList lines;
    for (const QString& key : settings.allKeys())
        lines << key + QLatin1Char('=') + settings.value(key).toString();
    return lines;
}

} // namespace

// A slot with a _data() partner runs once per row, and init() and cleanup() surround each of those
// runs, so rows do not inherit stored values or windows from one another.
class TestConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A QSettings built without arguments takes its location from these two names, so they
        // must be set before init() touches the store for the first time.
        QCoreApplication::setOrganizationName("Tarnwell");
        QCoreApplication::setApplicationName("Velmora");
    }

    // A test that needs a stored value has to write it itself, before it builds its dialog.
    void init() { QSettings().clear(); }

    void cleanup()
    {
        // Windows made with new outlive the test function that opened them, so they are collected
        // here by class.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<VelmoraWindow*>(widget) || qobject_cast<Configuration*>(widget))
                widget->deleteLater();
        // deleteLater() only posts the deletion. Delivering it here, without waiting for an event
        // loop, lets the count below see the windows gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A top-level widget of another class is not deleted above, so it makes the test that left
        // it fail.
        QCOMPARE(QApplication::topLevelWidgets().size(), 0);
    }

    void showsEachStoredKeyInItsWidget_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("stored"); // invalid: the key is missing
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("plugin folder") << 0 << QVariant("/opt/velmora/plugins") << QVariant("/opt/velmora/plugins");
        QTest::newRow("model folder") << 1 << QVariant("/home/me/models") << QVariant("/home/me/models");
        QTest::newRow("starting model") << 2 << QVariant("/home/me/start.velmora") << QVariant("/home/me/start.velmora");
        QTest::newRow("grid snap on") << 3 << QVariant(true) << QVariant(true);
        QTest::newRow("show grid on") << 4 << QVariant(true) << QVariant(true);
        QTest::newRow("show grid stored off") << 4 << QVariant(false) << QVariant(false);
        QTest::newRow("display text on") << 5 << QVariant(true) << QVariant(true);
        QTest::newRow("movable text on") << 6 << QVariant(true) << QVariant(true);
        QTest::newRow("manual flows on") << 7 << QVariant(true) << QVariant(true);
        QTest::newRow("bool written as text by another program") << 7 << QVariant("true") << QVariant(true);
        // Adds one row per key with nothing stored, named for example "modelGridSnap missing".
        for (int key = 0; key < 8; ++key)
            QTest::addRow("%s missing", keys[key].key)
                << key << QVariant() << (keys[key].isText ? QVariant(QString()) : QVariant(false));
    }

    void showsEachStoredKeyInItsWidget()
    {
        QFETCH(int, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // The value must be in the store before the dialog is built, because nothing afterwards
        // asks the dialog to read again.
        if (stored.isValid())
            QSettings().setValue(keys[key].key, stored);

        Configuration dialog;
        QCOMPARE(shown(dialog, keys[key].widget), expected);
        // Every other widget shows its missing key.
        for (const Key& other : keys)
            if (&other != &keys[key])
                QCOMPARE(shown(dialog, other.widget), other.isText ? QVariant(QString()) : QVariant(false));
    }

    // Read-only stops typing but not setText(), which is how the save test can still fill the
    // plugin folder field.
    void onlyThePluginFolderCannotBeTyped()
    {
        Configuration dialog;
        QVERIFY(edit(dialog, "editPluginDirectory")->isReadOnly());
        QVERIFY(!edit(dialog, "editModelDirectory")->isReadOnly());
        QVERIFY(!edit(dialog, "editStartingModel")->isReadOnly());
    }

    void saveWritesAllEightKeysAndCloses_data()
    {
        QTest::addColumn<bool>("changeAll");
        QTest::newRow("nothing stored, nothing changed") << false;
        QTest::newRow("every widget changed") << true;
    }

    void saveWritesAllEightKeysAndCloses()
    {
        QFETCH(bool, changeAll);
        Configuration dialog;
        dialog.show();
        // The clicks below go to real widgets, so the dialog has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (changeAll) {
            for (const Key& key : keys) {
                if (key.isText) {
                    // The key is part of the text, as in "/typed/modelDirectory", so a value saved
                    // under the wrong key is noticed.
                    edit(dialog, key.widget)->setText(QStringLiteral("/typed/") + QLatin1String(key.key));
                } else {
                    // The store is empty, so each box starts unchecked and one click turns it on.
                    QTest::mouseClick(dialog.findChild<QCheckBox*>(QLatin1String(key.widget)), Qt::LeftButton);
                }
            }
        }

        QTest::mouseClick(button(dialog, "buttonSave"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QSettings settings;
        // The eight keys above and the autosave interval, shown as its default when missing.
        QCOMPARE(settings.allKeys().size(), 9);
        QCOMPARE(settings.value("autosaveInterval").toInt(), 60);
        for (const Key& key : keys) {
            // contains() tells a stored empty string or false from a key that was not written;
            // after conversion value() would give the same result for both.
            QVERIFY2(settings.contains(key.key), key.key);
            if (key.isText)
                QCOMPARE(settings.value(key.key).toString(),
                         changeAll ? QStringLiteral("/typed/") + QLatin1String(key.key) : QString());
            else
                QCOMPARE(settings.value(key.key).toBool(), changeAll);
        }
    }

    void savedTextKeepsWhatWasTyped()
    {
        QSettings().setValue("modelDirectory", "/old");
        Configuration dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* models = edit(dialog, "editModelDirectory");
        // Typing replaces the selection. Without it "/old" would remain in the field next to the
        // typed characters.
        models->selectAll();
        QTest::keyClicks(models, QStringLiteral("/my models/2024"));
        QTest::mouseClick(button(dialog, "buttonSave"), Qt::LeftButton);
        QCOMPARE(QSettings().value("modelDirectory").toString(), QStringLiteral("/my models/2024"));
    }

    void cancelClosesWithoutWriting()
    {
        QSettings().setValue("modelDirectory", "/kept");
        QSettings().setValue("flowManual", true);
        // Taken before the dialog exists, so a write made while building or showing it would be
        // noticed too.
        const QStringList before = storeContents();

        Configuration dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        edit(dialog, "editModelDirectory")->setText("/changed");
        // flowManual goes from on to off and modelShowGrid from missing to on, so a stray write
        // would either change a line of the snapshot or add one.
        QTest::mouseClick(dialog.findChild<QCheckBox*>("flowManual"), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<QCheckBox*>("modelShowGrid"), Qt::LeftButton);
        QTest::mouseClick(button(dialog, "buttonCancel"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(storeContents(), before);
    }

    void choosersFillTheirFields_data()
    {
        QTest::addColumn<QString>("browse");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("choose");
        QTest::addColumn<bool>("emptied"); // when cancelled
        QTest::addColumn<QString>("seen");

        // Expected record of the file dialog: its title, a bar, then the name filters. For a
        // folder nothing follows the bar.
        const QString folders = QStringLiteral("Open Directory|");
        const QString models = QStringLiteral("Open|Velmora files (*.velmora);;All files (*)");
        QTest::newRow("plugin folder chosen") << "buttonPluginDirectoryBrowse" << "editPluginDirectory" << true
                                              << false << folders;
        QTest::newRow("plugin folder cancelled: emptied") << "buttonPluginDirectoryBrowse" << "editPluginDirectory"
                                                          << false << true << folders;
        QTest::newRow("model folder chosen") << "buttonModelDirectoryBrowse" << "editModelDirectory" << true << false
                                             << folders;
        QTest::newRow("model folder cancelled: emptied") << "buttonModelDirectoryBrowse" << "editModelDirectory"
                                                         << false << true << folders;
        QTest::newRow("starting model chosen") << "buttonStartingModelBrowse" << "editStartingModel" << true << false
                                               << models;
        // Cancelling keeps the text here, while the two folder fields are emptied by it.
        QTest::newRow("starting model cancelled: kept") << "buttonStartingModelBrowse" << "editStartingModel"
                                                        << false << false << models;
    }

    void choosersFillTheirFields()
    {
        QFETCH(QString, browse);
        QFETCH(QString, field);
        QFETCH(bool, choose);
        QFETCH(bool, emptied);
        QFETCH(QString, seen);
        QTemporaryDir folder;
        const bool wantsFile = field == QLatin1String("editStartingModel");
        const QString choice = wantsFile ? folder.filePath("start.velmora") : folder.path();
        // The file is created, empty, so that the path given as the answer exists.
        if (wantsFile) {
            QFile file(choice);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The three text fields start alike, so a neighbour that was emptied or filled by mistake
        // stands out.
        for (const Key& key : keys)
            if (key.isText)
                QSettings().setValue(key.key, QStringLiteral("/before"));

        Configuration dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Must exist before the click, which may not return until the file dialog has been
        // answered. An empty string stands for cancelling.
        FileDialogAnswerer answerer(choose ? choice : QString());
        QTest::mouseClick(button(dialog, browse.toLatin1().constData()), Qt::LeftButton);

        QCOMPARE(answerer.seen(), QStringList{seen});
        // A cancelled plugin folder has choose false and emptied true and expects an empty field;
        // a cancelled starting model has both false and expects "/before".
        const QString expected = choose ? choice : (emptied ? QString() : QStringLiteral("/before"));
        QCOMPARE(edit(dialog, field.toLatin1().constData())->text(), expected);
        for (const Key& key : keys)
            if (key.isText && field != QLatin1String(key.widget))
                QCOMPARE(shown(dialog, key.widget).toString(), QStringLiteral("/before"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(QSettings().value("pluginDirectory").toString(), QStringLiteral("/before")); // written on Save only
    }

    void configureCommandShowsAFreshDialogThatIsNotModal()
    {
        QSettings().setValue("modelDirectory", "/first");
        auto* window = new VelmoraWindow(nullptr, QString());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAction* configure = findAction(window, QStringLiteral("Configure..."));
        QVERIFY(configure);

        configure->trigger();
        QList<Configuration*> dialogs = topLevelWidgetsOf<Configuration>();
        QCOMPARE(dialogs.size(), 1);
        // QPointer becomes null when the dialog is deleted, which the end of the test relies on.
        QPointer<Configuration> first = dialogs.first();
        QVERIFY(first->isVisible());
        QVERIFY(!first->isModal());
        QCOMPARE(first->windowModality(), Qt::NonModal);
        QVERIFY(!first->parentWidget());
        QCOMPARE(first->windowTitle(), QStringLiteral("Configure Velmora"));
        QCOMPARE(shown(*first, "editModelDirectory").toString(), QStringLiteral("/first"));

        // A second command shows what is stored by then, in a dialog of its own.
        QSettings().setValue("modelDirectory", "/second");
        configure->trigger();
        dialogs = topLevelWidgetsOf<Configuration>();
        QCOMPARE(dialogs.size(), 2);
        // Taking out the known dialog leaves the new one, whatever order the list came in.
        dialogs.removeOne(first.data());
        QCOMPARE(shown(*dialogs.first(), "editModelDirectory").toString(), QStringLiteral("/second"));

        // A closed dialog goes away.
        QTest::mouseClick(button(*first, "buttonCancel"), Qt::LeftButton);
        // Delivers the deletion that closing the dialog has posted, so the pointer can be checked
        // at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(topLevelWidgetsOf<Configuration>().size(), 1);
    }
};

// Supplies main() with the application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestConfiguration)
#include "tst_configuration.moc"
