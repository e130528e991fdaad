#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One block of header fields, read a line at a time: whether it heads a message (a From: field and at
// least one other field, or any two fields under an envelope line that carries its time as a mailbox
// writer puts it there), whether its From: holds an address, and the boundary of a multipart
// Content-Type. A field value is kept only as far as these need, so a block of any length costs one
// look at each line.
class HeaderBlock {
public:
    // Adds a line (without its line end); false when it is neither a field nor the fold of one, which
    // the block cannot hold.
    bool addLine(QByteArrayView line);
    // An envelope line (see isEnvelopeLine) that stands before the block.
    void addEnvelopeLine(QByteArrayView line);
    void clear() { *this = HeaderBlock(); }

    int fields() const { return m_fields; }
    // Whatever its From: says: many servers sign their bounces without an address. Under a mailbox's
    // envelope line a block heads a message without From: too (a server that wrote none), while prose
    // that begins "From the desk" has no time in it.
    bool headsMessage() const { return (m_fromSeen || m_dated) && m_fields >= 2; }
    // An envelope line with a time stood before the block.
    bool dated() const { return m_dated; }
    bool fromHasAddress() const { return m_fromHasAddress; }
    // The boundary of the first Content-Type when it is multipart; empty when there is none or it is
    // longer than the 70 characters a boundary may have.
    QByteArray boundary() const;

    // The size of the field name a line begins with ("Name:", printable characters other than space and
    // colon); 0 when the line begins no field.
    static qsizetype fieldNameSize(QByteArrayView line);
    // A message's own envelope line as saved ("From "), or as a mailbox writer escaped it (">From ", with
    // as many ">" as it took): it stands before the header block, and is none of it.
    static bool isEnvelopeLine(QByteArrayView line);

private:
    enum class Field { Other, From, ContentType };
    void addValue(QByteArrayView value);

    int m_fields = 0;
    Field m_current = Field::Other;
    bool m_fromSeen = false;
    bool m_dated = false;
    bool m_fromHasAddress = false;
    bool m_contentTypeSeen = false;
    QByteArray m_contentType; // cut to kValueLimit
};
