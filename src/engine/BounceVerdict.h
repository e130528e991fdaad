#pragma once

#include "rules/RuleLine.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class BounceEngine;
class BounceEngineWindow;
class BounceListModel;

// Whether a message read alone is a bounce, as a window's engine takes it (BounceEngine::POP3_GetMessage
// true), with the rules, exclusions and charset the window had when the settings were taken. It lists
// nothing, writes nothing and notifies nobody. The settings are taken on the window's thread; a verdict
// is asked on one thread, which makes its engine with the first question.
class BounceVerdict {
public:
    struct Settings {
        QList<RuleLine> rules;
        bool skipAllRules = false;
        QStringList exclusion;
        QString charset;
    };
    static Settings settingsOf(const BounceEngineWindow &window);

    explicit BounceVerdict(Settings settings);
    ~BounceVerdict();
    BounceVerdict(const BounceVerdict &) = delete;
    BounceVerdict &operator=(const BounceVerdict &) = delete;

    // start is all of a message of size bytes, or its start (the engine reads no more than its read limit).
    bool isBounce(QByteArrayView start, qint64 size);

private:
    class Window;
    Settings m_settings;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<BounceListModel> m_list;
    std::unique_ptr<BounceEngine> m_engine;
};
