// A page of the maker's server into the page view, as the windows show it: whatever the page, it is
// refused or shown, and laid out and drawn in bounded time without reading the local disk.
#include "FuzzSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include "dialogs/WebPageView.h"
#include "web/MakerServer.h"

// Font configuration caches what the first layout looks up for the life of the process.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Never destroyed, like the view: the toolkit's caches stay reachable until the process ends.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    // Pictures of the page would go to a server that is not there; none is needed to lay it out.
    MakerServer::set(QStringLiteral("https"), QStringLiteral("127.0.0.1"), 9);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static WebPageView *view = [] {
        auto *v = new WebPageView;
        v->resize(600, 400);
        return v;
    }();
    const QString html = QString::fromUtf8(FuzzSupport::bytes(data, size));
    QElapsedTimer clock;
    clock.start();
    if (view->showHtml(html, MakerServer::page(QStringLiteral("/store/")))) {
        view->document()->size();
        view->grab();
    }
    // Far above what any page the view takes costs, even under the sanitizers; a depth that slipped
    // through would take minutes.
    FUZZ_REQUIRE(clock.elapsed() < 30000);
    return 0;
}
