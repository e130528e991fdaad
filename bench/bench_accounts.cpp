// Reading a preferences file with many named accounts, writing it back, and looking every name up in
// another letter case.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "prefs/PrefsFile.h"
#include "session/AccountRecord.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The second round has ten times the accounts of the first, so a phase of linear cost should
    // take about ten times as long.
    for (const int count : {5000, 50000}) {
        QByteArray file = "FileVersion=\t2\r\n";
        for (int i = 0; i < count; ++i) {
            AccountRecord r;
            r.name = QStringLiteral("Account %1").arg(i);
            r.host = QStringLiteral("mail%1.example.com:995").arg(i);
            r.userId = QStringLiteral("user%1").arg(i);
            r.password = QStringLiteral("secret%1").arg(i);
            file += "/Account\t" + r.toText().toUtf8() + "\r\n";
        }
        // The clock starts once the file's text is complete, which keeps building the records out
        // of the read time.
        QElapsedTimer t;
        t.start();
        StoredSettings s;
        PrefsFile::read(file, s);
        const qint64 readMs = t.elapsed();
        t.restart();
        qsizetype found = 0;
        // A name stored as "Account 7" is asked for as "ACCOUNT 7", so found reaches count only if
        // the lookup ignores letter case.
        for (int i = 0; i < count; ++i)
            found += s.POP_Accounts.contains(QStringLiteral("ACCOUNT %1").arg(i)) ? 1 : 0;
        const qint64 lookupMs = t.elapsed();
        t.restart();
        const QByteArray written = PrefsFile::write(s, {});
        const qint64 writeMs = t.elapsed();
        // The size is in whole KiB, rounded down: 2,047 bytes would print as 1.
        out << count << " accounts: read " << readMs << " ms, " << found << " names looked up in " << lookupMs
            << " ms, written (" << written.size() / 1024 << " KiB) in " << writeMs << " ms\n";
    }
    return 0;
}
