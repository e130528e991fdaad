#include "session/ConnectionLogFile.h"

#include <QDir>
#include <QFileInfo>

#include "base/ErrorLog.h"
#include "base/SafeFile.h"
#include "session/ConnectionLog.h"

bool ConnectionLogFile::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    const QFileInfo info(path);
    // By its bits, not by access(): root may write to the file, yet it stays read-only for its owner.
    if (info.exists() && !(info.permissions() & QFile::WriteOwner))
        QFile::setPermissions(path, info.permissions() | QFile::WriteOwner | QFile::WriteUser);
    // Unbuffered: nothing of a failed line may stay behind to be written later.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return true;
    *error = m_file.errorString();
    return false;
}

bool ConnectionLogFile::append(const QString &folder, const QDateTime &when, const QString &line)
{
    const QString path = QDir(folder).filePath(ConnectionLog::fileName(when.date()));
    if (m_file.isOpen() && m_file.fileName() != path)
        m_file.close();
    QString error;
    if (m_file.isOpen() || open(path, &error)) {
        const qint64 before = m_file.size();
        if (SafeFile::writeAll(m_file, line.toUtf8()))
            return true;
        error = m_file.errorString();
        // Half a line would glue the next line to it.
        if (before > 0)
            m_file.resize(before);
        else
            m_file.remove();
        m_file.close();
    }
    ErrorLog::log(QStringLiteral("[Dlg_Main] POP3_Log (method)"), QStringLiteral("Connection log not written: ") + error);
    return false;
}

void ConnectionLogFile::close()
{
    m_file.close();
}
