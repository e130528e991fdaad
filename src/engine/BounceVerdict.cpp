/*
 * Answers whether a message is a bounce by running the ordinary engine in verdict-only mode
 * against a window that merely hands back saved settings. settingsOf reads those settings from a
 * real window, and the first isBounce builds window, list and engine from them. Later questions
 * reuse the same engine.
 */
#include "BounceVerdict.h"

#include "BounceEngine.h"
#include "BounceEngineWindow.h"
#include "bouncelist/BounceListModel.h"

class BounceVerdict::Window final : public BounceEngineWindow {
public:
    explicit Window(const Settings &settings) : m_settings(settings) {}
    void Interface_UpdateStatus(const QString &, qint64, bool) override {}
    void POP3_Log(const QString &, qint64) override {}
    QList<RuleLine> rulesSnapshot() const override { return m_settings.rules; }
    bool skipAllRules() const override { return m_settings.skipAllRules; }
    void Document_HasChanged(bool) override {}
    QStringList emailExclusion() const override { return m_settings.exclusion; }
    // No list server: a verdict notifies nobody.
    QString remoteListManagerAddress() const override { return {}; }
    QString defaultCharset() const override { return m_settings.charset; }

private:
    // Refers to the owner's m_settings, which is declared before m_window and so outlives it.
    const Settings &m_settings;
};

BounceVerdict::Settings BounceVerdict::settingsOf(const BounceEngineWindow &window)
{
    return {window.rulesSnapshot(), window.skipAllRules(), window.emailExclusion(), window.defaultCharset()};
}

BounceVerdict::BounceVerdict(Settings settings) : m_settings(std::move(settings)) {}

// Defined here, where the types held by the unique_ptr members are complete.
BounceVerdict::~BounceVerdict() = default;

bool BounceVerdict::isBounce(QByteArrayView start, qint64 size)
{
    if (!m_engine) {
        m_window = std::make_unique<Window>(m_settings);
        m_list = std::make_unique<BounceListModel>();
        m_engine = std::make_unique<BounceEngine>(*m_window, *m_list);
        m_engine->setVerdictOnly(true);
    }
    return m_engine->POP3_GetMessage(start, size);
}
