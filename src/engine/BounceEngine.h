#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>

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
    // A report's records are read one after another, each counted against the same budget: a report
    // names a record a recipient, and a large one fewer than it may list.
    static constexpr qsizetype kMessageRecords = 5000;

    // A header field or a report field is a line or a few: only its first this many characters as
    // written (after its name, colon and blank) are decoded, split or walked, so that a stranger's field
    // of megabytes costs no more than one of this size. A subject's are what the rules match; the log,
    // the status line and a row's reason show the first 1,000 characters of what is decoded.
    static constexpr qsizetype kFieldChars = 64 * 1024;
    static constexpr qsizetype kSubjectChars = kFieldChars;

    // Entry for one whole message (read up to kReadLimit, with a log line when it is cut); true when it
    // was taken as a bounce (a mailbox session may then delete it on the server): at least one address
    // was listed or dropped by the exclusion list.
    bool POP3_GetMessage(const QByteArray &rawMessage) { return POP3_GetMessage(rawMessage, rawMessage.size()); }
    // The same for a message of size bytes of which only the start is at hand: all of it, or at least
    // its first kReadLimit bytes when it is longer.
    bool POP3_GetMessage(QByteArrayView start, qint64 size);

    // A text of the user's own that is no mail (a list pasted, dropped or kept in a text file) is judged
    // as a message (header, rules, kind, reason) on the part a message is read in, but the addresses of
    // its free text are listed from the whole text by the listing returned, a stretch at each call,
    // none of a message's budget applying: a list of any length is listed whole while the window goes
    // on answering. Null when nothing is left to list (the text was a delivery report, read as a
    // message, or no rule matched).
    class TextListing;
    std::unique_ptr<TextListing> POP3_GetText(const QByteArray &text);

    // A message's header and body are read where they stand; when the body follows the header and its
    // blank line in the same text, the whole message is that text, walked in place.
    bool Bounce_Process(QStringView header, QStringView body);
    // The value of a header field (name with its colon) and its continuation lines, of them at most
    // the first kFieldChars characters as written; found only at the start of a line and only when a
    // blank follows the colon.
    static QString Bounce_GetFullHeader(QStringView text, const QString &name, bool trimAndJoin);

    bool Bounce_Process_DSN(QStringView header, QStringView deliveryStatusPart, const QString &token);
    bool Bounce_Process_Default(QStringView header, QStringView body, const QString &token);
    // The first active rule that matches: its source code, TAB, its result text; "" when none matches.
    QString Mail_ApplyRules(const QString &subject, const QString &sender, QStringView body, const QString &recipient);

    static QString Bounce_StatusLookup(const QString &code);
    static QString Bounce_StatusGuess(QStringView text);

    // Finds, validates and logs the addresses of text and hands each new one to Bounce_Add, except the
    // (case-folded) own addresses; true when Bounce_Add took at least one.
    bool Mail_Extract(QStringView text, const QString &status, const QDateTime &date, const QString &token,
                      const QSet<QString> &ownAddresses = {});
    static bool Mail_ValidLine(const QString &line);
    // True when the address is already listed in the window.
    bool Mail_Duplicate(const QString &address) const;

    // Filters one bounced address (empty, longer than an address can be, excluded, system mailbox) and lists it; notifies the list
    // server when the bounce carried a token. Re-imported daily logs pass DailyLog::Skip. True when the
    // address was listed or dropped by the exclusion list. While a message is read its listings wait
    // and reach the list together when the message is done, as one insertion.
    bool Bounce_Add(const QString &address, const QString &status, const QDateTime &date, const QString &token,
                    BounceListModel::DailyLog log = BounceListModel::DailyLog::Write);

    ListServerNotifier &notifier() { return m_notifier; }
    // An engine that only tells whether a message is a bounce: what it would list goes to no list, daily
    // log or list server (see BounceVerdict).
    void setVerdictOnly(bool only) { m_verdictOnly = only; }
    // What reading the last message took, for tests and benchmarks: the characters of header and
    // report field values taken (each at most kFieldChars), the report records read, and the address
    // candidates read from its text and, apart, from its own "To:" field.
    struct Work {
        qsizetype fieldChars = 0;
        qsizetype records = 0;
        qsizetype candidates = 0;
        qsizetype ownCandidates = 0;
    };
    Work work() const
    {
        return {m_budget.fieldChars, kMessageRecords - m_budget.records, m_budget.read, m_budget.ownRead};
    }
    // Messages read so far whose budget was spent (each said in the log), so that the window can say a
    // dredge's cut in its status line too.
    qint64 budgetCuts() const { return m_budgetCuts; }

private:
    class CandidateWalk;

    // What the extraction of one text has handed on so far.
    struct Extraction {
        QString status;
        QDateTime date;
        QString token;
        QSet<QString> own;      // case-folded addresses never listed
        QSet<QString> handedOn; // case-folded addresses handed on
        bool taken = false;     // Bounce_Add took at least one
    };

    // Work left to the message being read; it starts whole with each message.
    struct Budget {
        qsizetype candidates = kMessageCandidates;
        qsizetype addresses = kMessageAddresses;
        qsizetype logLines = kMessageLogLines;
        qsizetype records = kMessageRecords;
        qsizetype read = 0;       // candidates read
        qsizetype ownRead = 0;    // candidates of the own "To:" field read, on an allowance of their own
        qsizetype fieldChars = 0; // characters of field values taken
        qsizetype passedOver = 0; // candidates and report records left unread
        bool left() const { return candidates > 0 && addresses > 0 && logLines > 0 && records > 0; }
    };

    // The part of a message of size bytes that is read, of its start raw: its first kReadLimit bytes, cut
    // after a line end.
    static QByteArrayView readPart(QByteArrayView raw, qint64 size);
    // Reads raw as a message; a text's rest follows it in memory, up to textSize bytes in all.
    bool readMessage(QByteArrayView raw, qsizetype textSize);

    // Opened by each entry that reads a message or a part of one; when the outermost one closes, the
    // listings that waited go to the list as one batch.
    class ListingBatch;
    void listWaiting();

    void log(const QString &text);
    // Shows and logs the start of an extraction.
    Extraction startExtraction(const QString &status, const QDateTime &date, const QString &token,
                               const QSet<QString> &ownAddresses);
    // A report record names one recipient: the first address of its recipient field's value is handed
    // on, and those after it are passed over, said in one log line naming the field.
    bool extractRecipient(QStringView value, QStringView fieldName, const QString &status, const QDateTime &date,
                          const QString &token);
    // Logs one candidate and hands it on when it is a new valid address.
    void handOn(Extraction &extraction, const QString &address, const QString &deliveryTarget);
    // Counts one candidate read; false, and nothing counted, when the message's budget is spent.
    bool takeCandidate();
    void logNothingListed(const QString &subject);
    // The value of a header field's first line (name with its colon and blank), at most its first
    // kFieldChars characters; null when the field is absent.
    QString headerValue(QStringView header, const QString &name);
    // The same of the first occurrence of name anywhere in text (a report record's field).
    QString valueAfter(QStringView text, QStringView name);
    // A field's value from start to its line end, at most kFieldChars characters, counted as work.
    QString takeValue(QStringView text, qsizetype start);
    // Bounce_GetFullHeader, counted as work.
    QString fullHeader(QStringView text, const QString &name);
    // The addresses of the bounce's own "To:" field, case-folded.
    QSet<QString> ownAddresses(QStringView header);
    QString decode(const QString &value) const;
    QDateTime bounceDate(const QString &dateText) const;
    bool isExcluded(const QString &address) const;

    BounceEngineWindow &m_window;
    BounceListModel &m_list;
    ListServerNotifier m_notifier;
    // The message being read had no blank line: its header and body are the same text.
    bool m_noBlankLine = false;
    Budget m_budget;
    qint64 m_budgetCuts = 0;
    // The message being read, decoded once, and its header where its fields had to be cut apart from
    // it (rarely) or a TAB made a blank in a text that is header and body alike.
    QString m_text;
    QString m_header;
    // Set while a text of the user's own is read: its free text, with the rest of the text past the
    // part read, is left to a listing, made here.
    bool m_wholeText = false;
    QByteArrayView m_rest;
    // The whole text of the user's own while it is read, so that a listing can keep its rest without a copy.
    QByteArray m_wholeTextBytes;
    std::unique_ptr<TextListing> m_listing;
    // Listings of the message in hand, waiting for its end to go into the list as one insertion.
    QList<BounceListModel::Listing> m_waiting;
    QSet<QString> m_waitingKeys; // their addresses, case-folded
    int m_batchDepth = 0;
    bool m_verdictOnly = false;
};

class BounceEngine::TextListing {
public:
    ~TextListing();
    // Lists the addresses of the next stretch of the text, their rows in one insertion; false once
    // the text is done and its end logged. The rest of a text past the part read is first made text,
    // a piece at each call.
    bool listSome();
    // Characters of the text walked so far, of its size.
    qsizetype done() const;
    qsizetype size() const { return m_storage.size() - m_from + m_rest.size() - m_restAt; }

    // A call lists at most this many candidates, and checks at most about this many characters of its
    // lines for skipped-line markers.
    static constexpr qsizetype kCandidatesAtOnce = 200;
    static constexpr qsizetype kCharsAtOnce = 64 * 1024;
    // A call makes at most this many characters of the rest text.
    static constexpr qsizetype kMadeAtOnce = 1024 * 1024;

private:
    friend class BounceEngine;
    // Lists text, which lies in storage from from on, followed by rest from restAt on, as bytes.
    TextListing(BounceEngine &engine, QString storage, qsizetype from, const QByteArray &rest, qsizetype restAt,
                Extraction extraction, const QString &where, const QString &subject);

    BounceEngine &m_engine;
    QString m_storage;
    qsizetype m_from = 0;
    QByteArray m_rest;
    qsizetype m_restAt = 0;
    qsizetype m_signs = 0; // the "@" signs of the text: an address can stand at each
    Extraction m_extraction;
    QString m_where;
    QString m_subject;
    std::unique_ptr<CandidateWalk> m_walk; // once the text is whole
    bool m_ended = false;
};
