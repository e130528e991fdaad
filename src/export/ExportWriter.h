#pragma once

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>

#include "bouncelist/BounceListModel.h"
#include "mailtext/TextEncoding.h"

// What an export writes: the field codes in column order, the delimiter, the file's encoding, whether
// a header line comes first and whether the exported rows leave the list afterwards.
struct ExportSettings {
    QList<int> order;
    QString delimiter = QStringLiteral("\t");
    TextEncoding encoding = TextEncoding::systemDefault();
    bool headers = true;
    bool removeExported = false;
};

// Builds the lines of an export file. Fields are separated by exactly one delimiter, an empty field
// included, so every line has the header's columns. With the comma every field is quoted; with the
// other delimiters only a field that holds the delimiter or a double quote is. A quote inside a quoted
// field is doubled, as spreadsheets read it; line ends inside a value become blanks everywhere, so a
// value never breaks its line. Each line ends with CR LF and is written in the chosen encoding; a
// UTF-16 file starts with its byte-order mark.
class ExportWriter {
public:
    explicit ExportWriter(ExportSettings settings, const QLocale &locale = QLocale::system());

    const ExportSettings &settings() const { return m_settings; }

    // The header line and a row's line, each with its CR LF.
    void appendHeader(QString &out) const;
    void appendRow(QString &out, const BounceListModel::Row &row) const;
    // Lines in the file's encoding, with no byte-order mark.
    QByteArray encode(const QString &lines) const;
    // What the file starts with: the byte-order mark, in the byte order encode() writes, for UTF-16;
    // nothing for other encodings.
    QByteArray byteOrderMark() const;

    // The name the save dialog proposes: stem plus ".csv" for the comma, ".txt" for the others.
    static QString proposedName(const QString &stem, const QString &delimiter);
    // The value of one field of a row: the date in the locale's short form, without the time.
    QString value(int code, const BounceListModel::Row &row) const;

private:
    void appendField(QString &out, bool first, const QString &value) const;

    ExportSettings m_settings;
    QLocale m_locale;
    bool m_quoted = false;
    QList<int> m_codes; // the order without codes that name no field
    mutable QDate m_lastDay;
    mutable QString m_lastDayText;
};
