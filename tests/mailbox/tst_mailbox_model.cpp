// Where a session starts, held to the model of the mailbox for a fixed set of seeds: each plays a
// sequence of sessions (cut, refused, partial listings) and another client's doings, and the model's
// invariants hold after it. The fuzz target fuzz_mailboxmodel plays its inputs through the same model.
#include "MailboxModel.h"

#include <QTest>

#include <cstdio>

class TestMailboxModel : public QObject
{
    Q_OBJECT

private slots:
    void invariantsHold_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 200; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void invariantsHold()
    {
        QFETCH(quint32, seed);
        const MailboxModel::Outcome outcome = MailboxModel::play(MailboxModel::stepsForSeed(seed));
        if (!outcome.ok()) // the test log cuts long messages: the whole trace goes to stderr
            fprintf(stderr, "%s\n", qPrintable(outcome.report()));
        QVERIFY2(outcome.ok(), qPrintable(outcome.faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestMailboxModel)
#include "tst_mailbox_model.moc"
