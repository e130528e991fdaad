#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// The day's connection-log file kept open while a session writes to it: a line then costs one write,
// not an open and a close. Every line is written whole or not at all, and a line that cannot be written
// is lost alone. A line of another day or folder goes to its own file.
class ConnectionLogFile {
public:
    // Appends line (UTF-8) to the file of when's day in folder, as ConnectionLog::append does, opening
    // that file only when it is not the one open. After a failure the file is closed, so that the
    // next line opens it again.
    bool append(const QString &folder, const QDateTime &when, const QString &line);
    void close();
    bool isOpen() const { return m_file.isOpen(); }

private:
    bool open(const QString &path, QString *error);

    QFile m_file;
    bool m_created = false; // the open file did not exist before it was opened, and holds no line yet
};
