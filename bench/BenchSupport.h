#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Points the program's folders at a throw-away home, before anything asks for them.
inline QTemporaryDir *benchHome()
{
    auto *dir = new QTemporaryDir;
    qputenv("HOME", dir->path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (dir->path() + QStringLiteral("/.config")).toLocal8Bit());
    return dir;
}

// Peak resident memory of the process so far, in KiB.
inline long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return std::atol(line.mid(6).trimmed().constData());
    return -1;
}
