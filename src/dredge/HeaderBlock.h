#pragma once

#include <QByteArray>
#include <QByteArrayView>

// One block of header fields, read a line at a time: whether it heads a message (a From: field and at
// least one other field), whether its From: holds an address, and the boundary of a multipart
// Content-Type. A field value is kept only as far as these need, so a block of any length costs one
// look at each line.
class HeaderBlock {
public:
    // Adds a line (without its line end); false when it is neither a field nor the fold of one, which
    // the block cannot hold.
    bool addLine(QByteArrayView line);
    void clear() { *this = HeaderBlock(); }

    int fields() const { return m_fields; }
    // Whatever its From: says: many servers sign their bounces without an address.
    bool headsMessage() const { return m_fromSeen && m_fields >= 2; }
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
    bool m_fromHasAddress = false;
    bool m_contentTypeSeen = false;
    QByteArray m_contentType; // cut to kValueLimit
};
