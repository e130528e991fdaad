// A large paste from another program into a field of the real windows: the Preferences window's list
// server address, and the document window's host and user ID. Under the X server of DISPLAY the text
// is held by xclip, another program, as a user's copy is; offscreen (no DISPLAY, or no xclip) Qt's own
// clipboard holds it, and the read costs nothing. For each field it prints the clipboard's read alone
// (the text asked for once, outside the field), the time Ctrl+V took in the field (that read, the cut
// and the insertion), what the field holds, and the window's longest pause over the two seconds after
// (its repaints, a key typed). Then it pastes a list of addresses (1,000,000 by default, one a line,
// about 34 MB) with Paste Special into a new document window, "skip all rules" on, and prints the
// clipboard's own transfer (the time another program, xclip -o, takes to read it), the time Paste
// Special held the window, its longest pause until the list was done, the whole time and the rows
// listed. Both are done twice: with the text held as X's UTF8_STRING (what most programs offer, and
// Qt's clipboard hands over decoded), and as "text/plain;charset=utf-8" (handed over as bytes).
// Usage: bench_fieldpaste [MB] [addresses] (35 and 1000000 by default).
// xclip is not installed by any script (apt-get install xclip); without it the text is in this
// program's own clipboard, and the first line says so.
#include "BenchSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <cstdio>

#include "app/Main.h"
#include "bouncelist/BounceListModel.h"
#include "dredge/DredgeJob.h"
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
bool hasXclip()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
        && !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty();
}

// X's target of UTF-8 text most programs offer (xclip's own), which Qt's clipboard hands over decoded,
// or the target that names its charset, which it hands over as the owner's bytes.
const QString kDecodedTarget = QStringLiteral("UTF8_STRING");
const QString kBytesTarget = QStringLiteral("text/plain;charset=utf-8");

bool holdElsewhere(const QByteArray &text, QProcess &xclip, const QString &target)
{
    if (!hasXclip()) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        return false;
    }
    // -quiet keeps it in front, holding the selection until the bench ends it.
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target});
    if (!xclip.waitForStarted(10000))
        return false;
    xclip.write(text);
    xclip.closeWriteChannel();
    xclip.waitForBytesWritten(60000);
    // xclip says nothing when it holds the selection: wait until the clipboard says it is its.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
        if (!QGuiApplication::clipboard()->ownsClipboard()
            && (formats.contains(QStringLiteral("text/plain")) || formats.contains(kBytesTarget)))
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
    // A key goes to the focused field once the window manager has made the window active; before
    // that, Ctrl+V sent to the field would be the line edit's own paste.
    for (int i = 0; i < 50 && QApplication::focusWidget() != field; ++i) {
        window->raise();
        window->activateWindow();
        // A window reopened may not be made active by the window manager at once: Qt is told itself.
        if (i == 10)
            QApplication::setActiveWindow(window);
        field->setFocus();
        settle(100);
    }
    if (QApplication::focusWidget() != field)
        std::printf("%s: the field did not get the focus\n", label);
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

// The clipboard's own transfer: the time another program takes to read it whole; -1 without xclip.
qint64 transferMs(const QString &target, qsizetype *bytes)
{
    if (!hasXclip())
        return -1;
    QProcess reader;
    QElapsedTimer clock;
    clock.start();
    reader.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                           QStringLiteral("-t"), target});
    *bytes = 0;
    if (!reader.waitForStarted(10000))
        return -1;
    while (reader.state() != QProcess::NotRunning || reader.bytesAvailable() > 0) {
        reader.waitForReadyRead(100);
        *bytes += reader.readAll().size();
    }
    return clock.elapsed();
}

// Paste Special of count addresses another program holds, into a new document window.
void pasteSpecial(int count, const QString &target)
{
    QByteArray text;
    text.reserve(qsizetype(count) * 36);
    for (int i = 0; i < count; ++i)
        text += "member" + QByteArray::number(i) + "@domain" + QByteArray::number(i % 313) + ".example.org\n";
    QProcess xclip;
    const bool elsewhere = holdElsewhere(text, xclip, target);
    qsizetype transferred = 0;
    const qint64 transfer = transferMs(target, &transferred);
    auto *w = new Dlg_Main;
    w->CK_SkipRules()->setChecked(true);
    w->show();
    settle(500);
    QEventLoop loop;
    QObject::connect(w->dredgeJob(), &DredgeJob::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    qint64 heldMs = 0;
    PauseMeter pauses;
    QTimer::singleShot(0, w, [&] {
        clock.start();
        w->Dredge_Clipboard();
        heldMs = clock.elapsed();
    });
    loop.exec();
    const qint64 ran = clock.elapsed();
    pauses.stop();
    std::printf("Paste Special, %d addresses (%lld MB) held by %s as %s: transfer alone %lld ms (%lld bytes), Paste Special held "
                "the window %lld ms, longest pause %lld ms, done in %.2f s, %lld rows listed\n",
                count, (long long)(text.size() >> 20), elsewhere ? "xclip" : "this program", qPrintable(target),
                (long long)transfer,
                (long long)transferred, (long long)heldMs, (long long)pauses.longest(), ran / 1000.0,
                (long long)w->bounceList()->rowCount());
    std::fflush(stdout);
    w->Document_HasChanged(false);
    w->close();
    delete w;
    xclip.kill();
    xclip.waitForFinished(5000);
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
    for (const QString &target : {kDecodedTarget, kBytesTarget}) {
        QProcess xclip;
        const bool elsewhere = holdElsewhere(text, xclip, target);
        std::printf("%s, %lld MB held by %s\n", qPrintable(QGuiApplication::platformName()), (long long)megabytes,
                    elsewhere ? qPrintable(QStringLiteral("xclip, another program, as ") + target)
                    : QGuiApplication::platformName() != QLatin1String("xcb")
                        ? "this program's own clipboard (no X server)"
                        : "this program's own clipboard (xclip is not installed: apt-get install xclip)");
        std::fflush(stdout);

        auto *w = new Dlg_Main;
        w->TabPanel1()->setValue(1);
        w->show();
        settle(500);
        pasteInto("document window, host", w, w->ED_POPHostAddress());
        pasteInto("document window, user ID", w, w->ED_POPUserID());
        class Dlg_Prefs *prefs = Dlg_Prefs();
        settle(500);
        pasteInto("Preferences, list server address", prefs, prefs->ED_RemoteListServerURL());
        prefs->close();
        w->Document_HasChanged(false);
        w->close();
        delete w;
        xclip.kill();
        xclip.waitForFinished(5000);
        pasteSpecial(argc > 2 ? std::atoi(argv[2]) : 1000000, target);
        if (!elsewhere)
            break;
    }
    return 0;
}
