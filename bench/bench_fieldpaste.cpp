// A large paste from another program into a field of the real windows: the Preferences window's list
// server address, and the document window's host and user ID. Under the X server of DISPLAY the text
// is held by xclip, another program, as a user's copy is; offscreen (no DISPLAY, or no xclip) Qt's own
// clipboard holds it, and the read costs nothing. For each field it prints the clipboard's read alone
// (the text asked for once, outside the field), the time Ctrl+V took in the field (that read, the cut
// and the insertion), what the field holds, and the window's longest pause over the two seconds after
// (its repaints, a key typed). Usage: bench_fieldpaste [MB] (35 by default).
#include "BenchSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdio>

#include "app/Main.h"
#include "dialogs/Dlg_Prefs.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/TabPanel.h"
#include "ui/Alerts.h"

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A key pressed and let go in the widget, as the window system hands it over.
void keyClick(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Gives the clipboard to another program, where there is one to give it to: true when xclip took it.
bool holdElsewhere(const QByteArray &text, QProcess &xclip)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        return false;
    }
    // -quiet keeps it in front, holding the selection until the bench ends it.
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(10000))
        return false;
    xclip.write(text);
    xclip.closeWriteChannel();
    xclip.waitForBytesWritten(60000);
    // xclip says nothing when it holds the selection: wait until the clipboard says it is its.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        if (!QGuiApplication::clipboard()->ownsClipboard() && QGuiApplication::clipboard()->mimeData()->hasText())
            return true;
        settle(100);
    }
    return false;
}

void pasteInto(const char *label, QWidget *window, QLineEdit *field)
{
    window->activateWindow();
    field->setFocus();
    field->clear();
    settle(200);
    QElapsedTimer clock;
    clock.start();
    const qsizetype read = QGuiApplication::clipboard()->text().size();
    const qint64 readMs = clock.elapsed();
    settle(200);
    clock.restart();
    keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const qint64 pasteMs = clock.elapsed();
    PauseMeter pauses;
    QTimer::singleShot(500, field, [field] { keyClick(field, Qt::Key_End); });
    QTimer::singleShot(1000, field, [field] { keyClick(field, Qt::Key_Left); });
    settle(2000);
    pauses.stop();
    std::printf("%-32s read alone %6lld ms (%lld characters), Ctrl+V %6lld ms, field holds %6lld, longest pause after %4lld ms\n",
                label, (long long)readMs, (long long)read, (long long)pasteMs, (long long)field->text().size(),
                (long long)pauses.longest());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    benchHome();
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    App()->Prefs_CreateFolders();
    App()->Prefs_Load();
    const qsizetype megabytes = argc > 1 ? std::atoi(argv[1]) : 35;
    QByteArray text;
    text.reserve(megabytes * 1024 * 1024 + 64);
    for (int i = 0; text.size() < megabytes * 1024 * 1024; ++i)
        text += "member" + QByteArray::number(i) + "@domain" + QByteArray::number(i % 313) + ".example.org\n";
    // The alert a cut paste gives in Preferences is answered at once.
    moToolbox::AlertSeam::get().beforeShow = [](QMessageBox *box) {
        QTimer::singleShot(0, box, [box] { box->defaultButton() ? box->defaultButton()->click() : box->accept(); });
    };
    QProcess xclip;
    const bool elsewhere = holdElsewhere(text, xclip);
    std::printf("%s, %lld MB held by %s\n", qPrintable(QGuiApplication::platformName()), (long long)megabytes,
                elsewhere ? "xclip, another program" : "this program's own clipboard");
    std::fflush(stdout);

    Dlg_Main w;
    w.TabPanel1()->setValue(1);
    w.show();
    settle(500);
    pasteInto("document window, host", &w, w.ED_POPHostAddress());
    pasteInto("document window, user ID", &w, w.ED_POPUserID());
    class Dlg_Prefs *prefs = Dlg_Prefs();
    settle(500);
    pasteInto("Preferences, list server address", prefs, prefs->ED_RemoteListServerURL());
    prefs->close();
    w.Document_HasChanged(false);
    w.close();
    xclip.kill();
    xclip.waitForFinished(5000);
    return 0;
}
