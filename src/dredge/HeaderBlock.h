#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One block of header fields, read a line at a time: whether it heads a message (a From: field, or a
// sender's field in another language, and at least one other field, or any two fields under an envelope line dated as a mailbox writer dates it), whether its From: holds an address, and the boundary of a multipart
// Content-Type. A field value is kept only as far as these need, so a block of any length costs one
// look at each line.
class HeaderBlock {
public:
    // Adds a line (without its line end); false when it is neither a field nor the fold of one, which
    // the block cannot hold.
    bool addLine(QByteArrayView line);
    // An envelope line (see isEnvelopeLine) that stands before the block.
    void addEnvelopeLine(QByteArrayView line);
    // Takes the fields of a block that goes on where this one stops (after a line of blanks that folds).
    void append(const HeaderBlock &next);
    // Whether both blocks hold a field that a header holds once (From:, To:, Subject:, Date:, ...): they
    // are not one header.
    bool sharesOnceField(const HeaderBlock &other) const { return (m_once & other.m_once) != 0; }
    void clear() { *this = HeaderBlock(); }

    int fields() const { return m_fields; }
    // Whatever its From: says: many servers sign their bounces without an address. Under a mailbox's
    // dated envelope line a block heads a message without From: too (a server that wrote none), while
    // prose that begins "From the desk" or "From 10:00 to 11:30" has no such date.
    bool headsMessage() const { return (m_fromSeen || m_dated) && m_fields >= 2; }
    // A dated envelope line (see isDatedEnvelopeLine) stood before the block.
    bool dated() const { return m_dated; }
    // An envelope line of any shape stood before the block.
    bool enveloped() const { return m_enveloped; }
    bool fromHasAddress() const { return m_fromHasAddress; }
    // A field that only a mail system writes stands in the block (Return-Path:, Received:, Message-ID:,
    // MIME-Version:, Content-Type:, Delivered-To:, Auto-Submitted:): the block is a message's header,
    // though it may not head one, and no note of the user's.
    bool mailSystems() const { return m_mailSystems; }
    // The boundary of the first Content-Type when it is multipart; empty when there is none or it is
    // longer than the 70 characters a boundary may have.
    QByteArray boundary() const;

    // Every field so far is one a user writes of a person (Name:, Email:, Phone:, ...), none a message's.
    bool usersOnly() const { return m_fields > 0 && m_usersOnly; }
    // Whether a field is one a user writes of a person rather than one of a message's header.
    static bool isUsersField(QByteArrayView line);

    // Where the colon of the field name a line begins with stands ("Name:", characters other than blanks
    // and colon, letters past ASCII among them, and up to three bytes of blanks before the colon as French
    // mail programs write them: "Från:", "De :"); 0 when the line begins no field.
    static qsizetype fieldNameSize(QByteArrayView line);
    // The name of the field a line begins with, without blanks before its colon.
    static QByteArrayView fieldName(QByteArrayView line);
    // A message's own envelope line as saved ("From "), or as a mailbox writer escaped it (">From ", with
    // as many ">" as it took): it stands before the header block, and is none of it.
    static bool isEnvelopeLine(QByteArrayView line);
    // An envelope line as mailbox writers write it: "From ", the sender, and the date of delivery in the
    // shape ctime gives it (weekday, month, day, time, year: "Fri Mar 13 10:15:31 2026", a zone beside
    // the year or not) or a header's date has (weekday, day, month, year, time). A line that merely
    // begins "From " and holds a time ("From 10:00 to 11:30 in room 2") is not one.
    static bool isDatedEnvelopeLine(QByteArrayView line);

private:
    enum class Field { Other, From, ContentType };
    void addValue(QByteArrayView value);

    int m_fields = 0;
    Field m_current = Field::Other;
    bool m_fromSeen = false;
    bool m_dated = false;
    bool m_enveloped = false;
    bool m_fromHasAddress = false;
    bool m_mailSystems = false;
    bool m_usersOnly = true;
    unsigned m_once = 0; // the fields seen that a header holds once, a bit each
    bool m_contentTypeSeen = false;
    QByteArray m_contentType; // cut to kValueLimit
};
