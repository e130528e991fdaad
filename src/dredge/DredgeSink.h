#pragma once

#include "bouncelist/BounceListModel.h"
#include "engine/BounceEngine.h"
#include "engine/BounceEngineWindow.h"
#include "engine/BounceVerdict.h"
#include "text/TextUtil.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

// Where dredged bounces go: the engine entries of the document window that runs the dredge.
class DredgeSink {
public:
    virtual ~DredgeSink() = default;

    // One raw message of size bytes, read as a message downloaded from a mailbox: start is all of it, or,
    // when it is longer than the engine reads (BounceEngine::kReadLimit), as much of its start. The
    // result (bounce or not) is of no interest to dredging.
    virtual bool POP3_GetMessage(const QByteArray &start, qint64 size) = 0;

    // A text of the user's own that is no mail, read as one message but whole; the listing returned
    // lists its addresses a stretch at a time (null when there is nothing to list).
    virtual std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) = 0;

    // One ready-made bounce of a daily log or a quoted address list. Dredging always passes an empty
    // token, so such a bounce never notifies the list server; a re-imported daily-log line passes
    // DailyLog::Skip, so the same bounce is not written into today's log a second time.
    virtual void Bounce_Add(const QString &address, const QString &status, const QDateTime &date,
                            const QString &token, BounceListModel::DailyLog log) = 0;

    // One line for the window's connection log, without its line end.
    virtual void log(const QString &line) = 0;

    // Asked on the window's thread when a read is queued: what tells, while it is read, whether a
    // message read alone is a bounce as the engine takes it (see MessageRunReader); null: nothing does.
    virtual std::shared_ptr<const BounceVerdict::Settings> verdictSettings() const { return nullptr; }
};

// The sink of a window: its engine and its connection log.
class EngineDredgeSink final : public DredgeSink {
public:
    EngineDredgeSink(BounceEngine &engine, BounceEngineWindow &window) : m_engine(engine), m_window(window) {}

    bool POP3_GetMessage(const QByteArray &start, qint64 size) override { return m_engine.POP3_GetMessage(start, size); }
    std::unique_ptr<BounceEngine::TextListing> POP3_GetText(const QByteArray &text) override
    {
        return m_engine.POP3_GetText(text);
    }
    void Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log) override
    {
        m_engine.Bounce_Add(address, status, date, token, log);
    }
    // A file name may hold control characters; none of them may split the log's lines.
    void log(const QString &line) override { m_window.POP3_Log(TextUtil::blankControls(line) + QLatin1Char('\n'), -1); }
    std::shared_ptr<const BounceVerdict::Settings> verdictSettings() const override
    {
        return std::make_shared<const BounceVerdict::Settings>(BounceVerdict::settingsOf(m_window));
    }

private:
    BounceEngine &m_engine;
    BounceEngineWindow &m_window;
};
