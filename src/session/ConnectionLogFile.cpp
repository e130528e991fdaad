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
    m_created = !info.exists();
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
        if (SafeFile::appendTo(m_file, line.toUtf8(), m_created, &error)) {
            m_created = false;
            return true;
        }
        m_file.close();
    }
    ErrorLog::log(QStringLiteral("[Dlg_Main] POP3_Log (method)"), QStringLiteral("Connection log not written: ") + error);
    return false;
}

void ConnectionLogFile::close()
{
    m_file.close();
}
