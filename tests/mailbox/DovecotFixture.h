#pragma once
// Where the dovecot server of the tests listens, and how a test seeds a user's maildir.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTcpSocket>

#include <algorithm>

class DovecotFixture
{
public:
    // Reads fixture.env written by dovecot_fixture.sh in dir, and checks that the server answering on
    // its plain ports is still the one the script started: its greeting carries the script's token.
    // On failure error says why.
    bool load(const QString &dir)
    {
        QFile f(QDir(dir).filePath(QStringLiteral("fixture.env")));
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("the dovecot fixture did not start: no %1").arg(f.fileName());
            return false;
        }
        for (const QByteArray &line : f.readAll().split('\n')) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        for (const char *key : {"pop3", "pop3s", "imap", "imaps", "ca", "greeting"}) {
            if (!values.contains(QString::fromLatin1(key))) {
                error = QStringLiteral("the dovecot fixture wrote no %1").arg(QString::fromLatin1(key));
                return false;
            }
        }
        return greets("pop3") && greets("imap");
    }
    quint16 port(const char *name) const { return quint16(values.value(QString::fromLatin1(name)).toUInt()); }
    QString caFile() const { return values.value(QStringLiteral("ca")); }

    // Trusts the test CA for every TLS connection made after this call; verification stays on.
    void trustCa() const
    {
        QSslConfiguration c = QSslConfiguration::defaultConfiguration();
        c.addCaCertificates(QSslCertificate::fromPath(caFile()));
        QSslConfiguration::setDefaultConfiguration(c);
    }

    QString maildir(const QString &user) const
    {
        return QDir(values.value(QStringLiteral("mail"))).filePath(user + QStringLiteral("/Maildir"));
    }

    // Empties the user's maildir and puts the messages in, in this order. The folders are open to
    // the server's mail user, which is not the test's when the tests run as root.
    void seed(const QString &user, const QList<QByteArray> &messages) const
    {
        QDir(QDir(values.value(QStringLiteral("mail"))).filePath(user)).removeRecursively();
        add(user, messages);
    }

    void add(const QString &user, const QList<QByteArray> &messages) const
    {
        const QString home = QDir(values.value(QStringLiteral("mail"))).filePath(user);
        const QString md = maildir(user);
        for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur"), QStringLiteral("tmp")})
            QDir().mkpath(QDir(md).filePath(sub));
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        for (const QString &d : {home, md, md + QStringLiteral("/new"), md + QStringLiteral("/cur"), md + QStringLiteral("/tmp")})
            QFile::setPermissions(d, all);
        for (const QByteArray &m : messages) {
            // Names sort in the order of seeding, which is the order the server numbers them.
            const QString name = QStringLiteral("%1.M%2P1.test").arg(1700000000 + counter).arg(counter);
            ++counter;
            QFile f(QDir(md).filePath(QStringLiteral("new/") + name));
            if (f.open(QIODevice::WriteOnly)) {
                f.write(m);
                f.close();
                f.setPermissions(all & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
            }
        }
    }

    // The files of the messages left in the user's maildir, in name order.
    QStringList storedFiles(const QString &user) const
    {
        QStringList files;
        for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur")}) {
            QDir d(QDir(maildir(user)).filePath(sub));
            for (const QString &n : d.entryList(QDir::Files))
                files << d.filePath(n);
        }
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
            return QFileInfo(a).fileName() < QFileInfo(b).fileName();
        });
        return files;
    }

    // The messages left in the user's maildir, as stored, in name order.
    QList<QByteArray> stored(const QString &user) const
    {
        QList<QByteArray> out;
        const QStringList files = storedFiles(user);
        for (const QString &p : files) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                out << f.readAll();
        }
        return out;
    }

    // The server's index of the user's maildir is rebuilt: UIDs, and names made of them, are given anew
    // from 1, in the order the files are named, under a new UIDVALIDITY (the list's index, which keeps
    // the old one, goes too).
    void rebuildIndex(const QString &user) const
    {
        QDir md(maildir(user));
        const QStringList indexes{QStringLiteral("dovecot-uidlist"), QStringLiteral("dovecot.index*"), QStringLiteral("dovecot.list.index*")};
        for (const QString &f : md.entryList(indexes, QDir::Files))
            md.remove(f);
    }

    // Another mail program removes the user's first message.
    void removeFirst(const QString &user) const
    {
        const QStringList files = storedFiles(user);
        if (!files.isEmpty())
            QFile::remove(files.first());
    }

    QHash<QString, QString> values;
    QString error;
    mutable int counter = 0;

private:
    bool greets(const char *name)
    {
        // No server of the test's own runs yet, so blocking waits hold nothing up; their bounds only
        // guard against a hang.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port(name));
        QByteArray line;
        if (socket.waitForConnected(30000)) {
            while (!socket.canReadLine() && socket.bytesAvailable() < 4096 && socket.waitForReadyRead(30000)) {
            }
            line = socket.readLine(4096).trimmed();
        }
        if (line.contains(values.value(QStringLiteral("greeting")).toLatin1()))
            return true;
        error = QStringLiteral("the server on the %1 port %2 is not the one the fixture started (%3)")
                    .arg(QString::fromLatin1(name))
                    .arg(port(name))
                    .arg(line.isEmpty() ? socket.errorString() : QString::fromLatin1(line));
        return false;
    }
};
