#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "mailtext/TextEncoding.h"

// The fixed choices of an export: its five fields, its four delimiters and its encodings, each known
// by the row the export window shows it in (a preset stores the rows).
namespace ExportChoices {

// Field codes: 1 bounce type, 2 e-mail address, 3 bounce reason, 4 date, 5 count.
enum FieldCode { BounceType = 1, EmailAddress, BounceReason, Date, Count };
constexpr int kFieldCount = 5;
// The label of a field code in the current language; "" for a code that names no field.
QString fieldLabel(int code);

// Delimiter rows 0 Tab, 1 Comma, 2 Colon, 3 Semicolon.
QStringList delimiterCaptions();
// The delimiter of a row; "" for a row that names none.
QString delimiterOf(int row);
int delimiterRow(const QString &delimiter);

// The encoding rows: "None", charset rows ("ISO-8859-1 Europe/America/Africa") and "-" separators.
QStringList encodingRows();
bool isSeparator(const QString &rowText);
// The charset name of a row's text: its first word.
QString charsetOf(const QString &rowText);
// The encoding an export writes for a row's text: the charset's, or the system's default when the row
// names none or no converter knows it.
TextEncoding encodingOf(const QString &rowText);

// The text a drag of fields carries: per field its label, TAB and code; fields joined by CR.
QString dragText(const QList<QPair<QString, QString>> &fields);
// Dropped text read back as (label, code) pairs; a line without TAB has an empty code.
QList<QPair<QString, QString>> fieldsOfDragText(const QString &text);

// Codes joined by TAB ("2\t1\t5") as numbers; parts that are no number are left out.
QList<int> parseOrder(const QString &order);

} // namespace ExportChoices
