// The named-account collection: file order kept, names looked up and removed at their first entry,
// ignoring case, also after removals have moved the entries.
#include <QtTest>

#include "prefs/KeyedTexts.h"

namespace {

// Each record is built from its key's exact spelling, so a value found later shows which of two
// entries alike in all but case it came from.
KeyedTexts make(const QStringList &keys)
{
    KeyedTexts t;
    for (const QString &k : keys)
        t.add(k, k + QStringLiteral("-record"));
    return t;
}

} // namespace

// Runs KeyedTexts through a table of lookups, with or without one removal first, and through the
// add-then-remove sequence of a rename. Every case builds its own collection.
class TestKeyedTexts : public QObject {
    Q_OBJECT

private slots:
    void lookup_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("other case finds it") << QStringList{"Work", "Home"} << "" << "wORK" << "Work-record"
                                             << QStringList{"Work", "Home"};
        QTest::newRow("first of two alike wins") << QStringList{"Work", "WORK"} << "" << "work" << "Work-record"
                                                 << QStringList{"Work", "WORK"};
        QTest::newRow("removing takes the first, the second is found next")
            << QStringList{"Work", "Home", "WORK"} << "work" << "Work" << "WORK-record" << QStringList{"Home", "WORK"};
        // Removing B moves C and D down one place, so a position remembered for D from before the
        // removal would now be past the end.
        QTest::newRow("positions after a removal are right")
            << QStringList{"A", "B", "C", "D"} << "b" << "d" << "D-record" << QStringList{"A", "C", "D"};
        QTest::newRow("absent name reads empty, removes nothing")
            << QStringList{"A"} << "Z" << "Z" << "" << QStringList{"A"};
        QTest::newRow("non-ASCII case") << QStringList{QString::fromUtf8("Büro")} << "" << QString::fromUtf8("BÜRO")
                                        << QString::fromUtf8("Büro-record") << QStringList{QString::fromUtf8("Büro")};
    }

    void lookup()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, removed);
        QFETCH(QString, asked);
        QFETCH(QString, value);
        QFETCH(QStringList, order);
        KeyedTexts t = make(keys);
        // An empty name in this column means that the row removes nothing. Otherwise remove must
        // report whether an entry matched, so the absent Z has to give false.
        if (!removed.isEmpty())
            QCOMPARE(t.remove(removed), keys.contains(removed, Qt::CaseInsensitive));
        QCOMPARE(t.value(asked), value);
        // No record made here is empty, so an empty value can stand for an absent name.
        QCOMPARE(t.contains(asked), !value.isEmpty());
        QCOMPARE(t.keys(), order);
        // Reading by position must follow the same order as keys() after a removal, or names and
        // records would drift apart.
        for (qsizetype i = 0; i < t.count(); ++i)
            QCOMPARE(t.valueAt(i), order.at(i) + QStringLiteral("-record"));
    }

    void renameInCaseOnlyLeavesOneEntryAtTheEnd()
    {
        // The rename command adds the new name, then removes the old one: the old entry comes first.
        KeyedTexts t = make({"Work", "Home"});
        // The add must append although Work matches it in all but case, giving Work, Home, WORK.
        // If it replaced the first entry, the removal that follows would delete the account.
        t.add(QStringLiteral("WORK"), QStringLiteral("WORK-record"));
        QVERIFY(t.remove(QStringLiteral("Work")));
        QCOMPARE(t.keys(), (QStringList{"Home", "WORK"}));
        QCOMPARE(t.value(QStringLiteral("work")), QStringLiteral("WORK-record"));
    }
};

QTEST_APPLESS_MAIN(TestKeyedTexts)
#include "tst_keyedtexts.moc"
