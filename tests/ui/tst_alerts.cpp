/*
 * Puts the alert boxes and the progress window through their public calls and checks what a user
 * would get: result numbers, icons, texts, modality, geometry and the cancel flag. An alert call
 * blocks until its box is answered, so the tests that show one install a beforeShow hook in
 * AlertSeam, which inspects the box and queues a zero timer to answer it. The hooks are shared
 * state that outlives a test, so cleanup() empties them after each data row. The progress tests
 * work on the one window that Dlg_Progress() hands out, and close it at their end so that the next
 * test gets a blank one.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "base/ExceptionGuard.h"
#include "ui/Alerts.h"
#include "ui/AppLink.h"
#include "ui/DesktopLooks.h"
#include "ui/Dlg_Progress.h"

using moToolbox::AlertSeam;

namespace {

// Asks isHidden() rather than isVisible(), because isVisible() is also false for a button whose
// box is not on the screen yet; isHidden() tells only whether the button itself was hidden.
QList<QAbstractButton *> visibleButtons(QMessageBox *box)
{
    QList<QAbstractButton *> out;
    for (QAbstractButton *b : box->buttons()) {
        if (!b->isHidden())
            out << b;
    }
    return out;
}

// Matches the whole caption and finds hidden buttons too, which buttonsAndTexts() relies on. Gives
// null when nothing matches, so an answer named in a row of answers_data() must be the caption of
// a real button.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data fills the
// table for its namesake, which then runs once per row, and the reserved name cleanup runs after
// each of those runs.
class TestAlerts : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void answers_data();
    void answers();
    void icons_data();
    void icons();
    void iconsResolvedAtTheStart_data();
    void iconsResolvedAtTheStart();
    void buttonsAndTexts();
    void modalityFollowsTheWindow();
    void beepComesFirst();
    void confirmation_data();
    void confirmation();
    void saveAlert_data();
    void saveAlert();
    void invertAndHeight();

    void progressStartsBlank();
    void progressUpdateStatus_data();
    void progressUpdateStatus();
    void progressCancelButtonLayout();
    void progressCancelFlag();
    void progressRightToLeft();
};

// The hooks capture locals of the test that set them, many by reference. Left in place, they would
// be called by a later alert after those locals are gone.
void TestAlerts::cleanup()
{
    AlertSeam::get() = {};
    AppLink::get().statusRtl = {};
}

// The result is 1 for the action button, 2 for the alternate and 0 for Cancel. The two flags say
// whether the Cancel and alternate buttons are shown.
void TestAlerts::answers_data()
{
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<bool>("showAlternate");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qint64>("result");

    QTest::newRow("action") << true << true << "Save" << qint64(1);
    QTest::newRow("alternate") << true << true << "Don't Save" << qint64(2);
    QTest::newRow("cancel") << true << true << "Cancel" << qint64(0);
    QTest::newRow("escape with cancel") << true << true << "esc" << qint64(0);
    QTest::newRow("close box with cancel") << true << true << "close" << qint64(0);
    QTest::newRow("single button pressed") << false << false << "Save" << qint64(1);
    // With no Cancel button on show, Esc and the close box must still work and give 0, so that
    // dismissing a one-button alert differs from pressing its button, which gives 1.
    QTest::newRow("single button, escape") << false << false << "esc" << qint64(0);
    QTest::newRow("single button, close box") << false << false << "close" << qint64(0);
    QTest::newRow("alternate without cancel") << false << true << "Don't Save" << qint64(2);
}

void TestAlerts::answers()
{
    QFETCH(bool, showCancel);
    QFETCH(bool, showAlternate);
    QFETCH(QString, answer);
    QFETCH(qint64, result);

    AlertSeam::get().beforeShow = [answer](QMessageBox *box) {
        // The hook runs before the box is shown, so the answer is queued and arrives once the
        // box's own event loop is running. The box is the timer's context object, so a box that is
        // destroyed first takes the pending answer with it.
        QTimer::singleShot(0, box, [box, answer] {
            if (answer == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (answer == "close")
                box->close();
            else
                buttonWithText(box, answer)->click();
        });
    };
    const qint64 got = moToolbox::Interface_ShowAlert(3, "Title", "Save changes?", "", "Save", "Cancel",
                                                      "Don't Save", showCancel, showAlternate, nullptr, false);
    QCOMPARE(got, result);
}

// Kinds 0 to 3 each have an icon. A number on either side of that range, here 4 and -1, must still
// show the alert, only without an icon.
void TestAlerts::icons_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("note") << qint64(0) << int(QMessageBox::Information);
    QTest::newRow("caution") << qint64(1) << int(QMessageBox::Warning);
    QTest::newRow("stop") << qint64(2) << int(QMessageBox::Critical);
    QTest::newRow("question") << qint64(3) << int(QMessageBox::Question);
    QTest::newRow("4: none") << qint64(4) << int(QMessageBox::NoIcon);
    QTest::newRow("-1: none") << qint64(-1) << int(QMessageBox::NoIcon);
}

void TestAlerts::icons()
{
    QFETCH(qint64, kind);
    QFETCH(int, icon);
    // Starts at a value that is no icon. NoIcon is 0, so starting from 0 would let the "none" rows
    // pass even if the hook never ran.
    int seen = -1;
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        seen = box->icon();
        QTimer::singleShot(0, box, [box] { box->close(); });
    };
    moToolbox::Interface_ShowAlert(kind, "t", "m", "", "OK", "", "", false, false, nullptr, false);
    QCOMPARE(seen, icon);
}

void TestAlerts::iconsResolvedAtTheStart_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::newRow("note") << qint64(0);
    QTest::newRow("caution") << qint64(1);
    QTest::newRow("stop") << qint64(2);
    QTest::newRow("question") << qint64(3);
}

// The desktop's icon theme, looked up at the start: an alert later draws its icon from what was
// found then, though the theme's folder (a home on a share that stopped) cannot be read any more.
void TestAlerts::iconsResolvedAtTheStart()
{
    QFETCH(qint64, kind);
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QString theme = QDir(themes.path()).filePath(QStringLiteral("looks"));
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // One folder of scalable 48 pixel icons, good for sizes from 8 to 512, so the lookup finds the
    // picture whatever size in that range is asked for.
    index.write("[Icon Theme]\nName=looks\nDirectories=48x48\n\n"
                "[48x48]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n");
    index.close();
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The same red picture goes under all four names, so each kind in the table has an icon to
    // find and the test needs only one expected colour.
    for (const char *name : {"dialog-information", "dialog-warning", "dialog-error", "dialog-question"})
        QVERIFY(red.save(theme + QStringLiteral("/48x48/") + QLatin1String(name) + QStringLiteral(".png")));
    const QStringList paths = QIcon::themeSearchPaths();
    const QString name = QIcon::themeName();
    // The theme name and search paths belong to the whole process. The guard puts them back on
    // every way out, including the early return of a failed QVERIFY.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeName(name);
        QIcon::setThemeSearchPaths(paths);
    });
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("looks"));

    // The order matters: the icons are resolved while the theme's files exist, and the folder is
    // removed before the alert is shown. An alert that went back to the theme at that point would
    // not find the red picture.
    DesktopLooks::resolve();
    QVERIFY(themes.remove());
    QColor seen;
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        const QImage drawn = box->iconPixmap().toImage();
        // The middle pixel keeps clear of the edges, where scaling could blend the red with
        // transparency.
        seen = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
        QTimer::singleShot(0, box, [box] { box->close(); });
    };
    moToolbox::Interface_ShowAlert(kind, "t", "m", "", "OK", "", "", false, false, nullptr, false);
    QCOMPARE(seen, QColor(Qt::red));
}

// Captions for all three buttons are passed but both flags are false, so only "OK" may be on show
// while "Keep" exists as a hidden button. The texts carry markup to prove that it appears as typed
// and is not rendered.
void TestAlerts::buttonsAndTexts()
{
    QStringList visible;
    QString hiddenCancel;
    int messageFormat = -1, explanationFormat = -1;
    QString title, message, explanation;
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        // Visibility is read from the timer, once the box is up. Capturing the list by reference
        // is sound because the alert call does not return before the box is closed.
        QTimer::singleShot(0, box, [&visible, box] {
            for (QAbstractButton *b : visibleButtons(box))
                visible << b->text();
            box->close();
        });
        hiddenCancel = buttonWithText(box, "Keep") ? "Keep" : "";
        title = box->windowTitle();
        message = box->text();
        explanation = box->informativeText();
        messageFormat = box->textFormat();
        // QMessageBox has no accessor for this label, so it is found by the object name Qt gives
        // it. Qt creates it only when an informative text is set, so the alert here needs a
        // non-empty explanation.
        explanationFormat = box->findChild<QLabel *>("qt_msgbox_informativelabel")->textFormat();
    };
    moToolbox::Interface_ShowAlert(2, "Error", "<b>Spring.qrv</b>", "<i>server said</i>", "OK", "Keep", "Other",
                                   false, false, nullptr, false);
    QCOMPARE(visible, QStringList({"OK"}));
    QCOMPARE(hiddenCancel, QString("Keep"));
    QCOMPARE(title, QString("Error"));
    QCOMPARE(message, QString("<b>Spring.qrv</b>"));
    QCOMPARE(explanation, QString("<i>server said</i>"));
    QCOMPARE(messageFormat, int(Qt::PlainText));
    QCOMPARE(explanationFormat, int(Qt::PlainText));
}

// With a parent window the alert blocks that window only; with a null parent it blocks the whole
// application. Both values are noted in the hook, while the box still exists.
void TestAlerts::modalityFollowsTheWindow()
{
    QMainWindow window;
    window.show();
    QList<QPair<int, QWidget *>> seen;
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        seen << qMakePair(int(box->windowModality()), box->parentWidget());
        QTimer::singleShot(0, box, [box] { box->close(); });
    };
    moToolbox::Interface_ShowAlert(3, "t", "m", "", "OK", "", "", false, false, &window, false);
    moToolbox::Interface_ShowAlert(3, "t", "m", "", "OK", "", "", false, false, nullptr, false);
    QCOMPARE(seen.at(0).first, int(Qt::WindowModal));
    QCOMPARE(seen.at(0).second, &window);
    QCOMPARE(seen.at(1).first, int(Qt::ApplicationModal));
    QCOMPARE(seen.at(1).second, nullptr);
}

// The last argument of the alert asks for the beep. The first call passes true and logs "beep",
// then "shown"; the second passes false and logs "shown" alone, which gives the three events
// compared below.
void TestAlerts::beepComesFirst()
{
    QStringList events;
    AlertSeam::get().beep = [&] { events << "beep"; };
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        events << "shown";
        QTimer::singleShot(0, box, [box] { box->close(); });
    };
    moToolbox::Interface_ShowAlert(1, "t", "m", "", "OK", "", "", false, false, nullptr, true);
    moToolbox::Interface_ShowAlert(1, "t", "m", "", "OK", "", "", false, false, nullptr, false);
    QCOMPARE(events, QStringList({"beep", "shown", "shown"}));
}

// For a stream failure the code goes into the message, and the explanation is a sentence chosen by
// the code with the system's words on a line below it. The other kinds have a fixed message and do
// not show the code.
void TestAlerts::saveAlert_data()
{
    using Kind = SafeFile::Failure::Kind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");
    const QString unexpected = "An unexpected error has occurred.";
    QTest::newRow("full disk: the out-of-space row and the system's words")
        << int(Kind::Stream) << 103 << "No space left on device" << "Error 103 - Error creating file!"
        << "Not enough memory.\nNo space left on device";
    QTest::newRow("another stream code") << int(Kind::Stream) << 7 << "File too large"
                                         << "Error 7 - Error creating file!"
                                         << "An unexpected error has occurred. Please quit and restart the "
                                            "application.\nFile too large";
    // An empty reason must add no line break: the explanation for code 104 ends right after its
    // own sentence.
    QTest::newRow("a stream failure without words") << int(Kind::Stream) << 104 << "" << "Error 104 - Error creating file!"
                                                    << "File is in use.";
    // The reason "Permission denied" is handed over but must not appear; the text names the folder
    // instead, the "/tmp/x" that saveAlert() passes in.
    QTest::newRow("folder not writable") << int(Kind::NotWritable) << 0 << "Permission denied" << unexpected
                                         << "Destination directory '/tmp/x' has wrong privileges or is set as Read "
                                            "Only. Please repair privileges on your computer or set this folder as "
                                            "Read/Write.";
    QTest::newRow("no file") << int(Kind::NoFile) << 0 << "" << unexpected << "Error creating file!";
}

void TestAlerts::saveAlert()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QString, reason);
    QFETCH(QString, message);
    QFETCH(QString, explanation);
    QStringList seen;
    // Replaced with a function that does nothing, so the run makes no sound if the alert asks for
    // a beep.
    AlertSeam::get().beep = [] {};
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        seen << box->windowTitle() << box->text() << box->informativeText();
        QTimer::singleShot(0, box, [box] { box->close(); });
    };
    moToolbox::Interface_ShowSaveAlert({SafeFile::Failure::Kind(kind), code, "/tmp/x", reason});
    QCOMPARE(seen, (QStringList{"Error", message, explanation}));
}

// Only the OK button confirms. Esc and the close box count as Cancel, so dismissing the warning
// never agrees to it.
void TestAlerts::confirmation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK") << "ok" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("close box") << "close" << false;
}

void TestAlerts::confirmation()
{
    QFETCH(QString, answer);
    QFETCH(bool, confirmed);
    QWidget window;
    window.show();
    QString title;
    int icon = -1, modality = -1;
    AlertSeam::get().beforeShow = [&](QMessageBox *box) {
        title = box->windowTitle();
        icon = box->icon();
        modality = box->windowModality();
        QTimer::singleShot(0, box, [box, answer] {
            // The buttons are fetched by their standard role and not by caption, so the test does
            // not depend on how the platform words them.
            if (answer == "ok")
                box->button(QMessageBox::Ok)->click();
            else if (answer == "cancel")
                box->button(QMessageBox::Cancel)->click();
            else if (answer == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
    };
    // The call runs the box to its end and the hook fills title, icon and modality on the way, so
    // those can be compared only after this line.
    QCOMPARE(moToolbox::Interface_ConfirmWarning("Remove the selected rules?", &window), confirmed);
    QCOMPARE(title, QString("Warning"));
    QCOMPARE(icon, int(QMessageBox::Warning));
    QCOMPARE(modality, int(Qt::WindowModal));
}

void TestAlerts::invertAndHeight()
{
    QWidget dialog;
    auto *cancel = new QPushButton("Cancel", &dialog);
    auto *find = new QPushButton("Find", &dialog);
    cancel->setGeometry(200, 100, 80, 20);
    find->setGeometry(290, 100, 85, 20);
    // The buttons trade left edges and keep their own widths: Cancel goes from x 200 to 290 and
    // stays 80 wide, Find goes from 290 to 200 and stays 85 wide. A second call puts both back.
    moToolbox::Interface_InvertButtons(cancel, find);
    QCOMPARE(cancel->geometry(), QRect(290, 100, 80, 20));
    QCOMPARE(find->geometry(), QRect(200, 100, 85, 20));
    moToolbox::Interface_InvertButtons(cancel, find);
    QCOMPARE(cancel->geometry(), QRect(200, 100, 80, 20));
    QCOMPARE(find->geometry(), QRect(290, 100, 85, 20));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, moToolbox::Interface_InvertButtons(cancel, nullptr));

    // The height grows from 20 to 24 and the top moves up by 2, from 100 to 98, so the middle
    // stays at 110.
    moToolbox::Interface_SetButtonHeight(find);
    QCOMPARE(find->geometry(), QRect(290, 98, 85, 24));
    // The move up is not tied to the old height: a second call lifts the button again, from 98 to
    // 96. Call it once per button.
    moToolbox::Interface_SetButtonHeight(find);
    QCOMPARE(find->y(), 96);
    // Widgets of other kinds keep their geometry, even a check box, which is a QAbstractButton but
    // no QPushButton. Null is accepted and ignored.
    auto *label = new QLabel("x", &dialog);
    auto *check = new QCheckBox("x", &dialog);
    label->setGeometry(10, 10, 50, 20);
    check->setGeometry(10, 40, 50, 20);
    moToolbox::Interface_SetButtonHeight(label);
    moToolbox::Interface_SetButtonHeight(check);
    moToolbox::Interface_SetButtonHeight(nullptr);
    QCOMPARE(label->geometry(), QRect(10, 10, 50, 20));
    QCOMPARE(check->geometry(), QRect(10, 40, 50, 20));
}

void TestAlerts::progressStartsBlank()
{
    // The function has the same name as the class and hides it, so the type must be written with
    // the word class in front.
    class Dlg_Progress *p = Dlg_Progress();
    // While the window is open, a second call returns the same one and does not make another.
    QCOMPARE(Dlg_Progress(), p);
    QVERIFY(p->isVisible());
    QCOMPARE(p->windowTitle(), QString("Progress"));
    QCOMPARE(p->size(), QSize(400, 64));
    QVERIFY(!(p->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(p->windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(p->ProgressBar1()->geometry(), QRect(16, 14, 364, 18));
    // A maximum of 0 is how a QProgressBar shows that it is busy without a known length.
    QCOMPARE(p->ProgressBar1()->maximum(), 0);
    QCOMPARE(p->ProgressBar1()->value(), 0.0);
    QCOMPARE(p->ST_Status()->text(), QString(" "));
    QCOMPARE(p->ST_Status()->geometry(), QRect(16, 39, 364, 16));
    QCOMPARE(p->ST_Status()->textFormat(), Qt::PlainText);
    // The Cancel button exists but lies beyond the window's right edge.
    QCOMPARE(p->PB_Cancel()->geometry(), QRect(422, 11, 90, 24));
    QCOMPARE(p->PB_Cancel()->text(), QString("Cancel"));
    QVERIFY(!p->isCancelled());
    p->close();
}

// The value is done / total * 100: 50 of 200 gives 25, and 1 of 3 gives 33.33..., which must keep
// its fraction and not be rounded to a whole number.
void TestAlerts::progressUpdateStatus_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<double>("value");
    QTest::newRow("a quarter") << qint64(200) << qint64(50) << 25.0;
    QTest::newRow("a third") << qint64(3) << qint64(1) << 100.0 / 3.0;
    QTest::newRow("all") << qint64(100) << qint64(100) << 100.0;
}

void TestAlerts::progressUpdateStatus()
{
    QFETCH(qint64, total);
    QFETCH(qint64, done);
    QFETCH(double, value);
    class Dlg_Progress *p = Dlg_Progress();
    p->ProgressBar1()->setMaximum(100);
    p->UpdateStatus("Downloading", total, done);
    QCOMPARE(p->ProgressBar1()->value(), value);
    QCOMPARE(p->ST_Status()->text(), QString("Downloading"));
    QCOMPARE(p->ProgressBar1()->maximum(), 100);
    p->close();

    // A fresh window counts up by one and stays indeterminate.
    p = Dlg_Progress();
    p->UpdateStatus("step");
    QCOMPARE(p->ProgressBar1()->value(), 1.0);
    QCOMPARE(p->ProgressBar1()->maximum(), 0);
    // The qualified call reads the underlying Qt bar and not the window's own bar type, whose
    // value is a double, so both are known to agree on the busy state.
    QCOMPARE(p->ProgressBar1()->QProgressBar::maximum(), 0);
    // A total of 0 has no finite share; the window carries on.
    p->ProgressBar1()->setMaximum(100);
    // In floating point 0 / 0 is not a number and 5 / 0 is infinite. Neither may reach the Qt bar
    // as a negative value.
    p->UpdateStatus("x", 0, 0);
    p->UpdateStatus("x", 0, 5);
    QVERIFY(p->ProgressBar1()->QProgressBar::value() >= 0);
    p->close();
}

// Showing the button narrows the bar from 364 to 260 and puts the button at x 290. Its right edge
// is then 290 + 90 = 380, just where the full bar ended (16 + 364).
void TestAlerts::progressCancelButtonLayout()
{
    class Dlg_Progress *p = Dlg_Progress();
    p->ShowCancelButton(true);
    QVERIFY(p->PB_Cancel()->isVisible());
    QCOMPARE(p->PB_Cancel()->geometry(), QRect(290, 13, 90, 24));
    QCOMPARE(p->ProgressBar1()->width(), 260);
    // Asking again for a button already on show must not narrow the bar a second time.
    p->ShowCancelButton(true);
    QCOMPARE(p->PB_Cancel()->geometry(), QRect(290, 13, 90, 24));
    QCOMPARE(p->ProgressBar1()->width(), 260);
    // Hiding leaves the button where it was and widens the bar to 380, which is 16 more than the
    // width the window started with.
    p->ShowCancelButton(false);
    QVERIFY(!p->PB_Cancel()->isVisible());
    QCOMPARE(p->PB_Cancel()->geometry(), QRect(290, 13, 90, 24));
    QCOMPARE(p->ProgressBar1()->geometry(), QRect(16, 14, 380, 18));
    p->close();
}

// Cancelling only raises a flag; the window stays open with its status text unchanged. The job
// that shows the window has to ask isCancelled() and close it itself.
void TestAlerts::progressCancelFlag()
{
    class Dlg_Progress *p = Dlg_Progress();
    p->ShowCancelButton(true);
    p->ST_Status()->setText("Checking");
    QTest::mouseClick(p->PB_Cancel(), Qt::LeftButton);
    QVERIFY(p->isCancelled());
    QVERIFY(p->isVisible());
    QCOMPARE(p->ST_Status()->text(), QString("Checking"));
    p->close();
    QTRY_VERIFY_WITH_TIMEOUT(Dlg_Progress() != nullptr, 30000);

    p = Dlg_Progress();
    // The flag belongs to one showing of the window: a cancelled run must not cancel the next one.
    QVERIFY(!p->isCancelled());
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    // Esc does the same as the Cancel button, and works here though that button was not shown for
    // this window.
    QTest::keyClick(p, Qt::Key_Escape);
    QVERIFY(p->isCancelled());
    QVERIFY(p->isVisible());
    p->close();
}

void TestAlerts::progressRightToLeft()
{
    class Dlg_Progress *p = Dlg_Progress();
    QVERIFY(p->ST_Status()->alignment() & Qt::AlignLeft);
    p->close();
    // Lets pending events run, so the closed window is dealt with before the next call asks for
    // one. The direction hook is set in between, for the new window to pick up.
    QTest::qWait(0);
    AppLink::get().statusRtl = [] { return true; };
    p = Dlg_Progress();
    // For right-to-left text the status line is centred, not aligned to the right.
    QVERIFY(p->ST_Status()->alignment() & Qt::AlignHCenter);
    p->close();
}

QTEST_MAIN(TestAlerts)
#include "tst_alerts.moc"
