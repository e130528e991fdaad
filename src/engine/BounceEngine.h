#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include "bouncelist/BounceListModel.h"
#include "engine/ListServerNotifier.h"

class BounceEngineWindow;

// The road of one raw message to list entries, for one document window: split, delivery status
// notification or free-text analysis, classification, address extraction, filters, listing and the
// list-server notification. It keeps nothing from one message to the next and never yields.
class BounceEngine {
public:
    BounceEngine(BounceEngineWindow &window, BounceListModel &list);

    // A bounce's report and the start of the message it returns lie well within this many bytes;
    // beyond them a message holds attachments or filler. Only this much of a message is read, so that
    // a huge one costs the window a fraction of a second and little memory beside its own.
    static constexpr qsizetype kReadLimit = 4 * 1024 * 1024;

    // What one message may cost the window, whatever its shape: at most so many address candidates are
    // read (each "@" of the text, the bounce's own recipients included), addresses handed to the list
    // and log lines written. A bounce names a handful of recipients, a large list-server report a few
    // thousand. Past any of them the rest of the message is passed over, and one log line says so.
    static constexpr qsizetype kMessageCandidates = 5000;
    static constexpr qsizetype kMessageAddresses = 2000;
    static constexpr qsizetype kMessageLogLines = 6000;

    // Entry for one whole message (read up to kReadLimit, with a log line when it is cut); true when it
    // was taken as a bounce (a mailbox session may then delete it on the server): at least one address
    // was listed or dropped by the exclusion list.
    bool POP3_GetMessage(const QByteArray &rawMessage);
    bool Bounce_Process(const QString &header, const QString &body);
    // The value of a header field (name with its colon) and its continuation lines; found only at the
    // start of a line and only when a blank follows the colon.
    static QString Bounce_GetFullHeader(const QString &text, const QString &name, bool trimAndJoin);

    bool Bounce_Process_DSN(const QString &header, const QString &deliveryStatusPart, const QString &token);
    bool Bounce_Process_Default(const QString &header, const QString &body, const QString &token);
    // The first active rule that matches: its source code, TAB, its result text; "" when none matches.
    QString Mail_ApplyRules(const QString &subject, const QString &sender, const QString &body,
                            const QString &recipient);

    static QString Bounce_StatusLookup(const QString &code);
    static QString Bounce_StatusGuess(const QString &text);

    // Finds, validates and logs the addresses of text and hands each new one to Bounce_Add, except the
    // (case-folded) own addresses; true when Bounce_Add took at least one.
    bool Mail_Extract(const QString &text, const QString &status, const QDateTime &date, const QString &token,
                      const QSet<QString> &ownAddresses = {});
    static bool Mail_ValidLine(const QString &line);
    // True when the address is already listed in the window.
    bool Mail_Duplicate(const QString &address) const;

    // Filters one bounced address (empty, excluded, system mailbox) and lists it; notifies the list
    // server when the bounce carried a token. Re-imported daily logs pass DailyLog::Skip. True when the
    // address was listed or dropped by the exclusion list. While a message is read its listings wait
    // and reach the list together when the message is done, as one insertion.
    bool Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log = BounceListModel::DailyLog::Write);

    ListServerNotifier &notifier() { return m_notifier; }

private:
    // Work left to the message being read; it starts whole with each message.
    struct Budget {
        qsizetype candidates = kMessageCandidates;
        qsizetype addresses = kMessageAddresses;
        qsizetype logLines = kMessageLogLines;
        qsizetype read = 0;       // candidates read
        qsizetype passedOver = 0; // candidates and report records left unread
        bool left() const { return candidates > 0 && addresses > 0 && logLines > 0; }
    };

    // Opened by each entry that reads a message or a part of one; when the outermost one closes, the
    // listings that waited go to the list as one batch.
    class ListingBatch;
    void listWaiting();

    void log(const QString &text);
    // Counts one candidate read; false, and nothing counted, when the message's budget is spent.
    bool takeCandidate();
    void logNothingListed(const QString &subject);
    QString headerValue(const QString &header, const QString &name) const;
    QString decode(const QString &value) const;
    QDateTime bounceDate(const QString &dateText) const;
    bool isExcluded(const QString &address) const;

    BounceEngineWindow &m_window;
    BounceListModel &m_list;
    ListServerNotifier m_notifier;
    // The message being read had no blank line: its header and body are the same text.
    bool m_noBlankLine = false;
    Budget m_budget;
    QList<BounceListModel::Listing> m_waiting;
    QSet<QString> m_waitingKeys; // their addresses, case-folded
    int m_batchDepth = 0;
};
