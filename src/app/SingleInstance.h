#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

// One running program per user session, so that only one process ever writes the preferences file.
// The first launch listens on a local socket that only its user can reach; a later launch hands its
// documents to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // How long a launch waits for the running program's answer.
    static constexpr int kAnswerTimeout = 750;

    // socketPath empty: this program runs alone, without listening.
    explicit SingleInstance(const QString &socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's socket, in the user's private runtime folder and named with the user id; empty when
    // there is no such folder.
    static QString userSocketPath();

    enum class Role { HandedOver, First };
    // Hands files (absolute paths; none asks for a new window) to the running program. When there is
    // none, or a crash left its socket behind, this launch listens as the first; when the running
    // program does not answer in time, this launch runs on without listening.
    Role start(const QStringList &files, int answerTimeout = kAnswerTimeout);

    bool isListening() const { return m_server != nullptr; }

signals:
    // A later launch's documents; empty when it gave none.
    void documentsReceived(const QStringList &files);

private:
    enum class Attempt { Taken, NoServer, NoAnswer, Foreign };
    Attempt handOver(const QStringList &files, int timeout);
    void listen();
    void serveNextConnections();

    QString m_path;
    QLocalServer *m_server = nullptr;
};
