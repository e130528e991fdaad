#pragma once

#include <functional>

#include <QByteArray>

#include "document/DocumentData.h"

// The bytes of a document file: UTF-8 without a byte-order mark, one TAB-separated record per line, every
// line ended by CR LF. The header (18 lines for a maximized window, else 22), one "/emailAddress" line per
// bounce, one "/log" line per line of the connection log, one "/Rule" line per rule. A TAB, CR or LF in a
// value of free text would end its field or line: it is written as a blank.
namespace DocumentWriter {

// The four parts of a document, in written order.
enum class Section { Header, Bounces, Log, Rules };

// How far a section is: done of total (bounce rows, or characters of the log).
using Progress = std::function<void(qsizetype done, qsizetype total)>;

// entering, when given, is called as each section begins, and progress after every 100th bounce row and
// every 100th log line, so that a window can show how far it is.
QByteArray write(const DocumentData &document, const std::function<void(Section)> &entering = {},
                 const Progress &progress = {});

} // namespace DocumentWriter
