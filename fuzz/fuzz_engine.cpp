// The bounce engine on one raw message, with the built-in rules or with every rule skipped; then on
// the same text as a list of the user's own, listed in stretches, which lists the same rows unless the
// message's budget cut it.
#include "FuzzSupport.h"

#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"
#include "rules/BuiltInRules.h"

namespace {

class Window : public BounceEngineWindow {
public:
    bool skip = false;
    bool budgetSpent = false;
    QList<RuleLine> rules;
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &text, qint64) override
    {
        // A log line never carries a line end of the mail's own.
        FUZZ_REQUIRE(text.indexOf(QLatin1Char('\n')) == text.size() - 1 && !text.contains(QLatin1Char('\r')));
        budgetSpent = budgetSpent || text.contains(QLatin1String("Budget of one message"));
    }
    QList<RuleLine> rulesSnapshot() const override { return rules; }
    bool skipAllRules() const override { return skip; }
    void Document_HasChanged(bool) override {}
    QStringList emailExclusion() const override { return {QStringLiteral("@excluded.example")}; }
    QString remoteListManagerAddress() const override { return QString(); }
};

const QList<RuleLine> &builtInRules()
{
    static const QList<RuleLine> rules = [] {
        QList<RuleLine> out;
        for (const QString &line : BuiltInRules::lines())
            out << RuleLines::fromLine(line);
        return out;
    }();
    return rules;
}

} // namespace

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Window window;
    window.rules = builtInRules();
    window.skip = size > 0 && (data[0] & 1);
    BounceListModel list;
    BounceEngine engine(window, list);
    const QByteArray input = FuzzSupport::bytes(data, size);
    const bool bounce = engine.POP3_GetMessage(input);
    // A bounce always lists something or was excluded; nothing listed, no bounce.
    FUZZ_REQUIRE(bounce || list.rowCount() == 0);

    const bool cut = window.budgetSpent;
    BounceListModel own;
    BounceEngine ownEngine(window, own);
    std::unique_ptr<BounceEngine::TextListing> listing = ownEngine.POP3_GetText(input);
    qsizetype stretches = 0;
    while (listing && listing->listSome())
        FUZZ_REQUIRE(++stretches <= input.size() + 1);
    if (cut || input.size() > BounceEngine::kReadLimit)
        return 0;
    FUZZ_REQUIRE(own.rowCount() == list.rowCount());
    for (int r = 0; r < list.rowCount(); ++r)
        FUZZ_REQUIRE(own.row(r).address == list.row(r).address && own.row(r).count == list.row(r).count
                     && own.row(r).kind == list.row(r).kind && own.row(r).reason == list.row(r).reason);
    return 0;
}
