#include <QtTest>

#include "support/CountingClipboard.h"
#include "ui/OfferedData.h"

// Every text field's menu, paste, middle click and drop, as the program does them: what another program
// holds is asked for only when the user pastes or drops, once, and a silence is said.
class TestFieldEditing : public QObject {
    Q_OBJECT

private slots:
    // One format is asked for: Qt's text() asks up to three in turn, and data("text/plain") asks for the
    // links too when the text does not come; each is a wait on a program that stopped.
    void oneFormatIsAsked_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("text");
        const QStringList all{"text/plain;charset=utf-8", "text/plain", "text/uri-list"};
        const QString link = QStringLiteral("file:///tmp/one.eml");
        QTest::newRow("UTF-8 text first") << all << false << false << QStringList{"text/plain;charset=utf-8"} << "gil";
        QTest::newRow("text") << QStringList{"text/plain", "text/uri-list"} << false << false << QStringList{"text/plain"} << "gil";
        QTest::newRow("links only") << QStringList{"text/uri-list"} << false << false << QStringList{"text/uri-list"} << link;
        QTest::newRow("files first") << all << true << false << QStringList{"text/uri-list"} << link;
        QTest::newRow("a picture") << QStringList{"image/png"} << false << false << QStringList{} << "";
        QTest::newRow("a stalled text") << all << false << true << QStringList{"text/plain;charset=utf-8"} << "";
        QTest::newRow("stalled files") << all << true << true << QStringList{"text/uri-list"} << "";
    }
    void oneFormatIsAsked()
    {
        QFETCH(QStringList, offered);
        QFETCH(bool, files);
        QFETCH(bool, stalled);
        QFETCH(QStringList, asked);
        QFETCH(QString, text);
        CountingClipboard data;
        data.offered = offered;
        data.text = QStringLiteral("gil");
        data.links = {QUrl(QStringLiteral("file:///tmp/one.eml"))};
        data.stalled = stalled;
        const OfferedData::Read read
            = OfferedData::read(data, offered, files ? OfferedData::Prefer::Files : OfferedData::Prefer::Text);
        QCOMPARE(data.readFormats, asked);
        QCOMPARE(read.text, text);
        // What offered text and gave none did not answer.
        QCOMPARE(read.answered, !stalled);
    }
};

QTEST_MAIN(TestFieldEditing)
#include "tst_fieldediting.moc"
