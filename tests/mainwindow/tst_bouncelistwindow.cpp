#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <optional>

#include "base/Clock.h"
#include "base/FileLook.h"
#include "base/FileTypes.h"
#include "app/Main.h"
#include "app/MainCommands.h"
#include "bouncelist/BounceListModel.h"
#include "bouncelist/BounceListRemark.h"
#include "mainwindow/BounceListView.h"
#include "dredge/DredgeJob.h"
#include "engine/BounceEngine.h"
#include "mainwindow/Dlg_Main.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "session/AccountRecord.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ClipboardText.h"
#include "ui/Dlg_Progress.h"
#include "support/WindowDoors.h"
#include "ui/FileChooser.h"
#include "ui/ListBox.h"
#include "ui/ControlHelpers.h"
#include "ui/Menu.h"
#include "ui/Toolbar_Main.h"
#include "ui/cColoredCountLabel.h"
#include "support/CountingClipboard.h"
#include "support/FieldMenuCheck.h"
#include "support/FifoInTheWay.h"
#include "support/TestFiles.h"
#include "support/TimeBound.h"
#include "support/SampleBounces.h"

namespace {
QStringList addresses(const ListBox *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->cell(r, 1);
    return out;
}

class Dlg_Progress *visibleProgressWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = dynamic_cast<class Dlg_Progress *>(top); p && p->isVisible())
            return p;
    return nullptr;
}

bool runDredge(Dlg_Main &w, const std::function<void()> &start)
{
    QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
    start();
    return done.wait(30000);
}

using WindowDoors::chooseInFileDialog;

} // namespace

// The bounce list inside the document window: dredging, drops, the Select menu, the limit and removal.
class TestBounceListWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gFileTypes::_Initialize();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    }

    // The entries label grows to the left, its right edge kept, so that large numbers show whole.
    void entriesLabelShowsLargeNumbersWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << "2 entries";
        QTest::newRow("a million") << "1,000,000 entries";
        QTest::newRow("ten million") << "10,000,000 entries";
        QTest::newRow("the most rows") << "2,147,483,647 entries";
    }
    void entriesLabelShowsLargeNumbersWhole()
    {
        QFETCH(QString, text);
        Dlg_Main w;
        QLabel *label = w.ST_BounceCount();
        const QRect designed = label->geometry();
        label->setText(text);
        widenLabelToItsText(label);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QCOMPARE(label->geometry().right(), designed.right());
        QCOMPARE(label->width(), qMax(designed.width(), label->sizeHint().width()));
        QVERIFY(label->geometry().left() > w.BB_Delete()->geometry().right());
    }

    // Totals listed through the window show whole on the badges and in the entries label. The label's
    // font is enlarged so that two rows already need more than its designed width.
    void countsShowWholeThroughTheWindow_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("ten million") << qint64(10'000'000) << "10,000,000";
        QTest::newRow("2^32") << qint64(4'294'967'296) << "4,294,967,296";
        QTest::newRow("the highest count") << BounceListModel::kMostCount
                                           << "4,294,967,298";
    }
    void countsShowWholeThroughTheWindow()
    {
        QFETCH(qint64, count);
        QFETCH(QString, badge);
        Dlg_Main w;
        QLabel *label = w.ST_BounceCount();
        QFont large = label->font();
        large.setPointSize(40);
        label->setFont(large);
        const int right = label->geometry().right();
        BounceListModel *list = w.bounceList();
        const QDateTime when(QDate(2026, 12, 14), QTime(9, 0));
        list->Bounce_AddToList("hard@example.org", "Hard\tUnknown user", when, count, false, BounceListModel::DailyLog::Skip);
        list->Bounce_AddToList("soft@example.org", "Soft\tMailbox full", when, count, false, BounceListModel::DailyLog::Skip);

        QTRY_COMPARE(label->text(), QStringLiteral("2 entries"));
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
        QCOMPARE(label->geometry().right(), right);
        auto *hard = w.findChild<cColoredCountLabel *>("CV_HardBounces");
        auto *soft = w.findChild<cColoredCountLabel *>("CV_SoftBounces");
        auto *repeating = w.findChild<cColoredCountLabel *>("CV_Duplicates");
        QCOMPARE((QStringList{hard->FormattedCount(), soft->FormattedCount()}), (QStringList{badge, badge}));
        QCOMPARE(repeating->FormattedCount().remove(',').toLongLong(), 2 * (count - 1));
        for (cColoredCountLabel *plate : {hard, soft, repeating}) {
            // The white figures end before the plate's right edge: its last five columns hold no ink.
            const QImage drawn = plate->grab().toImage();
            const auto inkIn = [&drawn](int fromX, int toX) {
                int ink = 0;
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = fromX; x < toX; ++x) {
                        const QColor c = drawn.pixelColor(x, y);
                        ink += qMin(c.red(), qMin(c.green(), c.blue())) > 160;
                    }
                return ink;
            };
            QVERIFY2(inkIn(0, drawn.width()) > 0, qPrintable(plate->objectName()));
            // Nor does the strip that holds the plate cut it off.
            QVERIFY2(plate->geometry().right() < plate->parentWidget()->width(), qPrintable(plate->objectName()));
            QVERIFY2(inkIn(drawn.width() - 5, drawn.width()) == 0, qPrintable(plate->objectName()));
        }
    }

    void dredgedMailboxFillsTheList()
    {
        QTemporaryDir dir;
        const QString mbox = TestFiles::write(dir.filePath("bounces.mbox"),
                                              SampleBounces::dsn("ann@example.com", "5.1.1")
                                                  + SampleBounces::dsn("bob@example.org", "4.2.2")
                                                  + SampleBounces::dsn("ann@example.com", "5.1.1"));
        Dlg_Main w;
        QVERIFY(runDredge(w, [&] { w.Dredge_File(mbox); }));
        ListBox *list = w.LB_BounceList();
        QCOMPARE(addresses(list), (QStringList{"ann@example.com", "bob@example.org"}));
        QCOMPARE((QStringList{list->cell(0, 0), list->cell(0, 4), list->cell(1, 0), list->cell(1, 4)}),
                 (QStringList{"Hard", "2", "Soft", "1"}));
        // Each row shows its kind's picture.
        const QPixmap hard = list->rowPicture(0), soft = list->rowPicture(1);
        QVERIFY(!hard.isNull() && !soft.isNull());
        QVERIFY(hard.toImage() != soft.toImage());
        QCOMPARE(w.ST_BounceCount()->text(), QStringLiteral("2 entries"));
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));
        QVERIFY(w.POP3_ProgressBar()->isHidden());
        QVERIFY(w.ToolbarMain()->ExportButton->isEnabled());
        QVERIFY(w.changed());
        QCOMPARE((QStringList{w.findChild<cColoredCountLabel *>("CV_HardBounces")->FormattedCount(),
                              w.findChild<cColoredCountLabel *>("CV_SoftBounces")->FormattedCount(),
                              w.findChild<cColoredCountLabel *>("CV_Duplicates")->FormattedCount()}),
                 (QStringList{"2", "1", "1"}));
    }

    // From a Text File given what is not a file says what it is, as a document's open does, and reads
    // nothing: a FIFO is neither waited on nor put aside.
    void textFileThatIsNoFileIsSaid_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // %1 the file chosen
        QTest::newRow("a FIFO") << "FIFO" << "\u201c%1\u201d is a named pipe (FIFO), not a file.";
        QTest::newRow("a socket") << "socket" << "\u201c%1\u201d is a socket, not a file.";
        QTest::newRow("a link to a device") << "device" << "\u201c%1\u201d is a device, not a file.";
    }
    void textFileThatIsNoFileIsSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString file = dir.filePath("bounces.txt");
        std::optional<FifoInTheWay> fifo;
        if (kind == QLatin1String("FIFO"))
            fifo.emplace(file);
        else
            TestFiles::special(file, kind);
        QStringList alerts;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            alerts << box->text() + QLatin1Char('\n') + box->informativeText();
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
        const auto unseam = qScopeGuard([] { moToolbox::AlertSeam::get().beforeShow = nullptr; });
        Dlg_Main w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy finished(w.dredgeJob(), &DredgeJob::finished);
        QTimer::singleShot(0, [&] { chooseInFileDialog(file); });
        Menu().dispatch(Menu().find(QStringLiteral("DredgeMenuFromTextFile")));
        QTRY_COMPARE_WITH_TIMEOUT(alerts.size(), 1, TimeBound::ms(10000));
        QCOMPARE(alerts.first(), QStringLiteral("An unexpected error has occurred.\n") + TextCatalog::fill(said, file));
        QVERIFY(!w.dredgeJob()->isRunning());
        // The dredge that tried it ended with nothing read and nothing passed over: the alert said it.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toString(), QString());
        QCOMPARE(w.dredgeJob()->skippedFiles(), 0);
        QCOMPARE(w.bounceList()->rowCount(), 0);
        if (fifo) {
            QVERIFY(!fifo->blocked());
            QVERIFY(fifo->inPlace());
        }
    }

    // A report naming many recipients lists them in one insertion, a recipient named again counted on its
    // row; every log line reaches the document's log at once, and the Log tab and the counters with the
    // window's next update.
    void reportListsItsRowsInOneInsertion()
    {
        QByteArray report = "From: MAILER-DAEMON@mx.example.com\r\nSubject: Undelivered Mail\r\n"
                            "Content-Type: multipart/report; report-type=delivery-status; boundary=\"B\"\r\n\r\n"
                            "--B\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.com\r\n";
        for (int i = 0; i < 40; ++i)
            report += "\r\nFinal-Recipient: rfc822; user" + QByteArray::number(i % 30)
                + "@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n";
        report += "\r\n--B--\r\n";
        Dlg_Main w;
        w.show();
        BounceListModel *model = w.bounceList();
        model->Bounce_AddToList(QStringLiteral("user0@example.org"), QStringLiteral("Hard\tUnknown user"),
                                QDateTime(QDate(2026, 12, 1), QTime(9, 0)), 1, false, BounceListModel::DailyLog::Skip);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QVERIFY(w.POP3_GetMessage(report));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(w.LB_BounceList()->rowCount(), 30);
        const auto count = [model](const char *address) { return model->row(model->rowOf(QLatin1String(address))).count; };
        QCOMPARE((QList<qint64>{count("user0@example.org"), count("user9@example.org"), count("user10@example.org")}),
                 (QList<qint64>{3, 2, 1}));
        const QString log = w.documentLog();
        QCOMPARE(log.count(QStringLiteral("Address found: <")), 29);
        QCOMPARE(log.count(QStringLiteral("Duplicate Address: <")), 11);
        QTRY_COMPARE(w.ED_Log()->toPlainText(), QString(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QTRY_COMPARE(w.ST_BounceCount()->text(), QStringLiteral("30 entries"));
        QCOMPARE(w.findChild<cColoredCountLabel *>("CV_HardBounces")->FormattedCount(), QStringLiteral("41"));
    }

    void dropsOfFilesAndText()
    {
        QTemporaryDir dir;
        const QString one = TestFiles::write(dir.filePath("one.eml"), SampleBounces::dsn("cy@example.net", "5.1.1"));
        // A regular file is told by its content, whatever its name.
        const QString picture
            = TestFiles::write(dir.filePath("logo.png"), SampleBounces::dsn("no@example.net", "5.1.1"));
        Dlg_Main w;
        w.show();
        ListBox *list = w.LB_BounceList();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(one)});
        QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&files); }));
        QCOMPARE(addresses(list), (QStringList{"no@example.net", "cy@example.net"}));

        QMimeData text;
        text.setText(QString::fromUtf8(SampleBounces::dsn("dee@example.net", "5.1.1")));
        QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&text); }));
        QCOMPARE(addresses(list), (QStringList{"no@example.net", "cy@example.net", "dee@example.net"}));
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));

        // A file passed over as no text, or as no regular file, or gone, is said in the window.
        const QString scan = TestFiles::write(dir.filePath("scan.txt"), QByteArray(4096, '\0'));
        QVERIFY(runDredge(w, [&] { w.Dredge_File(scan); }));
        QTRY_COMPARE(w.StatusMessage()->text(), QStringLiteral("Idle... 'scan.txt' is not a text file: it was passed over."));
        QMimeData gone;
        gone.setUrls({QUrl::fromLocalFile(dir.filePath("gone.mbox"))});
        QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&gone); }));
        QTRY_COMPARE(w.StatusMessage()->text(),
                     QStringLiteral("Idle... 'gone.mbox' could not be read (it is gone, or closed to you): it was passed over."));
        const QString scanToo = TestFiles::write(dir.filePath("scan-2.txt"), QByteArray(4096, '\0'));
        QMimeData scans;
        scans.setUrls({QUrl::fromLocalFile(scan), QUrl::fromLocalFile(scanToo), QUrl::fromLocalFile(one)});
        QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&scans); }));
        QTRY_COMPARE(w.StatusMessage()->text(),
                     QStringLiteral("Idle... 2 files are not text files or could not be read: they were passed over (the Log tab names them)."));
    }

    // A drop of several files takes each by its content: a mailbox of an unknown extension, one without
    // an extension and a Maildir file whose name ends in its flags are all listed; what is passed over
    // (a FIFO, a file gone) is said.
    void mixedDropTakesEveryRegularFile()
    {
        QTemporaryDir dir;
        QByteArray four;
        for (const char *who : {"a1", "a2", "a3", "a4"})
            four += SampleBounces::dsn(QByteArray(who) + "@example.net", "5.1.1");
        QByteArray five;
        for (const char *who : {"b1", "b2", "b3", "b4", "b5"})
            five += SampleBounces::dsn(QByteArray(who) + "@example.net", "5.1.1");
        const QString one = TestFiles::write(dir.filePath("one.eml"), SampleBounces::dsn("cy@example.net", "5.1.1"));
        const QString year = TestFiles::write(dir.filePath("bounces.2026"), four);
        const QString noExtension = TestFiles::write(dir.filePath("Bounces"), five);
        const QString maildir = TestFiles::write(dir.filePath("cur/1702.M1P2.host:2,S"),
                                                 SampleBounces::dsn("md@example.net", "5.1.1"));
        const QString backup = TestFiles::write(dir.filePath("old.bak"), SampleBounces::dsn("bak@example.net", "5.1.1"));
        FifoInTheWay fifo(dir.filePath("pipe"));
        Dlg_Main w;
        w.show();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(year), QUrl::fromLocalFile(noExtension),
                       QUrl::fromLocalFile(dir.filePath("pipe")), QUrl::fromLocalFile(maildir),
                       QUrl::fromLocalFile(backup)});
        QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&files); }));
        QCOMPARE(w.bounceList()->rowCount(), 12);
        for (const char *listed : {"a1@example.net", "a4@example.net", "b5@example.net", "md@example.net", "bak@example.net"})
            QVERIFY2(w.bounceList()->rowOf(QLatin1String(listed)) >= 0, listed);
        QTRY_COMPARE(w.StatusMessage()->text(), QStringLiteral("Idle... 'pipe' is not a regular file: it was passed over."));
        QVERIFY(!fifo.blocked());
    }

    // A file dropped from a folder that does not answer (a network mount whose server stopped) is looked
    // at off the window's thread: the window answers meanwhile, and lists the file once it answers.
    void dropOfAFileThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        const QString stopped = dir.filePath("Stopped");
        const QString far = TestFiles::write(stopped + "/bounces.2026", SampleBounces::dsn("far@example.net", "5.1.1"));
        const auto gate = std::make_shared<QSemaphore>();
        const auto onWindowThread = std::make_shared<QAtomicInt>(0);
        QThread *window = QThread::currentThread();
        FileLook::setStandIn([gate, onWindowThread, window, stopped](const QString &looked) {
            if (!looked.startsWith(stopped))
                return;
            if (QThread::currentThread() == window)
                ++*onWindowThread;
            // Given up after a bound far above any machine: a look on the window's thread fails the row.
            gate->tryAcquire(1, int(TimeBound::ms(60000)));
        });
        const auto unstand = qScopeGuard([gate] {
            FileLook::setStandIn({});
            gate->release(100);
        });
        Dlg_Main w;
        w.show();
        QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(far)});
        QElapsedTimer clock;
        clock.start();
        w.bounceListView()->LB_BounceList_DropObject(&files);
        int ticks = 0;
        QTimer ticking;
        ticking.setInterval(0);
        connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
        ticking.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks > 20, int(TimeBound::ms(30000)));
        QVERIFY2(clock.elapsed() < TimeBound::ms(30000), "the window waited on the folder");
        QVERIFY(w.dredgeJob()->isRunning());
        QCOMPARE(w.bounceList()->rowCount(), 0);
        gate->release(100);
        QVERIFY(done.size() == 1 || done.wait(int(TimeBound::ms(60000))));
        QCOMPARE(addresses(w.LB_BounceList()), QStringList{"far@example.net"});
        QCOMPARE(onWindowThread->loadRelaxed(), 0);
    }

    void clipboardDredge()
    {
        Dlg_Main w;
        QGuiApplication::clipboard()->setText(QString::fromUtf8(SampleBounces::dsn("eve@example.com", "5.1.1")));
        QVERIFY(runDredge(w, [&] { w.Dredge_Handler(QStringLiteral("from clipboard")); }));
        QCOMPARE(addresses(w.LB_BounceList()), QStringList{"eve@example.com"});
        // The mail programs' commands read nothing.
        w.Dredge_Handler(QStringLiteral("From PowerMail..."));
        QCOMPARE(w.LB_BounceList()->rowCount(), 1);
    }

    // The program that holds the clipboard answers only while it runs: no menu refresh, listed batch,
    // activation or shortcut asks it anything; Paste Special, or Paste typed into a field, asks once
    // for the formats and reads the text of one format once. A silent owner, or one that offers text and
    // then sends none (a transfer that stalls), is said in the status line, and Paste stays on; a
    // clipboard found without text turns Paste Special off until the clipboard changes.
    void clipboardIsAskedOnlyWhenPasted_data()
    {
        QTest::addColumn<bool>("special"); // Paste Special, or Ctrl+V in the host field
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("owner"); // answers, silent or stalls
        QTest::addColumn<QStringList>("pasted");
        const QStringList two{"gil@example.com", "hal@example.com"};
        const QStringList text{"text/plain"};
        const QStringList texts{"text/plain;charset=utf-8", "text/plain"};
        QTest::newRow("Paste Special, text") << true << text << "answers" << two;
        QTest::newRow("Paste Special, a picture") << true << QStringList{"image/png"} << "answers" << QStringList{};
        QTest::newRow("Paste Special, a silent owner") << true << text << "silent" << QStringList{};
        QTest::newRow("Paste Special, a stalled transfer") << true << texts << "stalls" << QStringList{};
        QTest::newRow("Ctrl+V, text") << false << text << "answers" << QStringList{"gil@example.com"};
        QTest::newRow("Ctrl+V, a silent owner") << false << text << "silent" << QStringList{};
        QTest::newRow("Ctrl+V, a stalled transfer") << false << texts << "stalls" << QStringList{};
    }
    void clipboardIsAskedOnlyWhenPasted()
    {
        QFETCH(bool, special);
        QFETCH(QStringList, offered);
        QFETCH(QString, owner);
        QFETCH(QStringList, pasted);
        const bool silent = owner == QLatin1String("silent");
        const bool stalls = owner == QLatin1String("stalls");
        const QDateTime pinned = Clock::now();
        CountingClipboard held;
        held.offered = offered;
        held.text = pasted.join('\n');
        held.silent = silent;
        held.stalled = stalls;
        int fetched = 0; // the clipboard's data asked for at all
        const auto kept = std::exchange(ClipboardText::source(), [&](QClipboard::Mode) -> const QMimeData * {
            ++fetched;
            return &held;
        });
        const auto restore = qScopeGuard([&] {
            ClipboardText::source() = kept;
            Clock::setFixed(pinned);
        });
        QGuiApplication::clipboard()->clear(); // a change: the clipboard may hold text
        auto askedNothing = [&] { return fetched == 0 && held.asked == 0 && held.reads == 0; };

        Dlg_Main w;
        w.CK_SkipRules()->setChecked(true);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        MenuItem *pasteSpecial = Menu().find(QStringLiteral("EditPasteSpecial"));
        for (int i = 0; i < 100; ++i)
            Menu().refresh();
        QVERIFY(pasteSpecial->isEnabled());
        // Set the other way, the item shows that the batch's update refreshed the menus.
        pasteSpecial->setEnabled(false);
        QVERIFY(w.POP3_GetMessage(SampleBounces::dsn("ida@example.com", "5.1.1")));
        QTRY_VERIFY_WITH_TIMEOUT(pasteSpecial->isEnabled(), 30000);
        QLineEdit *field = w.ED_POPHostAddress();
        field->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, 30000);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier); // a shortcut: Copy, nothing selected
        QVERIFY2(askedNothing(), qPrintable(QStringLiteral("%1 %2 %3").arg(fetched).arg(held.asked).arg(held.reads)));

        QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
        if (special) {
            pasteSpecial->trigger();
        } else {
            field->clear();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(held.asked, 1);
        QCOMPARE(held.reads, pasted.isEmpty() && !stalls ? 0 : 1);
        if (special && !pasted.isEmpty())
            QVERIFY(done.wait(30000));
        QCOMPARE(addresses(w.LB_BounceList()), QStringList{"ida@example.com"} + (special ? pasted : QStringList{}));
        if (!special)
            QCOMPARE(field->text(), pasted.join(QString()));
        if (silent || stalls)
            QCOMPARE(w.StatusMessage()->text(), kStatus::kStatusClipboardNotAnswered());

        // What the read found keeps Paste Special on or turns it off, until the clipboard changes.
        Menu().refresh();
        QCOMPARE(pasteSpecial->isEnabled(), silent || stalls || !pasted.isEmpty());
        QGuiApplication::clipboard()->clear();
        Menu().refresh();
        QVERIFY(pasteSpecial->isEnabled());
        w.Document_HasChanged(false);
    }

    // The window's fields (a line edit, and the log's text edit) open the program's field menu without
    // asking the clipboard's owner anything; Paste chosen, or a middle click, reads once, and an owner
    // that does not answer is said in the status line.
    void fieldMenusAskOnlyWhenPasted()
    {
        HeldClipboard clipboard(QStringLiteral("gil@example.com"));
        Dlg_Main w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *host = w.ED_POPHostAddress();
        QTextEdit *log = w.ED_Log();
        log->setPlainText(QStringLiteral("a line of the log"));
        QMenu *menu = FieldMenuCheck::open(host);
        QVERIFY(menu);
        QCOMPARE(FieldMenuCheck::items(menu),
                 (QStringList{"Undo (off)", "Redo (off)", "-", "Cut (off)", "Copy (off)", "Paste", "Clear (off)", "-", "Select All (off)"}));
        menu->close();
        menu = FieldMenuCheck::open(log->viewport());
        QVERIFY(menu);
        QCOMPARE(FieldMenuCheck::items(menu), (QStringList{"Copy (off)", "-", "Select All"}));
        menu->close();
        QVERIFY(clipboard.askedNothing());

        QVERIFY(FieldMenuCheck::choose(FieldMenuCheck::open(host), QStringLiteral("Paste")));
        QCOMPARE(host->text(), QStringLiteral("gil@example.com"));
        QCOMPARE(clipboard.held->reads, 1);
        host->clear();
        FieldMenuCheck::middleClick(host);
        QCOMPARE(host->text(), QStringLiteral("gil@example.com"));
        QCOMPARE(clipboard.held->reads, 2);
        QCOMPARE(clipboard.fetched, (QList<QClipboard::Mode>{QClipboard::Clipboard, QClipboard::Selection}));

        // A middle click into a read-only field asks nothing; one whose owner stopped is said.
        FieldMenuCheck::middleClick(log->viewport());
        QCOMPARE(clipboard.held->reads, 2);
        clipboard.held->silent = true;
        host->clear();
        FieldMenuCheck::middleClick(host);
        QCOMPARE(host->text(), QString());
        QCOMPARE(w.StatusMessage()->text(), kStatus::kStatusClipboardNotAnswered());
        QCOMPARE(clipboard.held->reads, 2);
        w.Document_HasChanged(false);
    }

    // A megabyte pasted into each settings field (a list of addresses the program exported) puts in
    // what the field takes: a host name with its port, an account ID, a password, a mailbox name. The
    // window lays no megabyte out, and its status line says the cut. An account or a document whose
    // field is longer (saved before fields had limits) opens whole.
    void bigPasteIsCutToEachSettingsField()
    {
        Dlg_Main w;
        w.TabPanel1()->setValue(1);
        w.Popup_POPType()->setListIndex(2); // IMAP: the mailbox field is on
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString megabyte;
        for (int i = 0; megabyte.size() < 1024 * 1024; ++i)
            megabyte += QStringLiteral("member%1@example.org ").arg(i);
        HeldClipboard clipboard(megabyte);
        const std::pair<QLineEdit *, int> fields[] = {
            {w.ED_POPHostAddress(), 259}, {w.ED_POPUserID(), 1024}, {w.ED_POPPassword(), 1024}, {w.ED_IMAPMailBox(), 1024}};
        for (const auto &[field, held] : fields) {
            field->clear();
            w.StatusMessage()->clear();
            QElapsedTimer clock;
            clock.start();
            QVERIFY(FieldMenuCheck::choose(FieldMenuCheck::open(field), QStringLiteral("Paste")));
            QVERIFY2(clock.elapsed() < TimeBound::ms(30000), qPrintable(QString::number(clock.elapsed()) + " ms"));
            QCOMPARE(field->text(), megabyte.left(held));
            QCOMPARE(w.StatusMessage()->text(), kStatus::kStatusTextCutToField());
        }

        AccountRecord kept;
        kept.host = QStringLiteral("h").repeated(400);
        kept.userId = QStringLiteral("u").repeated(2000);
        kept.password = QStringLiteral("p").repeated(2000);
        kept.typeRow = 2;
        kept.mailbox = QStringLiteral("m").repeated(2000);
        w.Account_ToPanel(kept);
        QCOMPARE(w.Account_FromPanel(QString()).host, kept.host);
        QCOMPARE(w.Account_FromPanel(QString()).userId, kept.userId);
        QCOMPARE(w.Account_FromPanel(QString()).password, kept.password);
        QCOMPARE(w.Account_FromPanel(QString()).mailbox, kept.mailbox);
        w.Document_HasChanged(false);
    }

    // Each file dialog of the program (Open, Save As, Export, From a Text File) is the kind whose side
    // bar takes no drag from another program: a program that stopped is asked nothing, and costs no wait.
    void fileDialogsTakeNoDragFromAnotherProgram_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Open") << "Open";
        QTest::newRow("Save As") << "Save As";
        QTest::newRow("Export") << "Export";
        QTest::newRow("From a Text File") << "From a Text File";
    }
    void fileDialogsTakeNoDragFromAnotherProgram()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        Dlg_Main w;
        w.show();
        CountingClipboard data;
        data.offered = QStringList{QStringLiteral("text/uri-list")};
        data.links = {QUrl::fromLocalFile(dir.path())};
        data.silent = true;
        const QDateTime before = Clock::now();
        bool dragged = false;
        std::function<void()> drag = [&] {
            auto *dialog = qobject_cast<FileChooser *>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, drag);
                return;
            }
            if (auto *sideBar = dialog->findChild<QAbstractItemView *>(QStringLiteral("places"))) {
                const QPoint at = sideBar->viewport()->rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(sideBar->viewport(), &enter);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(sideBar->viewport(), &drop);
                dragged = true;
            }
            dialog->reject();
        };
        QTimer::singleShot(0, drag);
        if (command == QLatin1String("Open"))
            MainCommandLinks::get().chooseDocument();
        else if (command == QLatin1String("Save As"))
            Dlg_Main::saveDialog()(&w, QStringLiteral("Untitled.qrv"));
        else if (command == QLatin1String("Export"))
            Dlg_Main::exportFileChooser()(&w, QStringLiteral("Bounces.txt"));
        else
            w.Dredge_Handler(Multilingua::kFromTextFileMenu());
        QVERIFY(dragged);
        QCOMPARE(data.asked, 0);
        QCOMPARE(data.reads, 0);
        QCOMPARE(Clock::now(), before);
    }

    // A drag's data is one question to the program it comes from: read as the drag enters, kept through
    // its moves and its drop. A program that does not answer is said in the status line, once.
    void dropReadsItsDataOnce_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<QStringList>("listed");
        const QStringList filesAndPaths{"text/uri-list", "text/plain"};
        QTest::newRow("files") << filesAndPaths << false << QStringList{"cy@example.net"};
        QTest::newRow("text") << QStringList{"text/plain;charset=utf-8", "text/plain"} << false << QStringList{"dee@example.net"};
        QTest::newRow("a program that stops") << filesAndPaths << true << QStringList{};
    }
    void dropReadsItsDataOnce()
    {
        QFETCH(QStringList, offered);
        QFETCH(bool, stalled);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        const QString one = TestFiles::write(dir.filePath("one.eml"), SampleBounces::dsn("cy@example.net", "5.1.1"));
        Dlg_Main w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        CountingClipboard data;
        data.offered = offered;
        data.links = {QUrl::fromLocalFile(one)};
        data.text = offered.contains("text/uri-list") ? one : QString::fromUtf8(SampleBounces::dsn("dee@example.net", "5.1.1"));
        data.stalled = stalled;
        int beeps = 0; // the status line beeps as it says a failure
        moToolbox::AlertSeam::get().beep = [&] { ++beeps; };
        const auto quiet = qScopeGuard([] { moToolbox::AlertSeam::get().beep = {}; });
        QWidget *target = w.LB_BounceList()->viewport();
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QCOMPARE(enter.isAccepted(), !stalled);
        for (int i = 0; i < 3; ++i) {
            QDragMoveEvent move(at + QPoint(i, i), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        }
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (stalled) {
            QApplication::sendEvent(target, &drop);
            QCOMPARE(w.StatusMessage()->text(), kStatus::kStatusDropNotAnswered());
        } else {
            QVERIFY(runDredge(w, [&] { QApplication::sendEvent(target, &drop); }));
        }
        QCOMPARE(drop.isAccepted(), !stalled);
        QCOMPARE(beeps, stalled ? 1 : 0);
        QCOMPARE(data.reads, 1);
        QCOMPARE(addresses(w.LB_BounceList()), listed);
        w.Document_HasChanged(false);
    }

    // A list of the user's own, pasted with Paste Special or dredged from a text file, is listed whole
    // (past what one message of a mailbox may list), each address once, in slices: the progress window
    // shows and the window answers while rows come in. Dredged again, every address counts twice.
    void ownListsAreListedWhole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("status"); // in the progress window
        QTest::addColumn<bool>("bytes"); // the clipboard's owner gives UTF-8 bytes, not a decoded text
        QTest::newRow("Paste Special, one a line")
            << "EditPasteSpecial" << "\n" << "Extracting the bounces e-mail addresses from the clipboard..." << false;
        QTest::newRow("Paste Special, one a line, UTF-8 bytes")
            << "EditPasteSpecial" << "\n" << "Extracting the bounces e-mail addresses from the clipboard..." << true;
        QTest::newRow("From a Text File, comma-separated")
            << "DredgeMenuFromTextFile" << ", " << "Extracting the bounces e-mail addresses from 'addresses.txt'..."
            << false;
    }
    void ownListsAreListedWhole()
    {
        QFETCH(QString, command);
        QFETCH(QString, separator);
        QFETCH(QString, status);
        QFETCH(bool, bytes);
        constexpr int kCount = 2500;
        QStringList expected;
        for (int i = 0; i < kCount; ++i)
            expected << QStringLiteral("user%1@example.com").arg(i);
        const QString text = expected.join(separator) + QLatin1Char('\n');
        QTemporaryDir dir;
        const QString file = TestFiles::write(dir.filePath("addresses.txt"), text.toUtf8());
        QGuiApplication::clipboard()->setText(text);
        std::optional<HeldClipboard> held;
        if (bytes)
            held.emplace(text, QStringList{QStringLiteral("text/plain;charset=utf-8")});

        Dlg_Main w;
        w.CK_SkipRules()->setChecked(true);
        w.show();
        w.dredgeJob()->setSliceMilliseconds(0);
        BounceListModel *model = w.bounceList();
        for (int round = 1; round <= 2; ++round) {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // Turns of the event loop while the dredge runs, and what they saw of it.
            int turns = 0;
            int partlyListed = 0;
            QString progressStatus;
            QTimer turn;
            turn.setInterval(0);
            connect(&turn, &QTimer::timeout, [&] {
                ++turns;
                const int rows = model->rowCount();
                partlyListed += round == 1 && rows > 0 && rows < kCount;
                if (visibleProgressWindow() && !w.POP3_ProgressBar()->isHidden())
                    progressStatus = visibleProgressWindow()->ST_Status()->text();
            });
            turn.start();
            QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
            if (command == QLatin1String("DredgeMenuFromTextFile"))
                QTimer::singleShot(0, [&] { chooseInFileDialog(file); });
            Menu().dispatch(Menu().find(command));
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
            turn.stop();
            QCOMPARE(done.at(0).at(0).toBool(), false);
            QCOMPARE(model->rowCount(), kCount);
            QStringList listed;
            for (int r = 0; r < model->rowCount(); ++r) {
                listed << model->row(r).address;
                QCOMPARE(model->row(r).count, qint64(round));
            }
            listed.sort();
            QStringList sorted = expected;
            sorted.sort();
            QCOMPARE(listed, sorted);
            QVERIFY2(turns > 10, qPrintable(QString::number(turns)));
            QCOMPARE(progressStatus, status);
            if (round == 1)
                QVERIFY(partlyListed > 0);
            QTRY_VERIFY_WITH_TIMEOUT(!visibleProgressWindow(), 30000);
            QVERIFY(w.POP3_ProgressBar()->isHidden());
            QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));
            QVERIFY(!w.ED_Log()->toPlainText().contains(QLatin1String("Budget of one message")));
        }
        if (held) // each paste read the owner's bytes, which only the dredge decoded
            QCOMPARE(held->held->readTypes, QList<QMetaType>(2, QMetaType::fromType<QByteArray>()));
        w.Document_HasChanged(false);
    }

    // Mail past the budget of one message, pasted, dropped or read from a file, ends its dredge with the
    // cut said in the status line, as well as in the log.
    void budgetCutIsSaidInTheStatusLine_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("pasted") << "pasted";
        QTest::newRow("dropped") << "dropped";
        QTest::newRow("a file") << "a file";
    }
    void budgetCutIsSaidInTheStatusLine()
    {
        QFETCH(QString, source);
        QString mail = QStringLiteral("From: desk@example.com\nSubject: our list\n\n");
        for (int i = 0; i < 2500; ++i)
            mail += QStringLiteral("member%1@example.com\n").arg(i);
        QTemporaryDir dir;
        const QString file = TestFiles::write(dir.filePath("list.eml"), mail.toUtf8());
        Dlg_Main w;
        w.CK_SkipRules()->setChecked(true);
        w.show();
        if (source == QLatin1String("pasted")) {
            QGuiApplication::clipboard()->setText(mail);
            QVERIFY(runDredge(w, [&] { w.Dredge_Clipboard(); }));
        } else if (source == QLatin1String("dropped")) {
            QMimeData text;
            text.setText(mail);
            QVERIFY(runDredge(w, [&] { w.bounceListView()->LB_BounceList_DropObject(&text); }));
        } else {
            QVERIFY(runDredge(w, [&] { w.Dredge_File(file); }));
        }
        QCOMPARE(w.LB_BounceList()->rowCount(), int(BounceEngine::kMessageAddresses));
        QCOMPARE(w.StatusMessage()->text(),
                 QStringLiteral("Idle... The budget of one message cut 1 message(s): the Log tab says where."));
        QVERIFY(w.documentLog().contains(QLatin1String("Budget of one message spent")));
        w.Document_HasChanged(false);
    }

    void toolbarDredgeMenu()
    {
        Dlg_Main w;
        QMenu *menu = w.ToolbarMain()->DredgeButton->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("From a Text File..."));
        QGuiApplication::clipboard()->setText(QString::fromUtf8(SampleBounces::dsn("fay@example.com", "5.1.1")));
        QVERIFY(runDredge(w, [&] { menu->actions().at(1)->trigger(); }));
        QCOMPARE(addresses(w.LB_BounceList()), QStringList{"fay@example.com"});
    }

    void cancelInTheProgressWindow()
    {
        QTemporaryDir dir;
        QByteArray big;
        for (int i = 0; i < 400; ++i)
            big += SampleBounces::dsn("user" + QByteArray::number(i) + "@example.com", "5.1.1");
        const QString mbox = TestFiles::write(dir.filePath("big.mbox"), big);
        Dlg_Main w;
        w.dredgeJob()->setSliceMilliseconds(1);
        QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
        QSignalSpy started(w.dredgeJob(), &DredgeJob::progressChanged);
        w.Dredge_File(mbox);
        // The chosen file is tried off the window's thread before the job takes it.
        QVERIFY(started.wait(int(TimeBound::ms(30000))));
        auto progressWindow = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *p = dynamic_cast<class Dlg_Progress *>(top); p && p->isVisible())
                    return p;
            return static_cast<class Dlg_Progress *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(progressWindow(), 30000);
        QVERIFY(progressWindow()->PB_Cancel()->isVisible());
        progressWindow()->PB_Cancel()->click();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 30000);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QVERIFY(w.LB_BounceList()->rowCount() < 400);
        QVERIFY(!progressWindow());
        QVERIFY(w.POP3_ProgressBar()->isHidden());
        QCOMPARE(w.StatusMessage()->text(), QStringLiteral("Idle..."));
    }

    void selectMenuLimitAndRemoval()
    {
        Dlg_Main w;
        for (int i = 0; i < 3; ++i)
            w.POP3_GetMessage(
                SampleBounces::dsn("ann@example.com", "5.1.1").replace("\n", "\r\n"));
        w.POP3_GetMessage(
            SampleBounces::dsn("bob@example.org", "4.2.2").replace("\n", "\r\n"));
        ListBox *list = w.LB_BounceList();
        QCOMPARE(list->rowCount(), 2);

        QMenu *menu = w.BevelButton1()->menu();
        QVERIFY(menu);
        QAction *all = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("All"))
                all = a;
        QVERIFY(all);
        w.Document_HasChanged(false);
        all->trigger();
        QVERIFY(list->cellCheck(0, 0) && list->cellCheck(1, 0));
        QVERIFY(w.changed());

        // Limit 3: the row at 3 keeps its mark, the Soft row below it loses its own.
        w.Popup_BounceLimit()->setListIndex(2);
        QCOMPARE(w.Popup_BounceLimit()->text(), QStringLiteral("3"));
        QVERIFY(list->cellCheck(0, 0));
        QVERIFY(!list->cellCheck(1, 0));

        // Removal asks; OK removes the selected row.
        int asked = 0;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            ++asked;
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        };
        list->setListIndex(1);
        QVERIFY(w.BB_Delete()->isEnabled());
        w.BB_Delete()->click();
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QCOMPARE(asked, 1);
        QCOMPARE(addresses(list), QStringList{"ann@example.com"});
        QTRY_COMPARE(w.ST_BounceCount()->text(), QStringLiteral("1 entry"));
        QVERIFY(!w.bounceList()->containsAddress(QStringLiteral("bob@example.org")));
    }

    // While the remove question is open a dredge goes on listing, and each listing selects its row:
    // OK removes exactly the rows selected before the question.
    void removeWhileADredgeLists()
    {
        QTemporaryDir dir;
        QByteArray big;
        for (int i = 0; i < 300; ++i)
            big += SampleBounces::dsn("user" + QByteArray::number(i) + "@example.com", "5.1.1");
        const QString mbox = TestFiles::write(dir.filePath("big.mbox"), big);
        Dlg_Main w;
        w.show();
        for (const char *a : {"ann@example.com", "bob@example.org", "cy@example.net"})
            w.POP3_GetMessage(SampleBounces::dsn(a, "5.1.1").replace("\n", "\r\n"));
        ListBox *list = w.LB_BounceList();
        QTest::qWait(0);
        list->setListIndex(0);
        list->setRowSelected(2, true);

        w.dredgeJob()->setSliceMilliseconds(1);
        QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
        w.Dredge_File(mbox);
        int listedWhileAsked = 0;
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            auto *poll = new QTimer(box);
            QObject::connect(poll, &QTimer::timeout, box, [&, box] {
                // OK once the dredge has listed and selected rows of its own.
                if (list->rowCount() > 20 && list->listIndex() > 2) {
                    listedWhileAsked = list->rowCount() - 3;
                    box->button(QMessageBox::Ok)->click();
                }
            });
            poll->start(2);
        };
        w.BB_Delete()->click();
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QVERIFY(listedWhileAsked > 0);
        QVERIFY(!w.bounceList()->containsAddress(QStringLiteral("ann@example.com")));
        QVERIFY(w.bounceList()->containsAddress(QStringLiteral("bob@example.org")));
        QVERIFY(!w.bounceList()->containsAddress(QStringLiteral("cy@example.net")));
        // One-millisecond slices make this dredge slow on purpose; give it room on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
        QCOMPARE(list->rowCount(), 1 + 300);
    }

    // A new bounce limit on a list longer than one slice marks it again in slices, with the progress
    // window, which closes at the end.
    void remarkInSlices()
    {
        Dlg_Main w;
        BounceListModel *model = w.bounceList();
        for (int i = 0; i < 40; ++i)
            model->Bounce_AddToList(QStringLiteral("u%1@x.org").arg(i), QStringLiteral("Soft\tFull"), QDateTime::currentDateTime(),
                                    i + 1, true, BounceListModel::DailyLog::Skip);
        w.remarkJob()->setSliceRows(10);
        QSignalSpy finished(w.remarkJob(), &BounceListRemark::finished);
        w.Popup_BounceLimit()->setListIndex(4);
        const qint64 limit = w.Popup_BounceLimit()->text().toLongLong();
        QVERIFY(w.remarkJob()->isRunning());
        QVERIFY(visibleProgressWindow());
        QVERIFY(!w.ProgressBar1()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QVERIFY(w.ProgressBar1()->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!visibleProgressWindow(), 30000);
        for (int r = 0; r < model->rowCount(); ++r)
            QCOMPARE(model->row(r).marked, model->row(r).count >= limit);
    }

    void closingStopsTheDredge()
    {
        QTemporaryDir dir;
        QByteArray big;
        for (int i = 0; i < 400; ++i)
            big += SampleBounces::dsn("user" + QByteArray::number(i) + "@example.com", "5.1.1");
        const QString mbox = TestFiles::write(dir.filePath("big.mbox"), big);
        Dlg_Main w;
        w.show();
        w.dredgeJob()->setSliceMilliseconds(1);
        QSignalSpy done(w.dredgeJob(), &DredgeJob::finished);
        // The chosen file is tried off the window's thread before the job takes it: the job's first slice
        // says so.
        QSignalSpy started(w.dredgeJob(), &DredgeJob::progressChanged);
        w.Dredge_File(mbox);
        QVERIFY(started.wait(int(TimeBound::ms(30000))));
        QVERIFY(w.dredgeJob()->isRunning());
        // The read is not ended unsaid: the close asks, naming it, and is told to stop it; a question
        // to save what it listed is told not to.
        QStringList asked;
        moToolbox::AlertSeam::get().beforeShow = [&asked](QMessageBox *box) {
            asked << box->text();
            QTimer::singleShot(0, box, [box] {
                for (QAbstractButton *b : box->buttons())
                    if (b->text().remove(QLatin1Char('&')) == kStandardButtons::kDoNotSaveBtn()
                        || b->text().remove(QLatin1Char('&')) == kStandardButtons::kStopBtn())
                        b->click();
            });
        };
        w.close();
        moToolbox::AlertSeam::get().beforeShow = nullptr;
        QVERIFY(!asked.isEmpty());
        QVERIFY2(asked.first().contains(QStringLiteral("big.mbox")), qPrintable(asked.first()));
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toBool(), true);
        QVERIFY(!w.dredgeJob()->isRunning());
        QVERIFY(w.LB_BounceList()->rowCount() < 400);
    }
};

int main(int argc, char **argv)
{
    Main app(argc, argv);
    TestBounceListWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bouncelistwindow.moc"
