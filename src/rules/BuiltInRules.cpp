/*
 * Turns a fixed table of subject phrases into rule lines of tab-separated text. The lines come out
 * in table order, so moving an entry changes which rule is reached first.
 */
#include "BuiltInRules.h"

namespace {
// The value goes into its line unescaped, so it must contain no tab, which would add a field.
struct BuiltIn {
    int op; // 0 contains, 2 starts with
    const char *value;
};

// Order matters: the first matching rule wins.
constexpr BuiltIn kRules[] = {
    {0, "Mail delivery failed"},
    {2, "Delivery Notification"},
    {2, "Non delivery report"},
    {0, "Returned mail"},
    {2, "Mail System Error - Returned Mail"},
    {2, "Undeliverable message"},
    {2, "Delivery Status Notification"},
    {2, "Nondeliverable mail"},
    {2, "Warning: could not send message"},
    {2, "Undeliverable Mail"},
    {2, "Undeliverable:"},
    {0, "Undelivered Mail"},
    {0, "Failure Notice"},
    {2, "Delivery Failure"},
    {2, "Message status - undeliverable"},
    {2, "Mail could not be delivered"},
    {2, "Delivery unsuccessful"},
    {2, "Mail Delivery Problem"},
    {2, "Message delivery has failed"},
    {2, "Message Delivery Failure"},
    {2, "Permanent Delivery Failure"},
    {0, "Mail delivery failure"},
    {2, "Mail System Error - Undeliverable Mail"},
    {0, "Message Delivery failed"},
    {2, "Automatically rejected mail"},
    {2, "Your Message Could Not Be Delivered"},
    {2, "Unable to deliver your message"},
    {2, "Delivery problems"},
    {2, "Delivery report"},
    {2, "Rejected:"},
    {2, "Returned email:"},
    {2, "failed delivery"},
    {2, "Expired Delivery Retry Notification"},
};
} // namespace

namespace BuiltInRules {

QStringList lines()
{
    QStringList out;
    out.reserve(int(std::size(kRules)));
    // Only the operator and the phrase vary; the other fields are the same for each rule. The
    // first entry gives /Rule, 0, 0, Mail delivery failed, 1, 0, with tabs between them.
    for (const BuiltIn &r : kRules)
        out.append(QStringLiteral("/Rule\t0\t%1\t%2\t1\t0").arg(r.op).arg(QLatin1String(r.value)));
    return out;
}

} // namespace BuiltInRules
