#pragma once

#include <QByteArray>
#include <QString>

// The one place that writes files. A rewrite goes through QSaveFile, so the old file stays whole until
// the new one is complete; an append adds whole lines to a log.
namespace SafeFile {

// Replaces path with data atomically. permissions, when non-zero, are QFileDevice::Permissions bits.
// Returns false with a reason in error when the file could not be written; the old file is then kept.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr, int permissions = 0);

// Appends data (one or more complete lines) to path, creating the file. Returns false when it failed.
bool append(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace SafeFile
