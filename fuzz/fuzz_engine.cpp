// The bounce engine on one raw message, with the built-in rules or with every rule skipped.
#include "FuzzSupport.h"

#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"
#include "rules/BuiltInRules.h"

namespace {

class Window : public BounceEngineWindow {
public:
    bool skip = false;
    QList<RuleLine> rules;
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &text, qint64) override
    {
        // A log line never carries a line end of the mail's own.
        FUZZ_REQUIRE(text.indexOf(QLatin1Char('\n')) == text.size() - 1 && !text.contains(QLatin1Char('\r')));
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
    const bool bounce = engine.POP3_GetMessage(FuzzSupport::bytes(data, size));
    // A bounce always lists something or was excluded; nothing listed, no bounce.
    FUZZ_REQUIRE(bounce || list.rowCount() == 0);
    return 0;
}
