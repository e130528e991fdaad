#include "session/ConnectionLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <sys/stat.h>

#include <mutex>
#include <utility>

#include "base/ErrorLog.h"
#include "base/LogWriter.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"
#include "session/ConnectionLog.h"

// The file and its path are the writer's alone; what it found is read by the window under lock.
struct ConnectionLogFile::State {
    QFile file;
    QString path; // of the open file
    bool created = false; // the open file did not exist before it was opened, and holds no line yet

    mutable std::mutex lock;
    bool open = false;
    bool failing = false;
    QString failure;
    quint64 lost = 0; // batches lost since the start
    // A child of the receiver told of a new loss, in its thread; null once it or this file goes.
    QObject *post = nullptr;
    std::function<void(const QString &)> told;

    // Whether the open file is still the one its name gives: the user may have removed or renamed it.
    bool stillNamed() const
    {
        struct stat named {};
        struct stat held {};
        return ::stat(QFile::encodeName(path).constData(), &named) == 0 && ::fstat(file.handle(), &held) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    }

    bool openFile(const QString &at, QString *error)
    {
        const QFileInfo info(at);
        // By its bits, not by access(): root may write to the file, yet it stays read-only for its owner.
        if (info.isFile() && !(info.permissions() & QFile::WriteOwner))
            QFile::setPermissions(at, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
        // Unbuffered: nothing of a failed batch may stay behind to be written later.
        if (!RegularFile::open(file, at, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error,
                               &created))
            return false;
        path = at;
        return true;
    }

    void settled(bool written, const QString &error, int lines)
    {
        bool newLoss = false;
        {
            const std::lock_guard<std::mutex> held(lock);
            open = file.isOpen();
            if (written) {
                failing = false;
                return;
            }
            failure = error;
            ++lost;
            newLoss = !std::exchange(failing, true);
            if (newLoss && post && told) {
                QObject *to = post;
                QMetaObject::invokeMethod(
                    to, [told = told, error] { told(error); }, Qt::QueuedConnection);
            }
        }
        if (newLoss)
            ErrorLog::log(QStringLiteral("[Dlg_Main] POP3_Log (method)"),
                          QStringLiteral("Connection log not written: ") + error
                              + QStringLiteral(" (%1 lines lost; the lines after them are lost unsaid until a write succeeds)")
                                    .arg(lines));
    }

    // On the writer's thread.
    void writeBatch(const QString &at, const QByteArray &text, int lines)
    {
        if (file.isOpen() && (path != at || !stillNamed()))
            file.close();
        QString error;
        if (file.isOpen() || openFile(at, &error)) {
            if (SafeFile::appendTo(file, path, text, created, &error)) {
                created = false;
                settled(true, {}, lines);
                return;
            }
            file.close();
        }
        settled(false, error, lines);
    }

    void closeFile()
    {
        file.close();
        path.clear();
        const std::lock_guard<std::mutex> held(lock);
        open = false;
    }
};

ConnectionLogFile::ConnectionLogFile() : m_state(std::make_shared<State>()) {}

ConnectionLogFile::~ConnectionLogFile()
{
    close();
    const std::lock_guard<std::mutex> held(m_state->lock);
    if (m_state->post)
        m_state->post->deleteLater();
    m_state->post = nullptr;
}

void ConnectionLogFile::add(const QString &folder, const QDateTime &when, const QString &line)
{
    const QDate day = when.date();
    if (day != m_lastDay || folder != m_lastFolder) {
        m_lastDay = day;
        m_lastFolder = folder;
        m_lastPath = QDir(folder).filePath(ConnectionLog::fileName(day));
    }
    if (m_waiting.isEmpty() || m_waiting.last().path != m_lastPath)
        m_waiting.append({m_lastPath, {}, 0});
    Batch &batch = m_waiting.last();
    batch.text += line.toUtf8();
    ++batch.lines;
}

void ConnectionLogFile::write()
{
    const QList<Batch> batches = std::exchange(m_waiting, {});
    for (const Batch &batch : batches)
        LogWriter::append(batch.path, [state = m_state, batch] { state->writeBatch(batch.path, batch.text, batch.lines); },
                          batch.text, true);
}

bool ConnectionLogFile::flush()
{
    quint64 before = 0;
    {
        const std::lock_guard<std::mutex> held(m_state->lock);
        before = m_state->lost;
    }
    write();
    LogWriter::waitWritten();
    const std::lock_guard<std::mutex> held(m_state->lock);
    return m_state->lost == before;
}

bool ConnectionLogFile::append(const QString &folder, const QDateTime &when, const QString &line)
{
    add(folder, when, line);
    return flush();
}

void ConnectionLogFile::close()
{
    write();
    LogWriter::append(m_lastPath, [state = m_state] { state->closeFile(); });
}

bool ConnectionLogFile::isOpen() const
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    return m_state->open;
}

bool ConnectionLogFile::failing() const
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    return m_state->failing;
}

QString ConnectionLogFile::failure() const
{
    const std::lock_guard<std::mutex> held(m_state->lock);
    return m_state->failure;
}

void ConnectionLogFile::setTold(QObject *receiver, std::function<void(const QString &failure)> told)
{
    auto *post = new QObject(receiver);
    QObject::connect(post, &QObject::destroyed, [state = std::weak_ptr<State>(m_state)] {
        if (const auto s = state.lock()) {
            const std::lock_guard<std::mutex> held(s->lock);
            s->post = nullptr;
        }
    });
    const std::lock_guard<std::mutex> held(m_state->lock);
    if (m_state->post)
        m_state->post->deleteLater();
    m_state->post = post;
    m_state->told = std::move(told);
}
