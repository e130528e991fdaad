/*
 * Builds the main window's controls from their design list through WindowBuilder and checks the
 * result against that same list and against fixed values. Each test makes its own Fixture, feeds
 * designs to create(), and then looks controls up by name to compare geometry, parents, texts and
 * anchors. The full build also calls finish() and then runOpenHandlers(), and the fixture's call
 * log shows which events were raised and when.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

#include "base/ExceptionGuard.h"
#include "mainwindow/DlgMainControls.h"
#include "mainwindow/PagePanel.h"
#include "mainwindow/PopupMenu.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/WindowBuilder.h"
#include "mainwindow/WindowTimer.h"
#include "ui/ListBox.h"

namespace {

// Returns the first property with this name, or an invalid QVariant when the design has none.
// Callers can test isValid(); without that test, a missing value converts to 0, false or an empty
// string.
QVariant stored(const ControlDesign &design, const char *name)
{
    for (const ControlProperty &p : design.properties)
        if (qstrcmp(p.name, name) == 0)
            return p.value;
    return {};
}

// A builder over a bare window whose handlers only count their calls.
struct Fixture {
    // Declaration order matters: builder is initialised from window and content, so both must come
    // before it.
    QMainWindow window;
    QWidget *content = new QWidget;
    WindowBuilder builder{&window, content};
    QStringList calls;
    Fixture()
    {
        // The window takes ownership of content here, so the fixture never deletes it.
        window.setCentralWidget(content);
        content->resize(620, 650);
        QHash<QString, WindowBuilder::Handler> handlers;
        // Handlers are keyed by name, so a name bound several times keeps only its last binding,
        // and the log then shows that binding's event.
        for (const ControlDesign &design : DlgMainControls())
            for (const EventBinding &b : design.events)
                handlers.insert(QString::fromLatin1(b.handler), [this, b](QObject *o, const QVariantList &) {
                    // An entry joins object name and event, for example "ED_Log.Open".
                    calls << o->objectName() + "." + QString::fromLatin1(b.event);
                    return QVariant(false);
                });
        builder.setHandlers(handlers);
    }
};

} // namespace

class TestWindowBuilder : public QObject {
    Q_OBJECT

private slots:
    void everyControlLandsAtItsStoredPlace()
    {
        Fixture f;
        for (const ControlDesign &design : DlgMainControls())
            f.builder.create(design);
        f.builder.finish();
        QCOMPARE(f.builder.creationOrder().size(), 69);
        int placed = 0;
        for (const ControlDesign &design : DlgMainControls()) {
            auto *w = qobject_cast<QWidget *>(f.builder.control(QString::fromLatin1(design.name)));
            // Objects that are not widgets cast to null, and widgets without a stored Left have no
            // geometry to compare. The count checked after the loop stops this skip from hiding a
            // control that failed to build.
            if (!w || !stored(design, "Left").isValid())
                continue;
            ++placed;
            const QRect rect(int(stored(design, "Left").toLongLong()), int(stored(design, "Top").toLongLong()),
                             int(stored(design, "Width").toLongLong()), int(stored(design, "Height").toLongLong()));
            // Stored positions are relative to the window even for controls nested on a page,
            // hence windowRect() and not the widget's own geometry.
            QCOMPARE(f.builder.windowRect(w), rect);
            const WindowBuilder::Anchors a = f.builder.anchors(w);
            QCOMPARE(a.left, stored(design, "LockLeft").toBool());
            QCOMPARE(a.right, stored(design, "LockRight").toBool());
            QCOMPARE(a.bottom, stored(design, "LockBottom").toBool());
            QCOMPARE(f.builder.tabIndexOf(w), int(stored(design, "TabIndex").toLongLong()));
            // A control lies on the page its list names.
            const QString parent = stored(design, "InitialParent").toString();
            const int page = int(stored(design, "TabPanelIndex").toLongLong());
            QObject *holder = f.builder.control(parent);
            // No parent name means the content widget; otherwise the holder must be a TabPanel or
            // a PagePanel, and the page index picks the expected parent.
            QWidget *expectedParent = parent.isEmpty() ? f.content
                                      : qobject_cast<TabPanel *>(holder) ? qobject_cast<TabPanel *>(holder)->page(page)
                                                                         : qobject_cast<PagePanel *>(holder)->page(page);
            QCOMPARE(w->parentWidget(), expectedParent);
            // The window is never shown, so isVisible() would be false for every control;
            // isHidden() still tells an explicitly hidden one apart.
            QVERIFY2(w->isHidden() == !stored(design, "Visible").toBool(), design.name);
        }
        QCOMPARE(placed, 64); // all but the three timers, the toolbar and the mailbox event receiver
        QVERIFY(f.calls.isEmpty()); // nothing is raised while the window is built

        f.builder.runOpenHandlers();
        QCOMPARE(f.calls.first(), QStringLiteral("ED_Log.Open"));
        QCOMPARE(f.calls.last(), QStringLiteral("CV_ConnectionStatus.Open"));
        QCOMPARE(f.calls.size(), 15);
    }

    void catalogueTextsComeBeforeTheListAndSurviveIt()
    {
        Fixture f;
        for (const ControlDesign &design : DlgMainControls())
            f.builder.create(design);
        QCOMPARE(qobject_cast<QCheckBox *>(f.builder.control("CK_Skip"))->text(), QStringLiteral("Skip the messages greater than"));
        QVERIFY(qobject_cast<QCheckBox *>(f.builder.control("CK_Skip"))->isChecked());
        // Alignment also carries vertical flags, so only the right-align bit is compared.
        QCOMPARE(qobject_cast<QLabel *>(f.builder.control("StaticText2"))->alignment() & Qt::AlignRight, Qt::AlignRight);
        QCOMPARE(qobject_cast<QLineEdit *>(f.builder.control("ED_Skip"))->text(), QStringLiteral("25000"));
        QCOMPARE(qobject_cast<QLineEdit *>(f.builder.control("ED_Skip"))->maxLength(), 9);
        QCOMPARE(qobject_cast<PopupMenu *>(f.builder.control("Popup_BounceLimit"))->listCount(), 13);
        QCOMPARE(qobject_cast<ListBox *>(f.builder.control("LB_BounceList"))->columnCount(), 16);
        QCOMPARE(qobject_cast<WindowTimer *>(f.builder.control("Timer_UpdateStatus"))->period(), 1000);
        QCOMPARE(qobject_cast<TabPanel *>(f.builder.control("TabPanel1"))->tabCount(), 4);
    }

    void aFailingStepEndsTheBuild_data()
    {
        // Qt Test pairs this function with the test by its _data suffix and runs the test once per
        // row; the column name must match the QFETCH.
        QTest::addColumn<QString>("fault");
        QTest::newRow("unknown class") << "class";
        QTest::newRow("unknown handler") << "handler";
        QTest::newRow("unknown event") << "event";
    }
    void aFailingStepEndsTheBuild()
    {
        QFETCH(QString, fault);
        Fixture f;
        // The base design is a plain 10 by 10 check box without events, so each row spoils just
        // one aspect of it.
        ControlDesign bad{"Broken", "CheckBox", {}, ControlProps::onWindow() + ControlProps::geometry(0, 0, 10, 10), {}};
        if (fault == "class")
            bad.className = "NoSuchControl";
        else if (fault == "handler")
            bad.events = {{"Action", "NoSuchHandler"}};
        else
            bad.events = {{"CellClick", "CK_Delete_Action"}};
        bool thrown = false;
        try {
            // The error must come from create() itself, since finish() is not called.
            f.builder.create(bad);
        } catch (const RuntimeError &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    void anchoredControlsFollowTheContentSize()
    {
        Fixture f;
        for (const ControlDesign &design : DlgMainControls())
            f.builder.create(design);
        // The sizes are passed in directly, giving a growth of 80 in width and 50 in height.
        f.builder.contentResized(QSize(620, 650), QSize(700, 700));
        auto rect = [&](const char *n) { return f.builder.windowRect(qobject_cast<QWidget *>(f.builder.control(n))); };
        QCOMPARE(rect("LB_BounceList"), QRect(20, 147, 660, 507));
        // The right edge is 580 + 100 = 680, the same as the list's 20 + 660, which leaves 20 to
        // the new width of 700.
        QCOMPARE(rect("ST_BounceCount"), QRect(580, 116, 100, 20));
        QCOMPARE(rect("POP3_ProgressBar"), QRect(574, 681, 119, 10));
        QCOMPARE(rect("StatusMessage"), QRect(32, 679, 532, 16));
        QCOMPARE(rect("CV_ConnectionStatus"), QRect(7, 682, 22, 11));
        QCOMPARE(rect("PushConnect"), QRect(767, 38, 76, 20));
        // Panels are moved only by the window's centring; their children stay with them.
        QCOMPARE(rect("PagePanel_Settings"), QRect(2, 123, 616, 543));
        // This field sits inside the settings panel's rectangle, which still has the margin of 2
        // that centres 616 in the old width of 620.
        QCOMPARE(rect("ED_POPHostAddress"), QRect(146, 199, 338, 22));
    }
};

// Supplies main() with the application object that widgets need; the moc include is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWindowBuilder)
#include "tst_windowbuilder.moc"
