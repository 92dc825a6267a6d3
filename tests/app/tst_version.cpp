/*
 * Checks that the version is three dot-separated numbers, such as 1.4.0, and that the build date
 * is not empty.
 */
#include "app/version.h"

#include <QRegularExpression>
#include <QtTest>

class TestVersion : public QObject
{
    Q_OBJECT
private slots:
    void versionIsTheProjectVersion()
    {
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(velmoraVersion()).hasMatch());
        QVERIFY(!velmoraBuildDate().isEmpty());
    }
};

QTEST_MAIN(TestVersion)
#include "tst_version.moc"
