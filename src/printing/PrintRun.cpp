#include "printing/PrintRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QScopeGuard>

#include "base/FileLook.h"
#include "base/OffThread.h"
#include "base/ProgramTemporary.h"
#include "printing/PageGraphics.h"

PrintRun::PrintRun(std::unique_ptr<QPrinter> printer, Step step, Calls calls, QObject *parent)
    : QObject(parent), m_printer(std::move(printer)), m_step(std::move(step)), m_calls(std::move(calls))
{
    // A timer, not a posted call: the window's own timers that came due meanwhile go first.
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &PrintRun::slice);
}

PrintRun::~PrintRun()
{
    if (!m_running)
        return;
    abandon();
    // Its window went: what it showed goes too.
    if (m_calls.ended)
        m_calls.ended(false);
}

bool PrintRun::start()
{
    m_target = m_printer->outputFormat() == QPrinter::PdfFormat ? m_printer->outputFileName() : QString();
    if (!m_target.isEmpty()) {
        // The PDF is drawn where the window's thread may write: a temporary file of this machine's own,
        // which the next start removes should this run crash.
        m_drawn = ProgramTemporary::make(QStringLiteral("print"), QStringLiteral(".pdf"));
        if (!m_drawn)
            return false;
        m_printer->setOutputFileName(m_drawn->path());
    }
    if (!m_painter.begin(m_printer.get())) {
        abandon();
        return false;
    }
    m_graphics = std::make_unique<PainterPageGraphics>(m_painter, *m_printer);
    m_running = true;
    m_next.start();
    return true;
}

void PrintRun::cancel()
{
    m_cancelled = true;
    m_givenUp->store(true);
}

void PrintRun::slice()
{
    if (!m_running)
        return;
    if (m_cancelled) {
        abandon();
        if (m_calls.ended)
            m_calls.ended(false);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    while (!done && clock.elapsed() < kSliceMs) {
        done = m_step(*m_graphics);
        ++m_steps;
    }
    if (done) {
        finish();
        return;
    }
    if (m_calls.sliced)
        m_calls.sliced(m_steps);
    if (m_running)
        m_next.start();
}

void PrintRun::finish()
{
    m_running = false;
    m_graphics.reset();
    const bool drawn = m_painter.end() && m_printer->printerState() != QPrinter::Error;
    if (m_target.isEmpty()) {
        if (m_calls.ended)
            m_calls.ended(drawn);
        return;
    }
    m_printer->setOutputFileName(m_target);
    if (!drawn) {
        abandon();
        if (m_calls.ended)
            m_calls.ended(false);
        return;
    }
    const QString target = m_target;
    const std::shared_ptr<ProgramTemporary> temporary = std::exchange(m_drawn, nullptr);
    auto written = m_calls.written ? m_calls.written : [](const SafeFile::Failure &) {};
    // Counted before it is handed on: the program's end waits for it.
    SafeFile::writerBegins();
    // The run stays until its write has ended (its cancel gives the write up); gone with its window, the
    // write's outcome is for nobody.
    FileLook::then<SafeFile::Failure>(
        this, target,
        [target, temporary, givenUp = m_givenUp] {
            const auto ended = qScopeGuard([] { SafeFile::writerEnds(); });
            FileLook::beforeRead(target);
            SafeFile::Failure failure;
            if (!givenUp->load()) {
                QFile file(temporary->path());
                if (!file.open(QIODevice::ReadOnly))
                    failure = SafeFile::failureOf(file, temporary->path());
                else
                    SafeFile::write(target, file.readAll(), &failure, 0, [givenUp] { return givenUp->load(); });
                file.close();
            }
            temporary->remove();
            return failure;
        },
        std::move(written));
    if (m_calls.ended)
        m_calls.ended(true);
}

void PrintRun::abandon()
{
    m_running = false;
    m_graphics.reset();
    if (m_painter.isActive()) {
        m_printer->abort();
        m_painter.end();
    }
    if (!m_target.isEmpty())
        m_printer->setOutputFileName(m_target);
    if (!m_drawn)
        return;
    OffThread::then<bool>(
        this,
        [drawn = std::exchange(m_drawn, nullptr)] {
            drawn->remove();
            return true;
        },
        [](bool) {});
}
