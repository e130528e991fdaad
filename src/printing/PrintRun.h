#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QObject>
#include <QPainter>
#include <QString>
#include <QTimer>

#include "base/SafeFile.h"

class PageGraphics;
class ProgramTemporary;
class QPrinter;

// A print drawn on the window's thread a few pages a pass of the event loop, each pass for at most
// kSliceMs, so that the window answers however many pages it takes (a printer's paint engine is not to
// be driven from another thread). A print to a file is drawn into a local temporary file, and its bytes
// are written to the file the user named by a worker (SafeFile, after FileLook's read seam has seen the
// path), so that a folder whose server stopped holds the worker, never the window. Cancelled, or gone
// before the end, it asks the printer to abort its job and writes no file; cancelled while its file is
// written, it puts no file in place, and its new file goes once the folder answers. The program's end
// waits for the write (SafeFile::waitForWriters).
class PrintRun : public QObject {
    Q_OBJECT
public:
    // Draws the next page (or pages); true once the printout is drawn whole.
    using Step = std::function<bool(PageGraphics &g)>;
    struct Calls {
        // After each pass that did not end the print, with the steps drawn so far.
        std::function<void(int steps)> sliced;
        // Once: drawn whole (for a file: drawn, the write is still to come) or not (cancelled, failed,
        // or the run destroyed before its end).
        std::function<void(bool drawn)> ended;
        // For a print to a file drawn whole: how its write went, on the window's thread.
        std::function<void(const SafeFile::Failure &failure)> written;
    };

    static constexpr int kSliceMs = 25;

    PrintRun(std::unique_ptr<QPrinter> printer, Step step, Calls calls, QObject *parent = nullptr);
    ~PrintRun() override;

    // Begins the job; the pages follow from the event loop. False when the printer could not begin.
    bool start();
    // Stops the print before its next pass, or gives its file's write up.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isRunning() const { return m_running; }
    QPrinter &printer() const { return *m_printer; }

private:
    void slice();
    void finish();
    // Ends the job without its pages: the printer's job is aborted, a temporary file removed.
    void abandon();

    std::unique_ptr<QPrinter> m_printer;
    Step m_step;
    Calls m_calls;
    QTimer m_next;
    QPainter m_painter;
    std::unique_ptr<PageGraphics> m_graphics;
    QString m_target;
    std::shared_ptr<ProgramTemporary> m_drawn;
    std::shared_ptr<std::atomic<bool>> m_givenUp = std::make_shared<std::atomic<bool>>(false);
    int m_steps = 0;
    bool m_running = false;
    bool m_cancelled = false;
};
