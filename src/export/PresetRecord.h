#pragma once

#include <optional>

#include <QList>
#include <QString>

// The settings of an export preset as text: lines of a one-letter tag, TAB and the value, each ended by
// CR: "T" (empty), "D" delimiter row, "E" encoding row, "H" header on, one "X" per chosen field (label,
// TAB, code), "R" remove after export. It is kept, passed and stored only in Base64, on one line.
struct PresetRecord {
    struct Field {
        QString label;
        QString code;
        bool operator==(const Field &) const = default;
    };

    int delimiterRow = 0;
    int encodingRow = 0;
    bool headers = true;
    QList<Field> fields;
    bool removeExported = false;

    QString toText() const;
    QString toBase64() const;
};

// What a stored record says. A setting the record does not name stays as the window has it; a line
// that lacks its value ends the reading there (damaged is then set) and the lines before it still
// count. Tags are read ignoring case; unknown tags are skipped.
struct PresetRecordContent {
    std::optional<int> delimiterRow;
    std::optional<int> encodingRow;
    std::optional<bool> headers;
    std::optional<bool> removeExported;
    QList<PresetRecord::Field> fields;
    bool damaged = false;

    static PresetRecordContent fromText(const QString &text);
    static PresetRecordContent fromBase64(const QString &base64);
};
