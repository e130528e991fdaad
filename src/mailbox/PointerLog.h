#pragma once

#include <QString>

// The day's pointer log ("Pointer Log yyyy-mm-dd.log" in the connection-log folder): one dated line
// for every move of a session's resume pointer. The writer of the logs makes the folder where it is
// missing, and a line that cannot be written costs that line only (the first loss is said in the error log, the next
// ones only once a line was written again).
class PointerLog
{
public:
    explicit PointerLog(QString folder) : m_folder(std::move(folder)) {}

    // Hands text (which ends with its own line end), after the month/day and time of the clock, to the
    // writer of the logs.
    void write(const QString &text) const;

private:
    QString m_folder; // looked up once per session
};
