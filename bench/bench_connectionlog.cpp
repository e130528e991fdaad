// A window's connection log over a long schedule, through the document window (offscreen): a document
// read with a long log, then many lines logged as sessions log them, at two counts so that the growth
// shows. Prints seconds per thousand lines and what the window keeps.
#include "BenchSupport.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTextEdit>
#include <cstdio>

#include "app/Main.h"
#include "mainwindow/Dlg_Main.h"

namespace {

void run(int documentLines, int logged)
{
    auto *w = new Dlg_Main;
    w->CheckLogOutput()->setChecked(false);
    w->show();
    QString log;
    for (int i = 0; i < documentLines; ++i)
        log += QStringLiteral("12/14 09:00:00 [x] Extracting address from DSN record (#5.1.1) of document line %1\r\n").arg(i);
    QElapsedTimer t;
    t.start();
    w->setDocumentLog(log);
    const double opened = t.nsecsElapsed() / 1e9;
    t.restart();
    for (int i = 0; i < logged; ++i)
        w->POP3_Log(QStringLiteral(" ~ Mail Subject: 'Undelivered Mail Returned to Sender' number %1\r\n").arg(i), -1);
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("document log of %d lines shown in %.3f s; %d lines logged in %.3f s (%.4f s per 1,000); kept %lld "
                "characters, %d lines on the Log tab; peak %ld KiB\n",
                documentLines, opened, logged, seconds, seconds * 1000 / logged,
                static_cast<long long>(w->documentLog().size()), w->ED_Log()->document()->blockCount(),
                peakResidentKiB());
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    run(13681, n / 4);
    run(13681, n);
    delete home;
    return 0;
}
