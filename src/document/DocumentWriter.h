#pragma once

#include <QByteArray>

#include "document/DocumentData.h"

// The bytes of a document file: UTF-8 without a byte-order mark, one TAB-separated record per line, every
// line ended by CR LF. The header (18 lines for a maximized window, else 22), one "/emailAddress" line per
// bounce, one "/log" line per line of the connection log, one "/Rule" line per rule.
namespace DocumentWriter {

QByteArray write(const DocumentData &document);

// The log as the file keeps it: one piece per line, every line end (CR LF, LF or CR) a cut.
QStringList logLines(const QString &log);

} // namespace DocumentWriter
