// The model checker's rules on their fixture files, read as the editor reads a model: each rule
// fires on the model made to break it and stays quiet on every other one.

#include "fileformat/velmoraxmlhandler.h"
#include "scene/flow.h"
#include "scene/functionalmodel.h"

#include <libQuend/modelchecker.h>

#include <QFile>
#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

using libQuend::CheckFinding;
using libQuend::ModelChecker;

namespace {

// Each rule's fixture: how often the rule fires there, and on which element first.
struct RuleCase
{
    // Also the fixture's base name: readFixture() opens the rule id plus ".velmora", so the two
    // strings must stay the same.
    const char* rule;
    // Findings of this one rule on its own fixture. Other rules may fire there too; they are
    // filtered out before the count.
    int count;
    // Matched against the label of the first finding, so for a rule that fires twice this also
    // fixes which finding comes first. Empty for black-box, whose finding is about the model and
    // not about one element.
    const char* firstElement;
};

// A new rule needs a row here and a fixture of its name, or everyRuleHasAFixtureCase() fails. Each
// row also adds its fixture to those on which the other fault rules must stay quiet.
const RuleCase ruleCases[] = {
    {"flow-unattached", 1, "flow 4 \"Liquid Material\""},
    {"flow-kind-mismatch", 1, "flow 2 \"Liquid Material\""},
    {"convert-input-missing", 1, "function 2 \"Convert Electrical Energy to Thermal Energy\""},
    {"convert-output-missing", 1, "function 2 \"Convert Electrical Energy to Thermal Energy\""},
    {"function-no-input", 1, "function 3 \"Supply\""},
    {"function-no-output", 1, "function 3 \"Store\""},
    {"import-not-from-outside", 1, "function 2 \"Import\""},
    {"export-not-to-outside", 1, "function 2 \"Export\""},
    {"unnamed-function", 1, "function 2"},
    {"unnamed-flow", 1, "flow 2"},
    {"untyped-flow", 1, "flow 2 \"Liquid Material\""},
    {"name-not-in-vocabulary", 2, "function 1 \"Bring In\""},
    {"material-not-conserved", 1, "flow 1 \"Liquid Material\""},
    {"energy-not-conserved", 1, "flow 4 \"Electrical Energy\""},
    {"sense-without-signal-out", 1, "function 3 \"Detect\""},
    {"indicate-without-signal-in", 1, "function 3 \"Display\""},
    {"disconnected-parts", 1, "function 3 \"Import\""},
    {"black-box", 1, ""},
};

// The fixture of that name, read by the editor's reader; null (and a warning saying why) if it
// does not read whole and without a message.
std::unique_ptr<FunctionalModel> readFixture(const QString& name)
{
    auto model = std::make_unique<FunctionalModel>(nullptr, nullptr);
    // CHECK_FIXTURE_DIR must be a string literal, because it is joined to "/" at compile time.
    QFile file(QStringLiteral(CHECK_FIXTURE_DIR "/") + name + QStringLiteral(".velmora"));
    QStringList messages;
    VelmoraXmlHandler handler(nullptr, model.get());
    // The sink keeps a reference to messages, so messages is declared before the handler and
    // outlives it.
    handler.setMessageSink([&messages](const QString& title, const QString& text) { messages << title + "|" + text; });
    // The order matters: parse() runs only on an open file, and the messages are looked at only
    // after parsing. A file that parses but draws a message is refused as well.
    if (!file.open(QIODevice::ReadOnly) || !handler.parse(&file) || !messages.isEmpty()) {
        // A file that never opened has no reader messages, so the file's own error is printed
        // instead.
        qWarning("cannot read fixture %s: %s", qPrintable(name),
                 qPrintable(file.isOpen() ? messages.join('\n') : file.errorString()));
        return nullptr;
    }
    return model;
}

// Keeps the order of the findings, so front() is still the first one reported. The results are
// copies, so callers may pass the temporary that check() returns.
std::vector<CheckFinding> findingsOf(const std::vector<CheckFinding>& findings, const QString& rule)
{
    std::vector<CheckFinding> found;
    for (const CheckFinding& finding : findings) {
        if (rule == QLatin1String(finding.rule->id))
            found.push_back(finding);
    }
    return found;
}

} // namespace

class TestCheckerFixtures : public QObject
{
    Q_OBJECT

private slots:
    // Comparing sets catches both directions: a rule without a row, and a row whose id is no
    // longer a rule. A row entered twice would not show.
    void everyRuleHasAFixtureCase()
    {
        QSet<QString> rules, cases;
        for (const libQuend::CheckRule& rule : ModelChecker::rules())
            rules.insert(QString::fromLatin1(rule.id));
        for (const RuleCase& c : ruleCases)
            cases.insert(QString::fromLatin1(c.rule));
        QCOMPARE(cases, rules);
    }

    // QTest pairs this with the test by the _data suffix and runs the test once per row. The rule
    // id is the row's tag, so a failure names its rule.
    void ruleFiresOnItsOwnFixtureAndOnNoOther_data()
    {
        // Column names and types must match the QFETCH lines of the test.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstElement");
        for (const RuleCase& c : ruleCases)
            QTest::newRow(c.rule) << QString::fromLatin1(c.rule) << c.count << QString::fromUtf8(c.firstElement);
    }

    void ruleFiresOnItsOwnFixtureAndOnNoOther()
    {
        QFETCH(QString, rule);
        QFETCH(int, count);
        QFETCH(QString, firstElement);
        const libQuend::CheckRule* checkRule = ModelChecker::rule(rule.toStdString());
        QVERIFY(checkRule);

        const auto own = readFixture(rule);
        QVERIFY(own);
        const std::vector<CheckFinding> found = findingsOf(ModelChecker::check(*own), rule);
        // This must come before front(): every count in the table is at least 1, so a rule that
        // found nothing stops here and the empty vector is never read.
        QCOMPARE(int(found.size()), count);
        QCOMPARE(QString::fromStdString(found.front().elementLabel()), firstElement);
        QVERIFY(!found.front().message.empty());

        // A summary of the model is given for every model; only faults are kept to their fixture.
        if (checkRule->describesModel)
            return;
        // The clean model belongs to no rule, so it is added by hand. With 18 rows that makes 19
        // fixtures, of which the loop skips the rule's own.
        QStringList others{QStringLiteral("clean")};
        for (const RuleCase& other : ruleCases)
            others << QString::fromLatin1(other.rule);
        for (const QString& other : others) {
            if (other == rule)
                continue;
            const auto model = readFixture(other);
            QVERIFY(model);
            // The row's tag names only the rule, so the message adds the fixture it wrongly fired
            // on.
            QVERIFY2(findingsOf(ModelChecker::check(*model), rule).empty(), qPrintable("fires on " + other));
        }
    }

    void cleanModelGivesOnlyItsBlackBox()
    {
        const auto model = readFixture(QStringLiteral("clean"));
        QVERIFY(model);
        const std::vector<CheckFinding> findings = ModelChecker::check(*model);
        // Not filtered by rule: one extra finding of any kind on the clean model fails here.
        QCOMPARE(findings.size(), std::size_t(1));
        QCOMPARE(QLatin1String(findings.front().rule->id), QLatin1String("black-box"));
        // A finding about the whole model has the element kind Model and the key 0.
        QVERIFY(findings.front().element == libQuend::CheckElement::Model);
        QCOMPARE(findings.front().elementKey, std::uint64_t(0));
        // Pins the wording and the order Material, Energy, Signal. A kind without flows is left
        // out, as Signal is among the inputs here.
        QCOMPARE(findings.front().message,
                 std::string("inputs Material: Liquid Material, Particulate Material; Energy: Solar Energy; "
                             "outputs Material: Liquid Material; Energy: Thermal Energy; Signal: Visual Signal"));
    }

    void elementsWithErrorsHoldOnlyTheFaultyElements()
    {
        const auto model = readFixture(QStringLiteral("flow-kind-mismatch"));
        QVERIFY(model);
        const QList<Flow*> flows = model->flowItems();
        const auto marked = ModelChecker::elementsWithErrors(ModelChecker::check(*model));
        QCOMPARE(marked.size(), std::size_t(1));
        // The table calls the faulty element flow 2; the list counts from zero, so it is at(1).
        // Together with the size of 1, this shows that no other key is marked.
        QCOMPARE(marked.count(flows.at(1)->getKey()), std::size_t(1));

        // Warnings carry no mark.
        const auto warned = readFixture(QStringLiteral("function-no-input"));
        QVERIFY(warned);
        // The table demands one function-no-input finding on this fixture, so the empty result
        // comes from its severity and not from a lack of findings.
        QVERIFY(ModelChecker::elementsWithErrors(ModelChecker::check(*warned)).empty());
    }
};

QTEST_MAIN(TestCheckerFixtures)
#include "tst_checkerfixtures.moc"
