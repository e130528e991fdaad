#pragma once
// Whether every thread of a process sent SIGSTOP has stopped: kill() returns before they do, and on a busy
// machine a thread of it may still be writing a file in a folder the test goes on to remove.
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>

namespace StoppedProcess {

inline bool allStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return false;
    for (const QString &id : ids) {
        QFile stat(tasks + QLatin1Char('/') + id + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // The state follows the command's name, which may hold ") ".
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || close + 2 >= line.size() || (line.at(close + 2) != 'T' && line.at(close + 2) != 't'))
            return false;
    }
    return true;
}

} // namespace StoppedProcess
