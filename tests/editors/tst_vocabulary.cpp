/*
 * Pins down the built-in word lists for functions and flows: their order, nesting, display form,
 * look-up, dictionary pages and titles. Each list is flat, with a parent ahead of its children,
 * and an entry's level and parent index turn it into a tree. Some tests fix single entries by
 * place or name, others walk a whole list and check rules that keep levels, parents, names and
 * pages consistent. Two helpers translate between names and indexes, so that expected trees can be
 * written as words.
 */
#include "editors/vocabulary.h"

#include <QSet>
#include <QtTest>

// Needed wherever a data column below holds a tree.
Q_DECLARE_METATYPE(VocabularyTree)

namespace {

int indexIn(VocabularyTree tree, const QString& name)
{
    const int index = indexOfName(vocabulary(tree), name);
    // Stops the whole run, because -1 has a meaning of its own here: it is also the parent of a
    // level 0 entry. A misspelt name in a row could otherwise pass as "has no parent".
    if (index < 0)
        qFatal("no entry named %s", qPrintable(name));
    return index;
}

// Keeps the order of the indexes, so comparing the names also checks the order in which entries
// were returned. The indexes have to be valid for the given tree.
QStringList namesOf(VocabularyTree tree, const QList<int>& indexes)
{
    QStringList names;
    for (int index : indexes)
        names.append(vocabulary(tree).at(index).name);
    return names;
}

} // namespace

class TestVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void listsHaveTheirSizes()
    {
        QCOMPARE(functionVocabulary().size(), 52);
        QCOMPARE(flowVocabulary().size(), 45);
        // The derived lists hold one text per entry, so a row number in one of them means the same
        // entry in the others.
        QCOMPARE(displayTexts(functionVocabulary()).size(), 52);
        QCOMPARE(entryNames(flowVocabulary()).size(), 45);
    }

    void entriesSitAtTheirPlaces_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("display");

        const auto function = VocabularyTree::Function;
        const auto flow = VocabularyTree::Flow;
        QTest::newRow("first function is the branch group") << function << 0 << "Branch";
        QTest::newRow("separate is indented once") << function << 1 << " Separate";
        // The display form shows the level as spaces, one for each step down: Branch at level 0, "
        // Separate" at level 1, "  Divide" at level 2.
        QTest::newRow("divide is indented twice") << function << 2 << "  Divide";
        // Only the two spaces in front stand for the level; the one between the words belongs to
        // the name.
        QTest::newRow("allow DOF keeps its inner space") << function << 15 << "  Allow DOF";
        QTest::newRow("convert stands alone at level 0") << function << 34 << "Convert";
        QTest::newRow("signal function") << function << 40 << "Signal";
        QTest::newRow("last function is position") << function << 51 << " Position";
        QTest::newRow("flow list opens with the material group") << flow << 0 << "Material";
        // With energy starting at 28 and 45 flows in all, the groups take up the places 0 to 17,
        // 18 to 27 and 28 to 44. Adding an entry moves all later numbers in these rows.
        QTest::newRow("signal group at 18") << flow << 18 << "Signal";
        QTest::newRow("energy group at 28") << flow << 28 << "Energy";
        QTest::newRow("solid-liquid-gas keeps lower-case halves") << flow << 16 << "  Solid-liquid-gas Material";
        QTest::newRow("nuclear keeps its slash") << flow << 43 << " Radioactive/Nuclear Energy";
        QTest::newRow("last flow is thermal energy") << flow << 44 << " Thermal Energy";
    }

    void entriesSitAtTheirPlaces()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(int, index);
        QFETCH(QString, display);

        QCOMPARE(displayTexts(vocabulary(tree)).at(index), display);
        // The same index must give the same entry in both lists, with just the indentation
        // removed.
        QCOMPARE(entryNames(vocabulary(tree)).at(index), display.trimmed());
    }

    // One row for each tree. Two later tests use these rows too, so a column added here has to
    // suit them as well.
    void displayTextsCarryTheLevelAsLeadingSpaces_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::newRow("function") << VocabularyTree::Function;
        QTest::newRow("flow") << VocabularyTree::Flow;
    }

    void displayTextsCarryTheLevelAsLeadingSpaces()
    {
        QFETCH(VocabularyTree, tree);
        const QList<VocabularyEntry>& entries = vocabulary(tree);
        const QStringList texts = displayTexts(entries);
        for (int i = 0; i < entries.size(); ++i) {
            const QString& text = texts.at(i);
            int spaces = 0;
            // The length is tested first, so an empty text or one made of spaces ends the count
            // instead of reading past the end.
            while (spaces < text.size() && text.at(spaces) == QLatin1Char(' '))
                ++spaces;
            // Three levels are the limit for both lists. A deeper entry has to be allowed here
            // first.
            QVERIFY2(entries.at(i).level >= 0 && entries.at(i).level <= 2, qPrintable(text));
            QVERIFY2(spaces == entries.at(i).level, qPrintable(text));
            QVERIFY2(!text.endsWith(QLatin1Char(' ')), qPrintable(text));
            // entryName has to undo what displayTexts did: "  Divide" goes back to "Divide", the
            // name held in the entry.
            QCOMPARE(entryName(text), entries.at(i).name);
        }
    }

    void trimmingGivesTheName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("one leading space") << " Separate" << "Separate";
        QTest::newRow("two leading spaces") << "  Divide" << "Divide";
        QTest::newRow("level 0 unchanged") << "Convert" << "Convert";
        QTest::newRow("inner spaces kept") << "  Allow DOF" << "Allow DOF";
        // Spaces are taken off both ends, so a name typed with a stray space at the end compares
        // equal to the clean one.
        QTest::newRow("typed name with trailing space") << "Grind " << "Grind";
        QTest::newRow("empty stays empty") << "" << "";
    }

    void trimmingGivesTheName()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(entryName(text), name);
    }

    void parentsFollowTheLevels_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");

        const auto function = VocabularyTree::Function;
        const auto flow = VocabularyTree::Flow;
        // A null string in the parent column marks an entry without a parent.
        QTest::newRow("level 0 has none") << function << "Branch" << QString();
        QTest::newRow("convert has none") << function << "Convert" << QString();
        QTest::newRow("grandchild under its nearest parent") << function << "Remove" << "Separate";
        // Distribute comes after Divide, Extract and Remove at level 2, but belongs to Branch:
        // going back up a level must not leave it under Separate.
        QTest::newRow("level 1 after a level 2 run") << function << "Distribute" << "Branch";
        QTest::newRow("level 0 after a level 2 run") << function << "Connect" << QString();
        QTest::newRow("last function") << function << "Position" << "Support";
        // Convert is a group without children, so what follows it has to start from Provision and
        // not slip under Convert.
        QTest::newRow("provision follows convert") << function << "Store" << "Provision";
        QTest::newRow("object under solid") << flow << "Object Material" << "Solid Material";
        QTest::newRow("plasma back at level 1") << flow << "Plasma Material" << "Material";
        QTest::newRow("colloidal under mixture") << flow << "Colloidal Material" << "Mixture Material";
        QTest::newRow("signal group is a root") << flow << "Signal" << QString();
        QTest::newRow("discrete under control") << flow << "Discrete Signal" << "Control Signal";
        QTest::newRow("human energy under energy") << flow << "Human Energy" << "Energy";
        QTest::newRow("solar under electromagnetic") << flow << "Solar Energy" << "Electromagnetic Energy";
    }

    void parentsFollowTheLevels()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(QString, name);
        QFETCH(QString, parent);

        const VocabularyEntry& entry = vocabulary(tree).at(indexIn(tree, name));
        // isNull singles out the rows built with QString(). The other rows name a parent, which
        // indexIn turns into the index to compare with.
        if (parent.isNull())
            QCOMPARE(entry.parent, -1);
        else
            QCOMPARE(entry.parent, indexIn(tree, parent));
    }

    // QtTest finds a test's rows by its name with _data added, so sharing rows takes a forwarding
    // slot like this one.
    void everyParentIsOneLevelUpAndEarlier_data() { displayTextsCarryTheLevelAsLeadingSpaces_data(); }

    void everyParentIsOneLevelUpAndEarlier()
    {
        QFETCH(VocabularyTree, tree);
        const QList<VocabularyEntry>& entries = vocabulary(tree);
        for (int i = 0; i < entries.size(); ++i) {
            const VocabularyEntry& entry = entries.at(i);
            if (entry.level == 0) {
                // Level 0 and a parent of -1 must go together; the branch below covers the other
                // half, where a deeper entry needs a real parent.
                QCOMPARE(entry.parent, -1);
                continue;
            }
            // The parent must come earlier in the list, so a single pass from front to back meets
            // each parent before its children. This also rules out cycles.
            QVERIFY2(entry.parent >= 0 && entry.parent < i, qPrintable(entry.name));
            QCOMPARE(entries.at(entry.parent).level, entry.level - 1);
            // Nothing between parent and child may be at a higher level of the tree than the
            // child. For Remove, under Separate, that leaves Divide and Extract, both at level 2;
            // a level 1 entry among them would be the nearer parent.
            for (int between = entry.parent + 1; between < i; ++between)
                QVERIFY2(entries.at(between).level >= entry.level, qPrintable(entry.name));
        }
    }

    void namesAndPagesAreUniqueWithinAList_data() { displayTextsCarryTheLevelAsLeadingSpaces_data(); }

    void namesAndPagesAreUniqueWithinAList()
    {
        QFETCH(VocabularyTree, tree);
        QSet<QString> names;
        QSet<QString> pages;
        for (const VocabularyEntry& entry : vocabulary(tree)) {
            // Checked before the entry is added, so it is compared with earlier entries and not
            // with itself. Look-up by name returns a single index, so a repeated name would leave
            // one of its entries out of reach.
            QVERIFY2(!names.contains(entry.name), qPrintable(entry.name));
            QVERIFY2(!pages.contains(entry.page), qPrintable(entry.page));
            // "index" is the tree's own root page
            QVERIFY2(entry.page != QLatin1String("index"), qPrintable(entry.name));
            names.insert(entry.name);
            pages.insert(entry.page);
        }
    }

    void signalIsInBothLists()
    {
        // Names are unique within a list but not across both, so a look-up has to say which list
        // it means.
        QCOMPARE(indexOfName(functionVocabulary(), QStringLiteral("Signal")), 40);
        QCOMPARE(indexOfName(flowVocabulary(), QStringLiteral("Signal")), 18);
    }

    void lookUpIsExact()
    {
        // Case counts: "Convert" is an entry and "convert" is not.
        QCOMPARE(indexOfName(functionVocabulary(), QStringLiteral("convert")), -1);
        // A display text is not a name. It has to go through entryName before it is looked up.
        QCOMPARE(indexOfName(functionVocabulary(), QStringLiteral(" Separate")), -1);
        QCOMPARE(indexOfName(flowVocabulary(), QStringLiteral("Grind")), -1);
        // The page name differs from "human", which belongs to Human Material in the same tree.
        // Like names, pages are looked up within one tree, so the function list does not know this
        // one.
        QCOMPARE(indexOfPage(VocabularyTree::Flow, QStringLiteral("human-en")), 29);
        QCOMPARE(indexOfPage(VocabularyTree::Function, QStringLiteral("human-en")), -1);
    }

    // The flow editor derives a flow's kind from these words.
    void flowNamesCarryTheirGroupWord()
    {
        for (const VocabularyEntry& entry : flowVocabulary()) {
            // The first entry of the lineage is the group at level 0. For "Analog Signal" that is
            // "Signal", which the name contains, and a group passes with its own name.
            const int root = entryLineage(VocabularyTree::Flow, indexIn(VocabularyTree::Flow, entry.name)).first();
            QVERIFY2(entry.name.contains(flowVocabulary().at(root).name), qPrintable(entry.name));
        }
    }

    void pagesAndTitlesFollowTheTree_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");

        const auto function = VocabularyTree::Function;
        const auto flow = VocabularyTree::Flow;
        QTest::newRow("level 0 function") << function << "Convert"
                                          << ":/dictionary/function/convert.html" << "Function - Convert";
        // In this page name the space is dropped and the letters are lower case, while the title
        // keeps the words as they are.
        QTest::newRow("two-word function group") << function << "Control Magnitude"
                                                 << ":/dictionary/function/controlmagnitude.html"
                                                 << "Function - Control Magnitude";
        // A title starts with the tree's name and then lists the entries from the group down to
        // the entry itself, joined by " - ".
        QTest::newRow("level 2 function") << function << "Allow DOF" << ":/dictionary/function/allowdof.html"
                                          << "Function - Channel - Guide - Allow DOF";
        // The tree decides the folder and the first word of the title, which keeps this entry
        // apart from the flow of the same name.
        QTest::newRow("signal function is not a flow") << function << "Signal"
                                                       << ":/dictionary/function/signal.html" << "Function - Signal";
        QTest::newRow("flow group keeps its word") << flow << "Material" << ":/dictionary/flow/material.html"
                                                   << "Flow - Material";
        // Below the group, the group's word is left out: Signal, Control Signal and Discrete
        // Signal become "Signal - Control - Discrete". The group itself keeps its word, or nothing
        // would be left of it.
        QTest::newRow("group words dropped at every level") << flow << "Discrete Signal"
                                                            << ":/dictionary/flow/discrete.html"
                                                            << "Flow - Signal - Control - Discrete";
        // The page cannot be worked out from the name by the pattern of the other flows, since
        // human.html is taken by the material. It has to come from the entry.
        QTest::newRow("human energy has its own page") << flow << "Human Energy" << ":/dictionary/flow/human-en.html"
                                                       << "Flow - Energy - Human";
        QTest::newRow("human material") << flow << "Human Material" << ":/dictionary/flow/human.html"
                                        << "Flow - Material - Human";
        QTest::newRow("hyphenated mixture") << flow << "Solid-liquid-gas Material"
                                            << ":/dictionary/flow/solid-liquid-gas.html"
                                            << "Flow - Material - Mixture - Solid-liquid-gas";
        // A slash would start a folder in the path, so the page has a hyphen there, while the
        // title still shows the slash.
        QTest::newRow("slash in the name") << flow << "Radioactive/Nuclear Energy"
                                           << ":/dictionary/flow/radioactive-nuclear.html"
                                           << "Flow - Energy - Radioactive/Nuclear";
    }

    void pagesAndTitlesFollowTheTree()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, title);

        const int index = indexIn(tree, name);
        QCOMPARE(entryPagePath(tree, index), path);
        QCOMPARE(entryTitlePath(tree, index), title);
    }

    void rootPages()
    {
        // The root page belongs to the tree and not to an entry, which is why no entry may use
        // "index" as its page.
        QCOMPARE(treeRootPagePath(VocabularyTree::Function), QStringLiteral(":/dictionary/function/index.html"));
        QCOMPARE(treeRootPagePath(VocabularyTree::Flow), QStringLiteral(":/dictionary/flow/index.html"));
        // The same words open the titles of the two trees.
        QCOMPARE(treeRootName(VocabularyTree::Function), QStringLiteral("Function"));
        QCOMPARE(treeRootName(VocabularyTree::Flow), QStringLiteral("Flow"));
    }

    void childrenInListOrder_data()
    {
        QTest::addColumn<VocabularyTree>("tree");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("children");

        const auto function = VocabularyTree::Function;
        const auto flow = VocabularyTree::Flow;
        // A null name asks for the groups themselves, the entries that have no parent.
        QTest::newRow("function roots") << function << QString()
                                        << QStringList{"Branch", "Channel", "Connect", "Control Magnitude",
                                                       "Convert", "Provision", "Signal", "Support"};
        QTest::newRow("flow roots") << flow << QString() << QStringList{"Material", "Signal", "Energy"};
        QTest::newRow("separate") << function << "Separate" << QStringList{"Divide", "Extract", "Remove"};
        // Only direct children count: Divide, Extract and Remove lie between these two in the list
        // but belong to Separate.
        QTest::newRow("branch skips grandchildren") << function << "Branch" << QStringList{"Separate", "Distribute"};
        // Having no children gives an empty list, both for a group like this one and for an entry
        // further down like Inhibit.
        QTest::newRow("convert has none") << function << "Convert" << QStringList{};
        QTest::newRow("leaf has none") << function << "Inhibit" << QStringList{};
        QTest::newRow("control signal") << flow << "Control Signal"
                                        << QStringList{"Analog Signal", "Discrete Signal"};
        QTest::newRow("mechanical energy") << flow << "Mechanical Energy"
                                           << QStringList{"Rotational Energy", "Translational Energy"};
    }

    void childrenInListOrder()
    {
        QFETCH(VocabularyTree, tree);
        QFETCH(QString, name);
        QFETCH(QStringList, children);

        // Index -1 stands for the root of the tree, matching the parent value of the level 0
        // entries, so one call serves both the groups and the children of an entry.
        const int index = name.isNull() ? -1 : indexIn(tree, name);
        QCOMPARE(namesOf(tree, entryChildren(tree, index)), children);
    }

    void lineageRunsFromTheGroupDown()
    {
        const auto flow = VocabularyTree::Flow;
        // The lineage includes the entry itself as its last item and the group as its first.
        QCOMPARE(namesOf(flow, entryLineage(flow, indexIn(flow, "Analog Signal"))),
                 (QStringList{"Signal", "Control Signal", "Analog Signal"}));
        // Index 0 is a group, so its lineage is just itself and not an empty list. Callers can
        // therefore take the first item without a check.
        QCOMPARE(namesOf(flow, entryLineage(flow, 0)), QStringList{"Material"});
    }
};

// The tests compare strings and indexes and need neither widgets nor an event loop, so no
// application object is created. Page paths are compared as text and not opened.
QTEST_APPLESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
