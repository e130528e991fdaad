#include "session/ConnectionLogFile.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

#include "base/ErrorLog.h"
#include "base/RegularFile.h"
#include "base/SafeFile.h"
#include "session/ConnectionLog.h"

ConnectionLogFile::~ConnectionLogFile()
{
    write();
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

bool ConnectionLogFile::write()
{
    bool written = true;
    const QList<Batch> batches = std::exchange(m_waiting, {});
    for (const Batch &batch : batches)
        written = writeBatch(batch) && written;
    return written;
}

bool ConnectionLogFile::append(const QString &folder, const QDateTime &when, const QString &line)
{
    add(folder, when, line);
    return write();
}

void ConnectionLogFile::close()
{
    write();
    m_file.close();
    m_path.clear();
}

// Whether the open file is still the one its name gives: the user may have removed or renamed it.
bool ConnectionLogFile::stillNamed() const
{
    struct stat named {};
    struct stat held {};
    return ::stat(QFile::encodeName(m_path).constData(), &named) == 0 && ::fstat(m_file.handle(), &held) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool ConnectionLogFile::open(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // By its bits, not by access(): root may write to the file, yet it stays read-only for its owner.
    if (info.isFile() && !(info.permissions() & QFile::WriteOwner))
        QFile::setPermissions(path, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
    // Unbuffered: nothing of a failed batch may stay behind to be written later.
    if (!RegularFile::open(m_file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, error,
                           &m_created))
        return false;
    m_path = path;
    return true;
}

bool ConnectionLogFile::writeBatch(const Batch &batch)
{
    if (m_file.isOpen() && (m_path != batch.path || !stillNamed()))
        m_file.close();
    QString error;
    if (m_file.isOpen() || open(batch.path, &error)) {
        if (SafeFile::appendTo(m_file, m_path, batch.text, m_created, &error)) {
            m_created = false;
            m_failing = false;
            return true;
        }
        m_file.close();
    }
    m_failure = error;
    if (!std::exchange(m_failing, true))
        ErrorLog::log(QStringLiteral("[Dlg_Main] POP3_Log (method)"),
                      QStringLiteral("Connection log not written: ") + error
                          + QStringLiteral(" (%1 lines lost; the lines after them are lost unsaid until a write succeeds)")
                                .arg(batch.lines));
    return false;
}
