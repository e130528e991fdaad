// The bounce list through the document window, shown under the offscreen platform: listing distinct
// bounces in slices as a dredge does, sorting by address, removing half of the rows and re-marking,
// at two sizes so that the growth shows. The model's own listing time is the yardstick.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/Main.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListRemark.h"
#include "mainwindow/BounceListView.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "ui/Alerts.h"
#include "ui/ListBox.h"

namespace {

const QDateTime kWhen(QDate(2026, 3, 14), QTime(9, 0));
const QString kHard = QStringLiteral("Hard\tBad destination mailbox address");
const QString kSoft = QStringLiteral("Soft\tMailbox is full");

QString addressOf(int i)
{
    return QStringLiteral("member%1@domain%2.example.org").arg(i).arg(i % 313);
}

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs the event loop until it has nothing left to do at once (layout, painting, queued selection).
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

double modelOnly(int n)
{
    BounceListModel list;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        list.Bounce_AddToList(addressOf(i), (i & 1) ? kSoft : kHard, kWhen, -1 + (i % 5 == 0 ? 4 : 0), false,
                              BounceListModel::DailyLog::Skip);
    return seconds(t);
}

void run(int n)
{
    const double model = modelOnly(n);

    auto *w = new Dlg_Main;
    w->show();
    settle();
    BounceListModel *list = w->bounceList();
    ListBox *box = w->LB_BounceList();

    // Listing: slices of at most 20 ms on the event loop, as the dredge job gives them.
    QElapsedTimer t;
    t.start();
    {
        QEventLoop loop;
        int next = 0;
        QTimer slices;
        slices.setInterval(0);
        QObject::connect(&slices, &QTimer::timeout, &loop, [&] {
            QElapsedTimer slice;
            slice.start();
            while (next < n && slice.elapsed() < 20) {
                list->Bounce_AddToList(addressOf(next), (next & 1) ? kSoft : kHard, kWhen, -1 + (next % 5 == 0 ? 4 : 0),
                                       false, BounceListModel::DailyLog::Skip);
                ++next;
            }
            if (next >= n)
                loop.quit();
        });
        slices.start();
        loop.exec();
    }
    settle();
    const double listing = seconds(t);
    const bool lastSelected = box->listIndex() == n - 1;

    // Sort by address, as a click on the heading does.
    t.restart();
    box->setSortedColumn(1);
    box->sortRows();
    settle();
    const double sort = seconds(t);

    // Remove the first half: selected, asked (OK), removed.
    moToolbox::AlertSeam::get().beforeShow = [](QMessageBox *box) {
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    };
    box->setListIndex(-1);
    box->selectionModel()->select(QItemSelection(box->model()->index(0, 0), box->model()->index(n / 2 - 1, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    t.restart();
    w->Bounce_Remove();
    settle();
    const double removal = seconds(t);
    moToolbox::AlertSeam::get().beforeShow = nullptr;
    const int afterRemoval = list->rowCount();

    // Remove every other row of what is left (rows in many runs, as exported rows may lie).
    QList<int> scattered;
    for (int r = 0; r < list->rowCount(); r += 2)
        scattered << r;
    t.restart();
    list->removeRowsAt(scattered);
    settle();
    const double scatteredRemoval = seconds(t);

    // Re-mark for a new bounce limit, in slices with the progress window.
    t.restart();
    {
        QEventLoop loop;
        QObject::connect(w->remarkJob(), &BounceListRemark::finished, &loop, &QEventLoop::quit);
        w->Popup_BounceLimit()->setListIndex(w->Popup_BounceLimit()->listIndex() == 2 ? 3 : 2);
        if (w->remarkJob()->isRunning())
            loop.exec();
    }
    settle();
    const double remark = seconds(t);

    std::printf("%9d rows: model alone %.3f s | through the window: listing %.3f s (%.2f x model, last row %s), "
                "sort %.3f s, remove half %.3f s (%d left), remove every other row %.3f s (%d left), re-mark %.3f s\n",
                n, model, listing, listing / model, lastSelected ? "selected" : "NOT selected", sort, removal,
                afterRemoval, scatteredRemoval, list->rowCount(), remark);
    std::fflush(stdout);
    // The list is a changed document; closing does not ask here.
    w->Document_HasChanged(false);
    w->close();
    delete w;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir *home = benchHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Main app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    run(n / 4);
    run(n);
    delete home;
    return 0;
}
