#pragma once

#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Where dredged bounces go: the engine entries of the document window that runs the dredge.
class DredgeSink {
public:
    virtual ~DredgeSink() = default;

    // One whole raw message, exactly as a message downloaded from a mailbox. The result (bounce or not)
    // is of no interest to dredging.
    virtual bool POP3_GetMessage(const QByteArray &rawMessage) = 0;

    // One ready-made bounce of a daily log or a quoted address list. Dredging always passes an empty
    // token, so such a bounce never notifies the list server; a re-imported daily-log line passes
    // DailyLog::Skip, so the same bounce is not written into today's log a second time.
    virtual void Bounce_Add(const QString &address, const QString &status, const QDateTime &date,
                            const QString &token, BounceListModel::DailyLog log) = 0;
};

// The sink of a window: its engine.
class EngineDredgeSink final : public DredgeSink {
public:
    explicit EngineDredgeSink(BounceEngine &engine) : m_engine(engine) {}

    bool POP3_GetMessage(const QByteArray &rawMessage) override { return m_engine.POP3_GetMessage(rawMessage); }
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log) override
    {
        m_engine.Bounce_Add(address, status, date, token, log);
    }

private:
    BounceEngine &m_engine;
};
