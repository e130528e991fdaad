#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include "base/Clock.h"
#include "support/CountingClipboard.h"
#include "support/FieldMenuCheck.h"
#include "support/TimeBound.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"
#include "ui/ClipboardText.h"
#include "ui/FieldEditing.h"
#include "ui/OfferedData.h"
#include "ui/TextField.h"
#include "ui/WindowStatus.h"

namespace {

// One field of each kind in a window of its own, and where its mouse and drag events go.
struct Field {
    QWidget window;
    QWidget *field = nullptr;
    QWidget *target = nullptr;

    explicit Field(const QString &kind)
    {
        auto *layout = new QVBoxLayout(&window);
        if (kind == QLatin1String("text edit")) {
            auto *edit = new QTextEdit;
            field = edit;
            target = edit->viewport();
        } else if (kind == QLatin1String("plain text edit")) {
            auto *edit = new QPlainTextEdit;
            field = edit;
            target = edit->viewport();
        } else if (kind == QLatin1String("editable combo box")) {
            auto *combo = new QComboBox;
            combo->setEditable(true);
            field = combo;
            target = combo->lineEdit();
        } else if (kind == QLatin1String("spin box")) {
            auto *spin = new QSpinBox;
            spin->setMaximum(9999);
            field = spin;
            target = spin->findChild<QLineEdit *>(); // a right-click goes on to the spin box
        } else {
            auto *edit = new QLineEdit;
            edit->setReadOnly(kind == QLatin1String("read-only line edit"));
            if (edit->isReadOnly())
                edit->setText(QStringLiteral("fixed"));
            field = edit;
            target = edit;
        }
        layout->addWidget(field);
        window.show();
    }
    QString text() const
    {
        if (auto *edit = qobject_cast<QTextEdit *>(field))
            return edit->toPlainText();
        if (auto *edit = qobject_cast<QPlainTextEdit *>(field))
            return edit->toPlainText();
        return field->findChild<QLineEdit *>() ? field->findChild<QLineEdit *>()->text()
                                                : static_cast<QLineEdit *>(field)->text();
    }
};

// Every alert's text, each answered at once.
struct AlertsSeen {
    QStringList texts;
    AlertsSeen()
    {
        moToolbox::AlertSeam::get().beforeShow = [this](QMessageBox *box) {
            texts << box->text();
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
    }
    ~AlertsSeen() { moToolbox::AlertSeam::get().beforeShow = {}; }
};

// A drag from another program over target: it enters, moves, and is dropped.
bool dragAndDrop(QWidget *target, const QMimeData *data)
{
    const QPoint at(4, 4);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    for (int i = 0; i < 3; ++i) {
        QDragMoveEvent move(at + QPoint(i, 0), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
    }
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A megabyte of text of ten letters and a character four UTF-16 units long (a thumb with its skin
// tone), again and again: a cut must land where a character ends.
const QString kCharacter = QStringLiteral("abcdefghij\U0001F44D\U0001F3FD");
QString megabyte()
{
    return kCharacter.repeated(1024 * 1024 / kCharacter.size());
}
bool endsWithACharacter(const QString &text)
{
    return text.size() % kCharacter.size() <= 10;
}

const QStringList kEmptyFieldMenu{"Undo (off)", "Redo (off)", "-",          "Cut (off)", "Copy (off)",
                                  "Paste",      "Clear (off)", "-", "Select All (off)"};

} // namespace

// Every text field's menu, paste, middle click and drop, as the program does them: what another program
// holds is asked for only when the user pastes or drops, once, and a silence is said.
class TestFieldEditing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        FieldEditing::install();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
    }

    // The menu of every kind of field asks the clipboard's owner nothing (Qt's own reads the whole text
    // to enable Paste); Paste chosen reads once, and a middle click reads the selection once.
    void menuAsksNothingAndPasteReadsOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("line edit") << "line edit" << kEmptyFieldMenu;
        QTest::newRow("text edit") << "text edit" << kEmptyFieldMenu;
        QTest::newRow("plain text edit") << "plain text edit" << kEmptyFieldMenu;
        QTest::newRow("editable combo box") << "editable combo box" << kEmptyFieldMenu;
        QStringList spin = kEmptyFieldMenu;
        spin.last() = QStringLiteral("Select All"); // its "0"
        QTest::newRow("spin box") << "spin box" << spin;
        QTest::newRow("read-only line edit") << "read-only line edit" << QStringList{"Copy (off)", "-", "Select All"};
    }
    void menuAsksNothingAndPasteReadsOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, items);
        HeldClipboard clipboard(QStringLiteral("7"));
        Field f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));

        QMenu *menu = FieldMenuCheck::open(f.target);
        QVERIFY(menu);
        QVERIFY2(clipboard.askedNothing(), qPrintable(QStringLiteral("asked %1, read %2").arg(clipboard.held->asked).arg(clipboard.held->reads)));
        QCOMPARE(FieldMenuCheck::items(menu), items);
        const bool editable = items.contains(QStringLiteral("Paste"));
        if (!editable) {
            menu->close();
            FieldMenuCheck::middleClick(f.target);
            QVERIFY(clipboard.askedNothing());
            return;
        }
        const QString before = f.text();
        QVERIFY(FieldMenuCheck::choose(menu, QStringLiteral("Paste")));
        QCOMPARE(clipboard.fetched, QList<QClipboard::Mode>{QClipboard::Clipboard});
        QCOMPARE(clipboard.held->asked, 1);
        QCOMPARE(clipboard.held->reads, 1);
        QCOMPARE(f.text().size(), before.size() + 1);
        QCOMPARE(f.text().count(QLatin1Char('7')), 1);

        FieldMenuCheck::middleClick(f.target);
        QCOMPARE(clipboard.fetched, (QList<QClipboard::Mode>{QClipboard::Clipboard, QClipboard::Selection}));
        QCOMPARE(clipboard.held->reads, 2);
        QCOMPARE(f.text().count(QLatin1Char('7')), 2);
    }

    // The menu's other items act as the standard field menu's did; a password's text is not copied.
    void menuEditsAsTheStandardOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << "line edit";
        QTest::newRow("text edit") << "text edit";
        QTest::newRow("plain text edit") << "plain text edit";
    }
    void menuEditsAsTheStandardOne()
    {
        QFETCH(QString, kind);
        Field f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        auto *line = qobject_cast<QLineEdit *>(f.field);
        auto *text = qobject_cast<QTextEdit *>(f.field);
        auto *plain = qobject_cast<QPlainTextEdit *>(f.field);
        auto type = [&](const QString &t) {
            f.field->setFocus();
            QTest::keyClicks(f.field, t);
        };
        auto selectFirst = [&](int n) {
            if (line) {
                line->setSelection(0, n);
                return;
            }
            QTextCursor c = text ? text->textCursor() : plain->textCursor();
            c.setPosition(0);
            c.setPosition(n, QTextCursor::KeepAnchor);
            text ? text->setTextCursor(c) : plain->setTextCursor(c);
        };
        auto choose = [&](const QString &caption) {
            QMenu *menu = FieldMenuCheck::open(f.target);
            return menu && FieldMenuCheck::choose(menu, caption);
        };

        type(QStringLiteral("alpha beta"));
        selectFirst(6);
        QVERIFY(choose(QStringLiteral("Cut")));
        QCOMPARE(f.text(), QStringLiteral("beta"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha "));
        QVERIFY(choose(QStringLiteral("Undo")));
        QCOMPARE(f.text(), QStringLiteral("alpha beta"));
        QVERIFY(choose(QStringLiteral("Redo")));
        QCOMPARE(f.text(), QStringLiteral("beta"));
        selectFirst(2);
        QVERIFY(choose(QStringLiteral("Copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("be"));
        QVERIFY(choose(QStringLiteral("Clear")));
        QCOMPARE(f.text(), QStringLiteral("ta"));
        QVERIFY(choose(QStringLiteral("Select All")));
        QCOMPARE(FieldMenuCheck::items(FieldMenuCheck::open(f.target)),
                 (QStringList{"Undo", "Redo (off)", "-", "Cut", "Copy", "Paste", "Clear", "-", line ? "Select All (off)" : "Select All"}));
        QApplication::activePopupWidget()->close();

        if (line) {
            line->setEchoMode(QLineEdit::Password);
            line->selectAll();
            const QStringList items = FieldMenuCheck::items(FieldMenuCheck::open(f.target));
            QApplication::activePopupWidget()->close();
            QVERIFY(items.contains("Cut (off)") && items.contains("Copy (off)") && items.contains("Clear"));
        }
    }

    // One format is asked for: Qt's text() asks up to three in turn, and data("text/plain") asks for the
    // links too when the text does not come; each is a wait on a program that stopped.
    void oneFormatIsAsked_data()
    {
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("files");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("text");
        const QStringList all{"text/plain;charset=utf-8", "text/plain", "text/uri-list"};
        const QString link = QStringLiteral("file:///tmp/one.eml");
        QTest::newRow("UTF-8 text first") << all << false << false << QStringList{"text/plain;charset=utf-8"} << "gil";
        QTest::newRow("text") << QStringList{"text/plain", "text/uri-list"} << false << false << QStringList{"text/plain"} << "gil";
        QTest::newRow("links only") << QStringList{"text/uri-list"} << false << false << QStringList{"text/uri-list"} << link;
        QTest::newRow("files first") << all << true << false << QStringList{"text/uri-list"} << link;
        QTest::newRow("a picture") << QStringList{"image/png"} << false << false << QStringList{} << "";
        QTest::newRow("a stalled text") << all << false << true << QStringList{"text/plain;charset=utf-8"} << "";
        QTest::newRow("stalled files") << all << true << true << QStringList{"text/uri-list"} << "";
    }
    void oneFormatIsAsked()
    {
        QFETCH(QStringList, offered);
        QFETCH(bool, files);
        QFETCH(bool, stalled);
        QFETCH(QStringList, asked);
        QFETCH(QString, text);
        CountingClipboard data;
        data.offered = offered;
        data.text = QStringLiteral("gil");
        data.links = {QUrl(QStringLiteral("file:///tmp/one.eml"))};
        data.stalled = stalled;
        const OfferedData::Read read
            = OfferedData::read(data, offered, files ? OfferedData::Prefer::Files : OfferedData::Prefer::Text);
        QCOMPARE(data.readFormats, asked);
        QCOMPARE(read.text, text);
        // What offered text and gave none did not answer.
        QCOMPARE(read.answered, !stalled);
    }

    // A text dragged from another program over a field is read once, at the drop: the field decides on
    // the way from the formats alone. A program that does not answer is said where the window says such
    // things: its status line, or an alert.
    void dropOnFieldReadsOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<bool>("statusLine");
        QTest::newRow("line edit") << "line edit" << false << false;
        QTest::newRow("text edit") << "text edit" << false << false;
        QTest::newRow("plain text edit") << "plain text edit" << false << false;
        QTest::newRow("stalled, a window without a status line") << "text edit" << true << false;
        QTest::newRow("stalled, a window with a status line") << "line edit" << true << true;
    }
    void dropOnFieldReadsOnce()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stalled);
        QFETCH(bool, statusLine);
        Field f(kind);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QStringList said;
        if (statusLine)
            WindowStatus::setLine(&f.window, [&](const QString &text) { said << text; });
        AlertsSeen alerts;
        CountingClipboard data;
        data.offered = QStringList{"text/plain;charset=utf-8", "text/plain"};
        data.text = QStringLiteral("gil@example.com");
        data.stalled = stalled;

        QCOMPARE(dragAndDrop(f.target, &data), !stalled);
        QCOMPARE(data.reads, 1);
        QCOMPARE(f.text(), stalled ? QString() : data.text);
        const QStringList expected = stalled ? QStringList{kStatus::kStatusDropNotAnswered()} : QStringList{};
        if (statusLine) {
            QCOMPARE(said, expected);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(alerts.texts, expected, 30000);
        }
        QTest::qWait(0);
        QCOMPARE(said.size() + alerts.texts.size(), expected.size());
    }

    // A paste or a drop of a megabyte into any kind of field puts in only what the field takes, cut
    // where a character ends, and the window says so once. The field lays out no megabyte: the paste
    // costs about the read (a line edit given no limit laid all of it out at every change).
    void bigPasteIsCutToTheField_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("limit"); // 0: the field's own
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("offered");
        const QString plain = QStringLiteral("text/plain");
        const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
        // Most limits fall inside the long character.
        QTest::newRow("line edit") << "line edit" << 1005 << false << 1005 << plain;
        QTest::newRow("line edit without a limit of its own") << "line edit" << 0 << false << 32767 << plain;
        QTest::newRow("text edit") << "text edit" << 0 << false << TextField::kTextEditLength << plain;
        QTest::newRow("plain text edit") << "plain text edit" << 2000 << false << 2000 << plain;
        QTest::newRow("editable combo box") << "editable combo box" << 306 << false << 306 << plain;
        QTest::newRow("line edit, dropped") << "line edit" << 1005 << true << 1005 << plain;
        QTest::newRow("text edit, dropped") << "text edit" << 0 << true << TextField::kTextEditLength << plain;
        // Offered as UTF-8 bytes, the paste is read as bytes and only the start the field keeps is decoded.
        QTest::newRow("line edit, UTF-8 bytes") << "line edit" << 1005 << false << 1005 << utf8;
        QTest::newRow("line edit without a limit of its own, UTF-8 bytes") << "line edit" << 0 << false << 32767 << utf8;
        QTest::newRow("plain text edit, UTF-8 bytes") << "plain text edit" << 2000 << false << 2000 << utf8;
    }
    void bigPasteIsCutToTheField()
    {
        QFETCH(QString, kind);
        QFETCH(int, limit);
        QFETCH(bool, dropped);
        QFETCH(int, held);
        QFETCH(QString, offered);
        Field f(kind);
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.field->setFocus();
        QStringList said;
        WindowStatus::setLine(&f.window, [&](const QString &text) { said << text; });
        const TextField field = TextField::of(f.target);
        if (limit)
            field.setMaxLength(limit);
        QCOMPARE(field.maxLength(), held);
        const QString text = megabyte();
        HeldClipboard clipboard(text, {offered});

        QElapsedTimer clock;
        clock.start();
        if (dropped)
            QVERIFY(dragAndDrop(f.target, clipboard.held));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        QVERIFY2(clock.elapsed() < TimeBound::ms(30000), qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(clipboard.held->reads, 1);
        if (!dropped && offered.contains(QLatin1String("utf-8")))
            QCOMPARE(clipboard.held->readTypes, QList<QMetaType>{QMetaType::fromType<QByteArray>()});
        QVERIFY2(f.text().size() <= held && f.text().size() > held - kCharacter.size(),
                 qPrintable(QString::number(f.text().size())));
        QVERIFY(text.startsWith(f.text()));
        QVERIFY(endsWithACharacter(f.text()));
        QCOMPARE(said, QStringList{kStatus::kStatusTextCutToField()});

        // Typing fills it and stops there; a paste over the selection takes what fits, and says the cut.
        said.clear();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz").repeated(3));
        QCOMPARE(f.text().size(), held);
        QCOMPARE(said, QStringList());
        field.selectAll();
        field.paste();
        QVERIFY(text.startsWith(f.text()) && f.text().size() <= held);
        QCOMPARE(said, QStringList{kStatus::kStatusTextCutToField()});
    }

    // A kept text (a preference, a document's setting) longer than the field takes is put in whole, up
    // to what a field ever took; past that its start is put in and the cut said. The next kept text
    // finds the field's own limit again.
    void keptTextIsPutInWhole()
    {
        Field f(QStringLiteral("line edit"));
        QStringList said;
        WindowStatus::setLine(&f.window, [&](const QString &text) { said << text; });
        const TextField field = TextField::of(f.field);
        field.setMaxLength(10);
        const QString longer = QStringLiteral("x").repeated(300);
        field.setText(longer);
        QCOMPARE(f.text(), longer);
        QCOMPARE(said, QStringList());
        const QString huge = megabyte();
        field.setText(huge);
        QVERIFY(f.text().size() <= TextField::kMostKept && f.text().size() > TextField::kMostKept - kCharacter.size());
        QVERIFY(huge.startsWith(f.text()) && endsWithACharacter(f.text()));
        QCOMPARE(said, QStringList{kStatus::kStatusTextCutToField()});
        field.setText(QStringLiteral("short"));
        QCOMPARE(field.maxLength(), 10);
        QCOMPARE(f.text(), QStringLiteral("short"));
    }
};

QTEST_MAIN(TestFieldEditing)
#include "tst_fieldediting.moc"
