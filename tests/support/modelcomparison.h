#pragma once

#include "scene/flow.h"
#include "scene/function.h"
#include "scene/functionalmodel.h"
#include "scene/textbox.h"

#include <QtTest>

// How closely two models' flow routes must agree: a reader routes a flow again unless its route
// was drawn by hand, so a model read back may keep only the ends of the routes.
enum class RouteComparison { Exact, EndsOnly };

// The elements of `b` are those of `a`, in the same order, with the same properties. Check
// QTest::currentTestFailed() after the call.
inline void compareModelElements(const FunctionalModel& a, const FunctionalModel& b, RouteComparison routes)
{
    const QList<Function*> fa = a.functionItems(), fb = b.functionItems();
    QCOMPARE(fb.size(), fa.size());
    for (qsizetype i = 0; i < fa.size(); ++i) {
        QCOMPARE(fb[i]->getPosition(), fa[i]->getPosition());
        QCOMPARE(fb[i]->getWidth(), fa[i]->getWidth());
        QCOMPARE(fb[i]->getHeight(), fa[i]->getHeight());
        QCOMPARE(fb[i]->getFunctionality(), fa[i]->getFunctionality());
        QVERIFY(fb[i]->getAttributes() == fa[i]->getAttributes());
        const libQuend::Flow* primaryA = fa[i]->getPrimaryInputFlow();
        const libQuend::Flow* primaryB = fb[i]->getPrimaryInputFlow();
        QCOMPARE(primaryB == nullptr, primaryA == nullptr);
        if (primaryA && primaryB)
            QCOMPARE(primaryB->getName(), primaryA->getName());
    }
    const QList<Flow*> la = a.flowItems(), lb = b.flowItems();
    QCOMPARE(lb.size(), la.size());
    for (qsizetype i = 0; i < la.size(); ++i) {
        QCOMPARE(lb[i]->getType(), la[i]->getType());
        QCOMPARE(lb[i]->getName(), la[i]->getName());
        QCOMPARE(lb[i]->getDescription(), la[i]->getDescription());
        QCOMPARE(lb[i]->getManualAdjust(), la[i]->getManualAdjust());
        QCOMPARE(lb[i]->getDisplayText(), la[i]->getDisplayText());
        QCOMPARE(lb[i]->getTextMovable(), la[i]->getTextMovable());
        if (la[i]->getTextMovable())
            QCOMPARE(lb[i]->getTextPosition(), la[i]->getTextPosition());
        QVERIFY(lb[i]->getAttributes() == la[i]->getAttributes());
        if (routes == RouteComparison::Exact) {
            QCOMPARE(lb[i]->getPoints(), la[i]->getPoints());
        } else {
            QCOMPARE(lb[i]->getPoints().size(), la[i]->getPoints().size());
            QCOMPARE(lb[i]->getStartPoint(), la[i]->getStartPoint());
            QCOMPARE(lb[i]->getEndPoint(), la[i]->getEndPoint());
        }
        QCOMPARE(lb[i]->getPreviousFunction() == nullptr, la[i]->getPreviousFunction() == nullptr);
        QCOMPARE(lb[i]->getNextFunction() == nullptr, la[i]->getNextFunction() == nullptr);
    }
    const QList<TextBox*> ta = a.textBoxItems(), tb = b.textBoxItems();
    QCOMPARE(tb.size(), ta.size());
    for (qsizetype i = 0; i < ta.size(); ++i) {
        QCOMPARE(tb[i]->getHtmlText(), ta[i]->getHtmlText());
        QCOMPARE(tb[i]->getPosition(), ta[i]->getPosition());
    }
}
