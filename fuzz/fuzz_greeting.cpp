// The server greeting of a POP3, APOP or IMAP session, with the APOP time stamp. Whatever it holds,
// the session ends, no command carries a control character, and an APOP digest is the MD5 of the
// greeting's time stamp and the password.
#include "MailboxConversation.h"

#include <QCryptographicHash>

QUORVANE_FUZZ_INIT

namespace {

// The time stamp of a greeting line that has a well-formed one: "<" up to the next ">", no "<" within.
QByteArray wellFormedStamp(const QByteArray &line)
{
    const qsizetype open = line.indexOf('<');
    const qsizetype close = open < 0 ? -1 : line.indexOf('>', open);
    if (close < 0 || line.mid(open + 1, close - open - 1).contains('<'))
        return QByteArray();
    return line.mid(open, close - open + 1);
}

bool isLowerHex(const QByteArray &text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

// Input: a byte choosing POP3 (APOP by the session's settings byte) or IMAP, the session's settings
// byte, the greeting up to the byte 0xFF, then the replies as the other mailbox targets take them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool imap = data[0] & 1;
    const QByteArray rest = FuzzSupport::bytes(data + 2, size - 2);
    const qsizetype end = rest.indexOf('\xff');
    const QByteArray greeting = end < 0 ? rest : rest.left(end);
    const QByteArray session = QByteArray(1, char(data[1])) + (end < 0 ? QByteArray() : rest.mid(end + 1));

    QList<QByteArray> commands;
    MailboxFuzz::converse(imap ? QStringLiteral("IMAP") : QStringLiteral("POP3"), greeting,
                          reinterpret_cast<const uint8_t *>(session.constData()), size_t(session.size()), &commands);
    for (const QByteArray &command : commands)
        for (char c : command)
            FUZZ_REQUIRE(uchar(c) >= 0x20);

    if (commands.isEmpty() || !commands.first().startsWith("APOP "))
        return 0;
    const QList<QByteArray> words = commands.first().split(' ');
    FUZZ_REQUIRE(words.size() == 3 && words.at(1) == "bob" && words.at(2).size() == 32 && isLowerHex(words.at(2)));
    const QByteArray stamp = wellFormedStamp(greeting.left(greeting.indexOf("\r\n")));
    if (!stamp.isEmpty())
        FUZZ_REQUIRE(words.at(2) == QCryptographicHash::hash(stamp + "secret", QCryptographicHash::Md5).toHex());
    return 0;
}
