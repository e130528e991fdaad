/*
 * Turns a whole document into the bytes of its file, in memory and in one pass. write() goes
 * through the sections in order and puts each field out through a Bytes buffer, whose room
 * roomFor() estimates before the first write. Bytes counts what is written in m_used; take() cuts
 * off the room left over and hands the array on. A low estimate costs only time, as the buffer
 * grows when needed.
 */
#include "document/DocumentWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "mailtext/PasswordRotation.h"
#include "text/TextUtil.h"

namespace DocumentWriter {

namespace {

// The bytes of the file, written in place into room made ahead: a million rows make no text of their own
// on the way.
class Bytes {
public:
    explicit Bytes(qsizetype room) { m_out.resize(room); }

    void ascii(QByteArrayView text)
    {
        std::memcpy(room(text.size()), text.data(), size_t(text.size()));
        m_used += text.size();
    }

    // ASCII goes out in one pass, and m_used moves on only at its end. At the first other
    // character the whole text starts again from the same place as UTF-8: for "abé" the a and b
    // already written are overwritten by its four bytes.
    void text(QStringView text)
    {
        char *out = room(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                // Rare enough to take the general way.
                ascii(TextUtil::oneField(text.toString()).toUtf8());
                return;
            }
            out[i] = c == u'\t' || c == u'\r' || c == u'\n' ? ' ' : char(c);
        }
        m_used += text.size();
    }

    void number(qint64 n)
    {
        // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars cannot run
        // out of room.
        char *out = room(24);
        m_used += std::to_chars(out, out + 24, n).ptr - out;
    }

    void flag(bool on) { ascii(on ? "1" : "0"); }

    // yyyy-MM-dd hh:mm:ss; nothing for an invalid date.
    void date(const QDateTime &when)
    {
        if (!when.isValid())
            return;
        int year = 0, month = 0, day = 0;
        when.date().getDate(&year, &month, &day);
        // put() below has no sign and keeps only the last four digits of a year.
        if (year < 0 || year > 9999) {
            ascii(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8());
            return;
        }
        const QTime time = when.time();
        char s[19] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0', ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
        // Fills a field from its last digit back, so leading zeros come by themselves: put(5, 2,
        // 7) gives 07.
        const auto put = [&s](int at, int width, int value) {
            for (int i = at + width - 1; i >= at; --i, value /= 10)
                s[i] = char('0' + value % 10);
        };
        put(0, 4, year);
        put(5, 2, month);
        put(8, 2, day);
        put(11, 2, time.hour());
        put(14, 2, time.minute());
        put(17, 2, time.second());
        ascii(QByteArrayView(s, sizeof s));
    }

    void tab() { ascii("\t"); }
    void end() { ascii("\r\n"); }

    void line(QByteArrayView key, QStringView value)
    {
        ascii(key);
        tab();
        text(value);
        end();
    }
    void line(QByteArrayView key, qint64 value)
    {
        ascii(key);
        tab();
        number(value);
        end();
    }
    void flagLine(QByteArrayView key, bool on)
    {
        ascii(key);
        tab();
        flag(on);
        end();
    }

    QByteArray take()
    {
        m_out.truncate(m_used);
        return std::move(m_out);
    }

private:
    // Where the next n bytes go; the room at least doubles when it runs out.
    char *room(qsizetype n)
    {
        // Doubling alone may not do for a large piece: with 990 of 1000 bytes used, 2000 more need
        // 2990. Resizing may move the array, so a returned pointer holds only until the next call.
        if (m_used + n > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_used + n));
        return m_out.data() + m_used;
    }

    QByteArray m_out;
    qsizetype m_used = 0;
};

qsizetype roomFor(const DocumentData &d)
{
    // "/log" and its TAB add five bytes a line; the eighth covers them when lines average 40
    // characters or more, CR LF included.
    qsizetype room = 1024 + d.log.size() + d.log.size() / 8;
    // A row with a date takes 42 bytes beside its address, reason and count, which leaves six for
    // the count's digits.
    for (const DocumentBounce &b : d.bounces)
        room += 48 + b.address.size() + b.reason.size();
    for (const QString &rule : d.rules)
        room += rule.size() + 2;
    return room;
}

} // namespace

QByteArray write(const DocumentData &d, const std::function<void(Section)> &entering, const Progress &progress)
{
    const auto enter = [&entering](Section s) {
        if (entering)
            entering(s);
    };
    constexpr qsizetype kProgressStep = 100;
    Bytes out(roomFor(d));
    enter(Section::Header);
    const bool maximized = d.windowMaximized.value_or(false);
    out.line("FileVersion", 2);
    // A value that is not set still gets its line, with 0 or an empty field.
    out.line("HostAddress", d.hostAddress.value_or(QString()));
    out.line("HostType", d.hostType.value_or(0));
    out.line("HostSecurity", d.hostSecurity.value_or(0));
    out.line("UserID", d.userId.value_or(QString()));
    out.line("Password", StoredPassword::toDocumentField(d.password.value_or(QString())));
    out.line("Mailbox", d.mailbox.value_or(QString()));
    out.flagLine("Schedule", d.schedule.value_or(false));
    out.line("SchedulePeriod", d.schedulePeriod.value_or(0));
    out.flagLine("BounceLimit", d.bounceLimit.value_or(false));
    out.line("BounceLimitValue", d.bounceLimitValue.value_or(0));
    out.flagLine("BounceSkipBySize", d.skipBySize.value_or(false));
    out.line("BounceSkipBySizeValue", d.skipBySizeValue.value_or(QString()));
    out.flagLine("DeleteBounces", d.deleteBounces.value_or(false));
    out.flagLine("WindowMaximized", maximized);
    if (!maximized) {
        out.line("WindowWidth", d.windowWidth.value_or(0));
        out.line("WindowHeight", d.windowHeight.value_or(0));
        out.line("WindowLeft", d.windowLeft);
        out.line("WindowTop", d.windowTop);
    }
    out.line("EmailCount", d.bounces.size());
    out.flagLine("LogToFile", d.logToFile.value_or(false));
    out.flagLine("SkipAllRules", d.skipAllRules.value_or(false));

    enter(Section::Bounces);
    qsizetype row = 0;
    for (const DocumentBounce &b : d.bounces) {
        // Called before the row is written, so the first report is 0 done and the last falls short
        // of the total.
        if (progress && row % kProgressStep == 0)
            progress(row, d.bounces.size());
        ++row;
        out.ascii("/emailAddress\t");
        out.text(b.address);
        out.tab();
        out.text(b.reason);
        out.tab();
        out.number(b.count);
        out.tab();
        out.flag(b.marked);
        out.tab();
        out.date(b.date);
        out.tab();
        out.flag(b.hard);
        out.end();
    }

    // One line per piece of the log between line ends (CR LF, LF or CR), empty pieces included.
    enter(Section::Log);
    const QStringView log(d.log);
    qsizetype start = 0;
    qsizetype lines = 0;
    // The turn at i == size writes the piece after the last line end, so an empty log still gives
    // one "/log" line. For "a\r\nb" the CR ends the first piece, the LF is skipped and b is
    // written on that last turn.
    for (qsizetype i = 0; i <= log.size(); ++i) {
        if (i < log.size() && log[i] != u'\r' && log[i] != u'\n')
            continue;
        out.line("/log", log.sliced(start, i - start));
        if (progress && ++lines % kProgressStep == 0)
            progress(i, log.size());
        if (i + 1 < log.size() && log[i] == u'\r' && log[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }

    enter(Section::Rules);
    for (const QString &rule : d.rules) {
        // Written as it stands, any TAB in it included, where text() would put a blank.
        out.ascii(rule.toUtf8());
        out.end();
    }
    return out.take();
}

} // namespace DocumentWriter
