#include "DredgeFile.h"

#include "DredgeSink.h"
#include "DredgeText.h"
#include "WideTextDevice.h"
#include "base/Clock.h"
#include "base/RegularFile.h"
#include "engine/BounceEngine.h"
#include "mailtext/MailParsingLib_v2.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QByteArray kCrLf("\r\n");
} // namespace

DredgeFile::~DredgeFile() = default;

DredgeFile::DredgeFile(const QString &path, DredgeSink &sink)
    : m_path(path), m_sink(sink), m_device(&m_file)
{
}

DredgeFile::DredgeFile(const QByteArray &text, const QString &status, DredgeSink &sink)
    : m_status(status), m_sink(sink), m_text(text), m_buffer(&m_text), m_device(&m_buffer)
{
}

QString DredgeFile::fileName() const
{
    return QFileInfo(m_path).fileName();
}

QString DredgeFile::statusText() const
{
    if (m_device == &m_buffer)
        return m_status;
    const QString templ = DredgeText::isDailyLogName(fileName()) ? kStatus::kStatusLoadingBouncesFromFile()
                                                                 : kStatus::kStatusExtractingBouncesFromFile();
    return TextCatalog::fill(templ, fileName());
}

qint64 DredgeFile::size() const
{
    if (m_listing)
        return m_listing->size();
    // Of UTF-16 or UTF-32 text, the share of the file read.
    if (m_wide)
        return m_wide->isOpen() ? m_file.size() : 0;
    return m_device->isOpen() ? m_device->size() : 0;
}

qint64 DredgeFile::done() const
{
    if (m_listing)
        return m_listing->done();
    if (m_wide)
        return m_wide->isOpen() ? m_file.pos() : 0;
    if (m_runs)
        return m_runs->consumed();
    return m_lines ? m_lines->consumed() : 0;
}

MessageRunReader::Judge DredgeFile::judge()
{
    if (!m_verdictSettings)
        return {};
    return [this](QByteArrayView start, qint64 size) {
        if (!m_verdict)
            m_verdict = std::make_unique<BounceVerdict>(*m_verdictSettings);
        return m_verdict->isBounce(start, size);
    };
}

bool DredgeFile::open()
{
    m_moment = Clock::now();
    m_look.emplace(m_messageCeiling);
    m_look->setJudge(judge());
    m_lookForLog = DredgeText::isDailyLogName(fileName());
    if (m_device == &m_buffer) {
        m_buffer.open(QIODevice::ReadOnly);
        m_lines = std::make_unique<DredgeLineReader>(&m_buffer);
        return true;
    }
    // Opening a pipe or a device would wait for a writer or read for ever; only regular files are read.
    QString error;
    if (!RegularFile::open(m_file, m_path, QIODevice::ReadOnly, &error)) {
        m_failed = true;
        m_finished = true;
        m_errorNumber = int(QFileDevice::OpenError);
        m_errorString = m_path + QStringLiteral(": ") + error;
        return false;
    }
    if (const auto wide = WideTextDevice::encodingOf(m_file.peek(WideTextDevice::kLongestMark))) {
        m_wide = std::make_unique<WideTextDevice>(m_file, *wide);
        m_wide->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        m_device = m_wide.get();
        if (!m_device->seek(0))
            return fail();
    } else if (!isText()) {
        m_sink.log(QStringLiteral(" ~ Skipped, not a text file: '") + fileName() + QLatin1Char('\''));
        m_skipped = true;
        m_finished = true;
        m_file.close();
        return true;
    }
    m_single = DredgeText::isSingleMessageName(fileName());
    if (m_single && m_device->size() > m_messageCeiling) {
        // Its one message is over the ceiling already: it is passed over unread.
        m_finished = true;
        m_file.close();
        logTooLong();
        return true;
    }
    // A single message's lines and start are kept as a message of mail is read; a form is told by
    // shorter lines.
    if (m_single)
        m_oneMessage.emplace(m_messageCeiling, MessageRunReader::kKept);
    m_lines = std::make_unique<DredgeLineReader>(m_device);
    return true;
}

// A picture, an archive or a disk image shows NUL bytes early and often (compressed data one in 256
// bytes, UTF-16 text without its mark every other byte, UTF-32 three in four); mail and the UTF-8 text
// that dredging reads hold at most a stray one, as some saved bounces do.
bool DredgeFile::isText()
{
    const QByteArray head = m_file.peek(DredgeLineReader::kDefaultChunkSize);
    return head.count('\0') <= 1 + head.size() / 4096;
}

bool DredgeFile::fail()
{
    m_failed = true;
    m_finished = true;
    m_errorNumber = int(m_file.error());
    m_errorString = m_path + QStringLiteral(": ") + m_device->errorString();
    m_device->close();
    return false;
}

bool DredgeFile::step()
{
    if (m_listing)
        return listingStep();
    if (m_finished || !m_device->isOpen())
        return false;
    switch (m_form) {
    case Form::Unknown:
        return detectStep();
    case Form::DailyLog:
        return logLineStep();
    case Form::QuotedList:
        return quotedLineStep();
    case Form::OneMessage:
    case Form::Text:
        return oneMessageStep();
    case Form::Mail: {
        const DredgeRead got = m_runs->next(m_message, &m_messageSize);
        return messageStep(got, m_runs->failed());
    }
    }
    return false;
}

bool DredgeFile::detectStep()
{
    QByteArray line;
    bool ended = false;
    for (;;) {
        const DredgeRead got = m_lines->readLine(line, &ended);
        if (got == DredgeRead::Pending)
            return true;
        if (got == DredgeRead::End) {
            if (m_lines->failed())
                return fail();
            m_look->end();
            // A text that is no mail is the user's own, whatever "from:" it holds.
            m_form = m_single ? Form::OneMessage : m_look->isMail() ? Form::Mail : Form::Text;
            return startReading();
        }
        ++m_lineNumber;
        // An .emlx file's first line is its message's size, which is none of the message.
        if (m_single && m_lineNumber == 1 && fileName().endsWith(QStringLiteral(".emlx"), Qt::CaseInsensitive)
            && !line.isEmpty() && std::all_of(line.cbegin(), line.cend(), [](char c) { return c >= '0' && c <= '9'; })) {
            m_sizeLine = 1;
            continue;
        }
        if (m_device != &m_buffer && !m_single) {
            // A name that says daily log is taken at its word only where the lines are a log's: empty
            // lines or a note of any length above them are allowed for, the user's text at the top.
            if (m_lookForLog && !MessageRunReader::isEmptyLine(line) && !m_look->messageBegun()
                && DredgeText::isDailyLogLine(QString::fromUtf8(line)))
                m_form = Form::DailyLog;
            if (m_lineNumber == 1 && m_form == Form::Unknown
                && DredgeText::isQuotedAddressLine(QString::fromUtf8(line).trimmed()))
                m_form = Form::QuotedList;
            if (m_form != Form::Unknown)
                return startReading();
        }
        m_look->addLine(line, ended);
        if (!m_single && m_look->isMail()) {
            m_form = Form::Mail;
            return startReading();
        }
        if (m_lines->position() > m_messageCeiling) {
            // Not mail so far, and a later header block could only stand after a first text over the
            // ceiling: reading on would only find that out again.
            m_finished = true;
            m_device->close();
            logTooLong();
            return false;
        }
    }
}

bool DredgeFile::startReading()
{
    if (!m_device->seek(0))
        return fail();
    m_lines.reset();
    switch (m_form) {
    case Form::Mail:
        m_runs = std::make_unique<MessageRunReader>(m_device, DredgeLineReader::kDefaultChunkSize, m_messageCeiling);
        m_runs->setJudge(judge());
        break;
    case Form::Text:
        // A list of the user's own may be one line of addresses; only the ceiling bounds it.
        m_lines = std::make_unique<DredgeLineReader>(m_device, DredgeLineReader::kDefaultChunkSize, m_messageCeiling + 1);
        // The whole text has been read once: room for it, each line end made CR LF, is made at once, so
        // that a text of tens of megabytes is not copied whole as it grows.
        m_message.reserve(std::min(m_device->size() + m_lineNumber, m_messageCeiling + 2));
        m_notesLeft = m_look->linesAboveText();
        break;
    case Form::OneMessage:
        m_lines = std::make_unique<DredgeLineReader>(m_device, DredgeLineReader::kDefaultChunkSize,
                                                     MessageRunReader::kLineLimit);
        // Its one message is the last the reader begins: what stands above it is the user's (notes, a note
        // that reads as a message, envelope lines over no header).
        m_notesLeft = m_sizeLine
            + (m_look->lastMessageLine() > 0 ? m_look->lastMessageLine() - 1 : m_look->linesAboveText());
        break;
    default:
        m_lines = std::make_unique<DredgeLineReader>(m_device);
        break;
    }
    return true;
}

// The reader has nothing more: a read fault fails the file, otherwise the file is done and closed.
bool DredgeFile::endOfFile(bool readerFailed)
{
    if (readerFailed)
        return fail();
    m_finished = true;
    m_device->close();
    return false;
}

bool DredgeFile::messageStep(DredgeRead got, bool readerFailed)
{
    if (got == DredgeRead::Pending)
        return true;
    if (got == DredgeRead::End)
        return endOfFile(readerFailed);
    if (got == DredgeRead::TooLong)
        logTooLong();
    else
        m_sink.POP3_GetMessage(m_message, m_messageSize);
    return true;
}

// Such a message is passed over whole: a part of it could read as something else.
void DredgeFile::logTooLong()
{
    const QString where
        = m_device == &m_buffer ? QStringLiteral("the text") : QLatin1Char('\'') + fileName() + QLatin1Char('\'');
    m_sink.log(QStringLiteral(" ~ Skipped a message of more than ") + QString::number(m_messageCeiling)
               + QStringLiteral(" bytes in ") + where);
}

bool DredgeFile::logLineStep()
{
    QByteArray line;
    const DredgeRead got = m_lines->readLine(line);
    if (got != DredgeRead::Ready)
        return got == DredgeRead::Pending || endOfFile(m_lines->failed());
    const DredgeText::DailyLogEntry entry = DredgeText::dailyLogEntry(QString::fromUtf8(line), m_moment);
    if (entry.valid)
        m_sink.Bounce_Add(entry.address, entry.status, entry.date, QString(), BounceListModel::DailyLog::Skip);
    return true;
}

bool DredgeFile::quotedLineStep()
{
    QByteArray bytes;
    const DredgeRead got = m_lines->readLine(bytes);
    if (got != DredgeRead::Ready)
        return got == DredgeRead::Pending || endOfFile(m_lines->failed());
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (!DredgeText::isQuotedAddressLine(line))
        return true;
    const DredgeText::QuotedParts parts = DredgeText::quotedParts(line);
    m_sink.Bounce_Add(MailParsingLib_v2::ExtractMailFromText(parts.addressPart),
                      BounceEngine::Bounce_StatusGuess(parts.reason), m_moment, QString(),
                      BounceListModel::DailyLog::Write);
    return true;
}

bool DredgeFile::oneMessageStep()
{
    QByteArray line;
    bool ended = false;
    for (;;) {
        const DredgeRead got = m_lines->readLine(line, &ended);
        if (got == DredgeRead::Pending)
            return true;
        if (got == DredgeRead::End) {
            if (m_lines->failed())
                return fail();
            m_device->close();
            if (m_form == Form::Text) {
                m_listing = m_sink.POP3_GetText(m_message);
                m_message.clear();
                m_finished = !m_listing;
                return !m_finished;
            }
            m_finished = true;
            m_oneMessage->handOut(m_message, m_messageSize);
            m_sink.POP3_GetMessage(m_message, m_messageSize);
            m_message.clear();
            return false;
        }
        // Notes above a text are a text of their own, so that the text below them reads as it does alone.
        const bool note = m_notesLeft > 0;
        if (note)
            --m_notesLeft;
        // The user's notes above a single message are none of it.
        if (note && m_oneMessage)
            continue;
        // Empty lines (and lines of blanks) above the text or the one message belong to it no more than
        // to a message of mail: an edited selection saved as mail keeps those it began with.
        const bool atTop = m_oneMessage ? m_oneMessage->size() == 0 : note ? m_notes.isEmpty() : m_message.isEmpty();
        if (atTop && MessageRunReader::isEmptyLine(line))
            continue;
        if (!note && !m_notes.isEmpty()) {
            m_listing = m_sink.POP3_GetText(m_notes);
            m_notes = QByteArray();
        }
        qint64 size = 0;
        if (note) {
            m_notes += line;
            if (ended)
                m_notes += kCrLf;
            size = m_notes.size();
        } else if (m_oneMessage) {
            m_oneMessage->append(line);
            if (ended)
                m_oneMessage->append(kCrLf);
            size = m_oneMessage->size();
        } else {
            // A list on one line may be all of a large text, which the reader has made room for, and for
            // its line end: it is taken over, not copied.
            if (m_message.isEmpty() && line.size() >= DredgeLineReader::kLongLine)
                m_message = std::move(line);
            else
                m_message += line;
            if (ended)
                m_message += kCrLf;
            size = m_message.size();
        }
        if (size > m_messageCeiling) {
            // The rest of the file is the same message: it is not read.
            m_message = QByteArray();
            m_oneMessage.reset();
            m_finished = true;
            m_device->close();
            logTooLong();
            return false;
        }
        if (m_listing)
            return true;
    }
}

bool DredgeFile::listingStep()
{
    if (m_listing->listSome())
        return true;
    m_listing.reset();
    // Notes listed: the text below them is read on.
    if (m_device->isOpen())
        return true;
    m_finished = true;
    return false;
}
