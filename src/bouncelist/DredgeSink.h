#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Where dredged bounces go: the engine entries of the document window that runs the dredge.
// The window forwards each call to its engine; tests record them.
class DredgeSink {
public:
    virtual ~DredgeSink() = default;

    // One whole raw message, exactly as a message downloaded from a mailbox. The result (bounce or not)
    // is of no interest to dredging.
    virtual bool POP3_GetMessage(const QByteArray &rawMessage) = 0;

    // One ready-made bounce of a daily log or a quoted address list. Dredging always passes an empty
    // token, so such a bounce never notifies the list server.
    virtual void Bounce_Add(const QString &address, const QString &status, const QDateTime &date,
                            const QString &token) = 0;

    // The status that the phrase table guesses for a reason text.
    virtual QString Bounce_StatusGuess(const QString &text) = 0;

    // The address found in a text, cleaned of punctuation and lower-cased; empty without "@".
    virtual QString ExtractMailFromText(const QString &text) = 0;

    // True only while a re-imported daily-log line is being listed, so that the listing does not write
    // the same bounce into today's log a second time.
    virtual void setStatus_Recovery(bool on) = 0;
};
