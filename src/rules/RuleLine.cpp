/*
 * Converts a rule between its TAB-separated line and its struct, and turns its codes into display
 * texts. A full line first loses its "/Rule" word in ruleText, and what is left goes to
 * fromRuleText, so both ways of reading share one parse. Fields are counted from 1.
 */
#include "RuleLine.h"

#include "text/CatalogKeys.h"
#include "text/TextUtil.h"

namespace {
const QString kTab = QStringLiteral("\t");

qint64 codeOf(const QString &field)
{
    // Codes are bounded to the range of a signed 32-bit number, although RuleLine holds them in 64
    // bits.
    return TextUtil::valueInRange(field, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
}
} // namespace

namespace RuleLines {

bool isRuleLine(const QString &line)
{
    return TextUtil::equalsNoCase(TextUtil::field(line, kTab, 1), QStringLiteral("/Rule"));
}

QString ruleText(const QString &line)
{
    QStringList fields;
    fields.reserve(6);
    // Dropping the "/Rule" word shifts the numbering: field 2 of the line is field 1 of the rule
    // text. Six joined fields give five TABs even when some are empty.
    for (int i = 2; i <= 7; ++i)
        fields.append(TextUtil::field(line, kTab, i));
    return fields.join(kTab);
}

RuleLine fromRuleText(const QString &text)
{
    RuleLine rule;
    rule.field = codeOf(TextUtil::field(text, kTab, 1));
    rule.op = codeOf(TextUtil::field(text, kTab, 2));
    rule.value = TextUtil::field(text, kTab, 3);
    rule.active = TextUtil::value(TextUtil::field(text, kTab, 4)) == 1.0;
    rule.source = codeOf(TextUtil::field(text, kTab, 5));
    const QString result = TextUtil::field(text, kTab, 6);
    // Trimming serves the blank test alone; a real result is kept with the blanks around it.
    if (!result.trimmed().isEmpty() && !isNoResultWord(result))
        rule.result = result;
    return rule;
}

RuleLine fromLine(const QString &line)
{
    return fromRuleText(ruleText(line));
}

// The seventh field is written even when the result is empty, so such a line ends in a TAB.
QString toLine(const RuleLine &rule)
{
    // A TAB, CR or LF typed into the value or the result would split the line.
    return QStringList{QStringLiteral("/Rule"), QString::number(rule.field), QString::number(rule.op),
                       TextUtil::oneField(rule.value), rule.active ? QStringLiteral("1") : QStringLiteral("0"),
                       QString::number(rule.source), TextUtil::oneField(rule.result)}
        .join(kTab);
}

QString fieldText(qint64 code)
{
    switch (code) {
    case FieldSubject: return Multilingua::kSubject();
    case FieldSender: return Multilingua::kSender();
    case FieldMessage: return Multilingua::kMessage();
    case FieldRecipient: return Multilingua::kRecipient();
    default: return QString();
    }
}

QString operatorText(qint64 code)
{
    switch (code) {
    case OpContains: return kisnotequalto::kcontains();
    case OpIsEqualTo: return kisnotequalto::kisequalto();
    case OpStartsWith: return kisnotequalto::kstartswith();
    case OpEndsWith: return kisnotequalto::kendswith();
    default: return QString();
    }
}

QString sourceText(qint64 code)
{
    switch (code) {
    case SourceSender: return Multilingua::kSender();
    case SourceRecipient: return Multilingua::kRecipient();
    case SourceHeaders: return Multilingua::kHeaders();
    case SourceBody: return Multilingua::kMessage();
    // SourceAll and SourceBeforeReturnedMessage have no case of their own and end here too.
    default: return GenericStrings::kAll();
    }
}

bool isNoResultWord(const QString &text)
{
    // The same word in a third language is not recognised and would be read as a real result.
    return TextUtil::equalsNoCase(text, Multilingua::kBounceReasonUndefined())
        || TextUtil::equalsNoCase(text, Multilingua::kBounceReasonUndefined(QStringLiteral("US")));
}

} // namespace RuleLines
