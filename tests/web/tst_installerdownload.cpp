#include <QtTest>

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <optional>

#include "support/FileSizeLimit.h"
#include "support/HttpsTestServer.h"
#include "web/InstallerDownload.h"
#include "web/WebClient.h"

namespace {

// Bytes that differ from place to place, so a piece written twice, out of order or left out shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

constexpr qint64 kMB = 1024 * 1024;

} // namespace

// The installer goes to its file as it arrives: memory stays small at any size, and the file appears
// only when the whole installer has been written.
class TstInstallerDownload : public QObject {
    Q_OBJECT

    HttpsTestServer m_server;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_server.start());
        m_server.trustServer();
    }

    void streamsToItsFile_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<qint64>("diskLimit"); // 0: none
        QTest::addColumn<InstallerDownload::Outcome>("outcome");
        using O = InstallerDownload::Outcome;
        QTest::newRow("installer of many reads") << 6 * kMB << true << false << qint64(0) << O::Completed;
        QTest::newRow("no length announced") << 6 * kMB << false << false << qint64(0) << O::Completed;
        QTest::newRow("body without end stops at the cap") << 64 * 1024LL << false << true << qint64(0) << O::TooLarge;
        QTest::newRow("disk full part way") << 6 * kMB << true << false << 2 * kMB << O::WriteFailed;
    }
    void streamsToItsFile()
    {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, endless);
        QFETCH(qint64, diskLimit);
        QFETCH(InstallerDownload::Outcome, outcome);
        const QByteArray installer = pattern(size);
        m_server.setHandler([&](const HttpTestRequest &) {
            HttpTestReply r{200, installer};
            r.announceLength = announced;
            r.endless = endless;
            return r;
        });
        const QString path = m_dir.filePath(QStringLiteral("Setup.exe"));
        const QByteArray old("the installer of last time");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(old), old.size());
        }

        // Far below the real cap, so that a test need not send a gigabyte.
        const qint64 cap = 8 * kMB;
        InstallerDownload download(path);
        download.setMaxBytes(cap);
        QSignalSpy finished(&download, &InstallerDownload::finished);
        // What the connection may hold for the window to read, each time it has something.
        QList<qint64> readBuffers;
        {
            std::optional<FileSizeLimit> fullDisk;
            if (diskLimit)
                fullDisk.emplace(diskLimit);
            download.start(QUrl(QString::fromLatin1(m_server.base() + "/files/Setup.exe")));
            for (QNetworkReply *reply : WebClient::manager()->findChildren<QNetworkReply *>()) {
                if (reply->isRunning())
                    connect(reply, &QNetworkReply::readyRead, &download,
                            [&readBuffers, reply] { readBuffers << reply->readBufferSize(); });
            }
            QVERIFY(finished.wait(60000));
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<InstallerDownload::Outcome>(), outcome);

        // Small whatever the size: the connection stops reading until the window has taken what it holds.
        QVERIFY(!readBuffers.isEmpty());
        for (const qint64 held : std::as_const(readBuffers))
            QVERIFY2(held > 0 && held <= kMB, qPrintable(QString::number(held)));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), outcome == InstallerDownload::Outcome::Completed ? installer : old);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Setup.exe")});
        if (outcome == InstallerDownload::Outcome::WriteFailed)
            QCOMPARE(download.errorText(), QStringLiteral("File too large"));
    }
};

QTEST_GUILESS_MAIN(TstInstallerDownload)
#include "tst_installerdownload.moc"
