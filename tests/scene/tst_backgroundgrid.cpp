/*
 * Checks the grid's arithmetic by calling the static functions of BackgroundGrid directly, with no
 * scene, view or application object. One group fixes the step between lines for a given zoom, the
 * other the faint and strong lines returned for an exposed rectangle. Data functions feed the
 * slots that share their name.
 */
#include "scene/backgroundgrid.h"

#include <QtTest>

#include <cmath>

class TestBackgroundGrid : public QObject
{
    Q_OBJECT

private slots:
    void spacing_data()
    {
        // The step grows by tens from 10 until neighbouring lines lie at least 8 pixels apart. At
        // 0.79 a step of 10 gives 7.9 pixels, so 100 is used; at 0.05 a step of 100 gives 5
        // pixels, so 1000 is used.
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("spacing");
        QTest::newRow("actual size: every 10 units") << 1.0 << 10.0;
        QTest::newRow("zoomed in: still every 10") << 32.0 << 10.0;
        QTest::newRow("exactly 8 px apart") << 0.8 << 10.0;
        QTest::newRow("just under 8 px apart: every 100") << 0.79 << 100.0;
        QTest::newRow("smallest zoom: every 1000") << 0.05 << 1000.0;
        QTest::newRow("far beyond the zoom bounds") << 1e-6 << 1e7;
        QTest::newRow("zero scale draws nothing") << 0.0 << 0.0;
        QTest::newRow("negative scale draws nothing") << -1.0 << 0.0;
        QTest::newRow("not a number draws nothing") << double(NAN) << 0.0;
    }

    void spacing()
    {
        QFETCH(double, scale);
        QFETCH(double, spacing);
        QCOMPARE(BackgroundGrid::spacing(scale), spacing);
    }

    // Regression: zoomed far out, one repaint drew a line per 10 units of the exposed area.
    void aViewNeverDrawsMoreThanALinePerEightPixels_data()
    {
        QTest::addColumn<double>("scale");
        for (double scale = 0.05; scale <= 32; scale *= 1.15)
            QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(scale * 100, 0, 'f', 1))) << scale;
    }

    void aViewNeverDrawsMoreThanALinePerEightPixels()
    {
        QFETCH(double, scale);
        const QSizeF viewPixels(1400, 900);
        // Dividing by the scale turns viewport pixels into scene units: at 0.05 the view exposes
        // 28000 by 18000 units.
        const QRectF exposed(QPointF(-123.4, 56.7) / scale, viewPixels / scale);
        const BackgroundGrid::Lines lines = BackgroundGrid::lines(exposed, scale);
        const int drawn = int(lines.faint.size() + lines.strong.size());
        QVERIFY(drawn > 0);
        // 1400 / 8 + 900 / 8 is 287 once truncated. The extra 2 allows one more line per
        // direction, since n gaps have n + 1 lines.
        QVERIFY2(drawn <= int(viewPixels.width() / 8 + viewPixels.height() / 8) + 2, qPrintable(QString::number(drawn)));
    }

    void everyTenthLineIsStrong()
    {
        // x runs from -5 to 205, which holds the 21 columns 0 to 200; y runs from 95 to 115, which
        // holds two rows.
        const BackgroundGrid::Lines lines = BackgroundGrid::lines(QRectF(-5, 95, 210, 20), 1.0);
        QList<qreal> strongColumns;
        for (const QLineF& line : lines.strong)
            if (line.x1() == line.x2())
                strongColumns.append(line.x1());
        QCOMPARE(strongColumns, (QList<qreal>{0, 100, 200}));
        // Rows 100 (strong) and 110 (faint) cross the band.
        int faintRows = 0;
        for (const QLineF& line : lines.faint)
            faintRows += line.y1() == line.y2() ? 1 : 0;
        QCOMPARE(faintRows, 1);
        QCOMPARE(int(lines.faint.size() + lines.strong.size()), 21 + 2);
    }

    // Regression: an int counter overflowed where scene coordinates passed two billion.
    void farCoordinatesKeepTheirLines()
    {
        const qreal far = 3.0e12;
        const BackgroundGrid::Lines lines = BackgroundGrid::lines(QRectF(far, far, 50, 50), 1.0);
        // Lines on both edges count: offsets 0 to 50 give six columns and six rows.
        QCOMPARE(int(lines.faint.size() + lines.strong.size()), 12);
        QCOMPARE(lines.strong.first().x1(), far);
    }

    void nothingForARectThatCannotBeDrawn()
    {
        const qreal inf = qInf();
        // An infinite or NaN side has no finite number of lines, so such a rectangle must yield
        // none.
        for (const QRectF& rect : {QRectF(), QRectF(0, 0, inf, 10), QRectF(qQNaN(), 0, 10, 10)}) {
            const BackgroundGrid::Lines lines = BackgroundGrid::lines(rect, 1.0);
            QVERIFY(lines.faint.isEmpty() && lines.strong.isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(TestBackgroundGrid)
#include "tst_backgroundgrid.moc"
