#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One bounce rule. Codes are kept as read, also outside the known sets, so that writers store them back
// unchanged.
struct RuleLine {
    qint64 field = 0;  // RuleFieldCode: 0 Subject, 1 Sender, 2 Message, 3 Recipient
    qint64 op = 0;     // RuleOperatorCode: 0 contains, 1 is equal to, 2 starts with, 3 ends with
    QString value;     // compared ignoring case; may be empty
    bool active = false;
    qint64 source = 0; // RuleSourceCode: 0 All, 2 Sender, 3 Recipient, 5 Headers, 6 Message body
    QString result;    // the reason the rule gives; empty means none

    bool operator==(const RuleLine &) const = default;
};

// The text form of a rule: "/Rule" TAB field TAB operator TAB value TAB active TAB source [TAB result].
namespace RuleLines {

enum FieldCode : qint64 { FieldSubject = 0, FieldSender = 1, FieldMessage = 2, FieldRecipient = 3 };
enum OperatorCode : qint64 { OpContains = 0, OpIsEqualTo = 1, OpStartsWith = 2, OpEndsWith = 3 };
enum SourceCode : qint64 {
    SourceAll = 0,
    SourceSender = 2,
    SourceRecipient = 3,
    SourceHeaders = 5,
    SourceBody = 6,
    // The engine's own: the text before the separator that introduces the returned message. Never stored.
    SourceBeforeReturnedMessage = 100,
};

// True when the first TAB field is "/Rule" (ignoring case).
bool isRuleLine(const QString &line);

// Fields 2 to 7 of a line joined by TABs: always exactly five TABs, fields behind the seventh dropped.
QString ruleText(const QString &line);

// Reads a rule text (fields 2 to 7): codes are the numbers their fields begin with (0 when none),
// active exactly when its number is 1, a blank result or the display word for "no result" means none.
RuleLine fromRuleText(const QString &ruleText);
RuleLine fromLine(const QString &line);

// The seven-field line of a rule; a TAB, CR or LF in the value or the result becomes a blank.
QString toLine(const RuleLine &rule);

// Display texts of the codes in the current language: empty for a field or operator outside its set,
// "All" for a source outside its set.
QString fieldText(qint64 code);
QString operatorText(qint64 code);
QString sourceText(qint64 code);

// True when text is the display word of a rule without result ("Undefined") in the current language or
// in English.
bool isNoResultWord(const QString &text);

} // namespace RuleLines
