#pragma once

#include <QList>
#include <QString>

// The enhanced mail status codes (class.subject.detail) that the program knows, each with its kind.
namespace EnhancedStatusTable {

enum class Kind { Hard, Soft };

struct Row {
    const char *code;
    Kind kind;
};

// Every row, class 4 first, then by subject and detail.
QList<Row> rows();
// The catalogue key of a code's reason ("kErrors_ESMTP_Short.kError_ESMTP_Short_511").
QString reasonKey(const char *code);

// The status of a code given exactly as in the table (no trimming): kind word, TAB, reason, both in
// the current language. Any other text gives Soft with the reason "Other / Undefined".
QString Bounce_StatusLookup(const QString &code);

} // namespace EnhancedStatusTable
