#include "DredgeJob.h"

#include "DredgeSink.h"
#include "base/ErrorLog.h"
#include "base/ExceptionGuard.h"
#include "text/CatalogKeys.h"
#include "text/TextCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {
// A dredge has no guard of its own: its errors are logged as the application logs any uncaught error.
void logError(int number, const QString &message)
{
    ErrorLog::log(QStringLiteral("[Main] UnhandledException (event)"),
                  QStringLiteral("Error #") + QString::number(number) + QStringLiteral(" - ") + message);
}
} // namespace

DredgeJob::DredgeJob(DredgeSink &sink, QObject *parent) : QObject(parent), m_sink(sink)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!runSlice() || m_waiting)
            m_timer.stop();
    });
    m_encoder.setMaxThreadCount(1);
    m_stall.setSingleShot(true);
    m_stall.setInterval(int(FileLook::kBound.count()));
    connect(&m_stall, &QTimer::timeout, this, [this] {
        if (m_sources.empty() && !m_openWaiting.isEmpty()) {
            // A chosen file whose folder does not answer as it is opened: said, with the progress
            // window and its Cancel, as a file that stops while it is read.
            m_saidWaiting = true;
            emit statusChanged(m_openWaiting);
            emit progressChanged(0, 0);
            return;
        }
        if (m_sources.empty() || !m_waiting)
            return;
        // A file read in many steps that hand nothing on (a message of tens of megabytes) is no file
        // that does not answer, however long the whole takes.
        const DredgeReading::Source &front = *m_sources.front();
        const qint64 steps = front.steps;
        const bool cameBack = std::exchange(m_stepsSeen, steps) != steps;
        m_stall.start();
        if (m_lastRead.elapsed() < FileLook::kBound.count() || cameBack) {
            if (std::exchange(m_saidWaiting, false))
                emit statusChanged(front.status);
            return;
        }
        if (!std::exchange(m_saidWaiting, true))
            emit statusChanged(front.waiting);
    });
}

DredgeJob::~DredgeJob()
{
    // A text being made UTF-8 posts it to this job: that ends before the job does.
    m_encoder.clear();
    m_encoder.waitForDone();
}

bool DredgeJob::isRunning() const
{
    return !m_sources.empty() || m_listing || !m_requests.empty();
}

void DredgeJob::add(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    Request request;
    request.paths = paths;
    push(std::move(request));
}

void DredgeJob::addChosen(const QString &path)
{
    Request request;
    request.paths = QStringList{path};
    request.chosen = true;
    push(std::move(request));
}

void DredgeJob::addText(const QByteArray &text, const QString &status)
{
    pushText(text, QString(), status);
}

void DredgeJob::addText(const QString &text, const QString &status)
{
    pushText(QByteArray(), text, status);
}

void DredgeJob::pushText(const QByteArray &text, const QString &decoded, const QString &status)
{
    Request request;
    request.isText = true;
    request.text = text;
    request.decoded = decoded;
    request.status = status;
    push(std::move(request));
}

void DredgeJob::push(Request request)
{
    request.id = ++m_lastId;
    if (!isRunning()) {
        m_lastError.clear();
        m_skippedFiles = 0;
        m_firstSkipped.clear();
        m_firstSkip = Skip::NotText;
    }
    m_requests.push_back(std::move(request));
    if (!m_timer.isActive())
        m_timer.start();
}

void DredgeJob::cancel()
{
    if (!isRunning())
        return;
    if (m_inSlice) {
        m_cancelPending = true;
        return;
    }
    m_timer.stop();
    m_stall.stop();
    m_saidWaiting = false;
    m_openWaiting.clear();
    m_reading.reset();
    m_sources.clear();
    m_batch.clear();
    m_handed = 0;
    m_listing.reset();
    m_requests.clear();
    m_waiting = false;
    finish(true);
}

bool DredgeJob::runSlice()
{
    if (!isRunning())
        return false;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    m_inSlice = true;
    m_cancelPending = false;
    // What is still awaited says so again; what came in meanwhile is taken, woken or not.
    m_waiting = false;
    m_shownInSlice = false;
    try {
        do {
            more = unit();
        } while (more && !m_cancelPending && !m_waiting && clock.elapsed() < m_sliceMs);
    } catch (const RuntimeError &e) {
        logError(e.number(), e.message());
        endRequest(e.message());
        more = isRunning();
    } catch (const std::exception &e) {
        logError(0, QString::fromLocal8Bit(e.what()));
        endRequest(QString::fromLocal8Bit(e.what()));
        more = isRunning();
    }
    if (std::exchange(m_showFront, false) && !m_sources.empty() && !m_cancelPending)
        emit statusChanged(m_sources.front()->status);
    if (m_listing && !m_cancelPending)
        emit progressChanged(m_listing->done(), m_listing->size());
    else if (!m_sources.empty() && !m_cancelPending)
        emit progressChanged(m_sources.front()->done, m_sources.front()->size);
    m_inSlice = false;
    if (m_cancelPending) {
        m_cancelPending = false;
        cancel();
        return false;
    }
    if (!more)
        finish(false);
    return more;
}

// One unit of work: a step of the current file, or the next item of the current request.
bool DredgeJob::unit()
{
    if (m_listing) {
        if (!m_listing->listSome())
            m_listing.reset();
        return true;
    }
    if (!m_sources.empty())
        return readingUnit();
    if (m_requests.empty())
        return false;
    Request &request = m_requests.front();
    if (request.isText)
        return textUnit(request);
    return pathUnit(request);
}

// The next thing the worker read, handed on; or the end of the file or text in front once all of it is.
bool DredgeJob::readingUnit()
{
    feed();
    if (m_handed == m_batch.size()) {
        m_handed = 0;
        m_reading->take(m_batch);
    }
    if (m_batch.empty()) {
        m_waiting = true;
        if (!m_stall.isActive()) {
            m_stepsSeen = m_sources.front()->steps;
            m_stall.start();
        }
        return true;
    }
    m_lastRead.start();
    DredgeReading::Item &item = m_batch[m_handed++];
    const std::shared_ptr<const DredgeReading::Source> source = m_sources.front();
    if (item.kind != DredgeReading::Item::Kind::End) {
        if (std::exchange(m_saidWaiting, false))
            emit statusChanged(source->status);
        handOn(item);
        return true;
    }
    m_stall.stop();
    m_saidWaiting = false;
    const DredgeReading::End &end = item.end;
    const QString &name = source->name;
    if (!end.opened && !end.skipped) {
        // Gone since it was listed (a mail client renamed it), or closed to the user: passed over.
        skip(name, Skip::Unreadable, QStringLiteral(" ~ Skipped, could not be read: ") + end.errorString);
    } else if (end.failed) {
        // What it handed on stays; the rest of it is passed over, and the request goes on.
        skip(name, source->done > 0 ? Skip::ReadInPart : Skip::Unreadable,
             QStringLiteral(" ~ Skipped the rest of '") + name + QStringLiteral("', which could not be read: ")
                 + end.errorString);
    } else if (end.skipped) {
        skip(name, Skip::NotText, QString());
    }
    m_sources.pop_front();
    if (m_sources.empty())
        emit progressChanged(source->size, source->size);
    else
        showFront();
    return isRunning();
}

// The next files of a walk are given to the worker before the one in front has been handed on, so that
// it reads while the engine takes what it read; half the files ahead at once, so that a worker that reads
// faster is woken once for many.
void DredgeJob::feed()
{
    if (m_requests.empty() || !m_requests.front().walk || m_sources.size() > size_t(DredgeReading::kSourcesAhead / 2))
        return;
    DredgeFolderWalk &walk = *m_requests.front().walk;
    while (m_sources.size() < size_t(DredgeReading::kSourcesAhead)) {
        QString path;
        const DredgeFolderWalk::Step step = walk.step(path);
        if (step == DredgeFolderWalk::Step::File)
            startFile(path);
        else if (step != DredgeFolderWalk::Step::Folder)
            return;
    }
}

// The file or text in front is the one the window tells of. The window draws what it is told at once:
// a slice that goes through many small files tells it of the first and of the one it ends in.
void DredgeJob::showFront()
{
    m_lastRead.start();
    if (std::exchange(m_shownInSlice, true)) {
        m_showFront = true;
        return;
    }
    emit statusChanged(m_sources.front()->status);
    emit progressChanged(0, 0);
}

void DredgeJob::handOn(DredgeReading::Item &item)
{
    using Kind = DredgeReading::Item::Kind;
    switch (item.kind) {
    case Kind::Message:
        m_sink.POP3_GetMessage(item.bytes, item.size);
        break;
    case Kind::Text:
        m_listing = m_sink.POP3_GetText(item.bytes);
        break;
    case Kind::Bounce:
        m_sink.Bounce_Add(item.address, item.status, item.date, QString(), item.daily);
        break;
    case Kind::Log:
        m_sink.log(item.status);
        break;
    case Kind::End:
        break;
    }
}

bool DredgeJob::pathUnit(Request &request)
{
    if (request.chosen)
        return chosenUnit(request);
    if (request.walk) {
        QString path;
        switch (request.walk->step(path)) {
        case DredgeFolderWalk::Step::File:
            return startFile(path);
        case DredgeFolderWalk::Step::Folder:
            return true;
        case DredgeFolderWalk::Step::Pending:
            m_waiting = true;
            return true;
        case DredgeFolderWalk::Step::Done:
            request.walk.reset();
            return true;
        }
    }
    if (request.look) {
        const std::optional<FileLook::Facts> looked = request.look->take();
        if (!looked) {
            m_waiting = true;
            return true;
        }
        request.look.reset();
        const FileLook::Facts &facts = *looked;
        if (facts.isDir) {
            request.walk = std::make_unique<DredgeFolderWalk>(facts.path, this, [this] { wake(); });
            return true;
        }
        if (facts.isFile)
            return startFile(facts.path);
        const QString name = QFileInfo(facts.path).fileName();
        if (facts.exists)
            skip(name, Skip::NotAFile, QStringLiteral(" ~ Skipped, not a regular file: '") + name + QLatin1Char('\''));
        else
            skip(name, Skip::Unreadable, QStringLiteral(" ~ Skipped, not found: '") + name + QLatin1Char('\''));
        return isRunning();
    }
    if (request.index >= request.paths.size()) {
        m_requests.pop_front();
        return isRunning();
    }
    // Whether it is a folder, a regular file or something else is asked off the thread: a mount that
    // stopped answering holds the look, not the window.
    const QString path = request.paths.at(request.index++);
    request.look = FileLook::ask<FileLook::Facts>(
        this, path, [path] { return FileLook::factsHere(path); }, [this] { wake(); });
    m_waiting = true;
    return true;
}

void DredgeJob::wake()
{
    m_waiting = false;
    if (isRunning() && !m_timer.isActive())
        m_timer.start();
}

void DredgeJob::skip(const QString &name, Skip why, const QString &logLine)
{
    if (!logLine.isEmpty())
        m_sink.log(logLine);
    if (m_skippedFiles++ == 0) {
        m_firstSkipped = name;
        m_firstSkip = why;
    }
}

// A text is read as a file is; once it is done, so is its request. A decoded text is first made UTF-8
// on the encoder's thread: tens of megabytes would hold the window a good part of a second.
// A chosen file is opened off the thread first: one that cannot be is said by the window, as a
// document's is, rather than passed over; a folder that does not answer is said once the stall passes.
bool DredgeJob::chosenUnit(Request &request)
{
    if (!request.tried) {
        if (request.index >= request.paths.size()) {
            m_requests.pop_front();
            return isRunning();
        }
        const QString path = request.paths.at(request.index++);
        request.tried = FileLook::ask<Unopened>(
            this, path,
            [path] {
                Unopened tried;
                QFile file;
                FileLook::beforeRead(path);
                if (RegularFile::open(file, path, QIODevice::ReadOnly, &tried.error))
                    return tried; // opened: its path stays empty
                tried.path = path;
                tried.kind = RegularFile::kindAt(path);
                if (tried.kind == RegularFile::Kind::DanglingLink)
                    tried.linkTarget = FileLook::factsHere(path).linkTarget;
                return tried;
            },
            [this] { wake(); });
        m_openWaiting = TextCatalog::fill(GenericStatus::kStatus_WaitingForFile(), QFileInfo(path).fileName(),
                                          QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        m_stall.start();
        m_waiting = true;
        return true;
    }
    const std::optional<Unopened> tried = request.tried->take();
    if (!tried) {
        m_waiting = true;
        return true;
    }
    const QString path = request.paths.at(request.index - 1);
    request.tried.reset();
    m_openWaiting.clear();
    m_stall.stop();
    m_saidWaiting = false;
    if (tried->path.isEmpty())
        return startFile(path);
    emit unopened(*tried);
    return isRunning();
}

bool DredgeJob::textUnit(Request &request)
{
    if (request.encoding || !request.decoded.isEmpty()) {
        if (!std::exchange(request.encoding, true)) {
            m_encoder.start([this, id = request.id, text = std::exchange(request.decoded, QString())]() mutable {
                const QByteArray bytes = text.toUtf8();
                text = QString();
                QMetaObject::invokeMethod(this, [this, id, bytes] { encoded(id, bytes); }, Qt::QueuedConnection);
            });
        }
        m_waiting = true;
        return true;
    }
    if (std::exchange(request.textStarted, true)) {
        m_requests.pop_front();
        return isRunning();
    }
    if (!m_reading)
        m_reading = std::make_unique<DredgeReading>(this, [this] { wake(); });
    m_sources.push_back(m_reading->add(std::exchange(request.text, QByteArray()), request.status, m_sink.verdictSettings()));
    showFront();
    return true;
}

bool DredgeJob::startFile(const QString &path)
{
    if (!m_reading)
        m_reading = std::make_unique<DredgeReading>(this, [this] { wake(); });
    m_sources.push_back(m_reading->add(path, m_sink.verdictSettings()));
    if (m_sources.size() == 1)
        showFront();
    return true;
}

void DredgeJob::encoded(quint64 id, const QByteArray &text)
{
    // A cancelled job dropped the request the text was made for.
    if (m_requests.empty() || m_requests.front().id != id || !m_requests.front().encoding)
        return;
    m_requests.front().encoding = false;
    m_requests.front().text = text;
    wake();
}

void DredgeJob::endRequest(const QString &error)
{
    m_lastError = error;
    // The worker may be held by a file the next request does not wait for.
    m_reading.reset();
    m_sources.clear();
    m_batch.clear();
    m_handed = 0;
    m_listing.reset();
    if (!m_requests.empty())
        m_requests.pop_front();
}

void DredgeJob::finish(bool cancelled)
{
    m_reading.reset();
    emit statusChanged(GenericStatus::kStatus_Idle());
    emit finished(cancelled, m_lastError);
}
