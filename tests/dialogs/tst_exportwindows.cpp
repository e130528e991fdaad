/*
 * Drives the find, save-preset and export dialogs through their own widgets and checks what they
 * show and what they write back to the caller. Each dialog works on variables the test passes in:
 * a text or name for the two small ones, an ExportWindowState plus hooks for the export window.
 * The export cases keep the preset file as a list in memory and count closings, both reached
 * through hooks(). List, counter and state are declared before the dialog, so they outlive it. The
 * state also carries the choices from one opening to the next, which the restore cases rely on.
 */
#include "dialogs/Dlg_Export.h"
#include "dialogs/Dlg_Find.h"
#include "dialogs/Dlg_SavePreset.h"
#include "dialogs/ExportFieldList.h"
#include "export/ExportChoices.h"
#include "export/PresetRecord.h"
#include "support/CountingClipboard.h"
#include "support/SelectAllMenuCheck.h"
#include "text/CatalogKeys.h"
#include "ui/Alerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Both pointers are captured as they are, so the list and the counter must outlive the dialog that
// holds these hooks.
Dlg_Export::Hooks hooks(QList<ExportPresetRow> *file, int *closes)
{
    Dlg_Export::Hooks h;
    // Returns a copy taken at the time of the call, so a load after a store sees the stored rows.
    h.loadPresets = [file] { return *file; };
    // Rebuilds the list with a fresh blank row at index 0, then keeps the rows from index 1 on
    // whose fourth column is "0". For example blank, b "0", c "1" is stored as blank, b. The list
    // is reset before rows is read, so rows must not be the very list behind file.
    h.storePresets = [file](const QList<ExportPresetRow> &rows) {
        *file = {ExportPresetRow{}};
        for (int i = 1; i < rows.size(); ++i)
            if (rows.at(i)[3] == QLatin1String("0"))
                file->append(rows.at(i));
    };
    h.closed = [closes] { ++*closes; };
    return h;
}
} // namespace

class TstExportWindows : public QObject {
    Q_OBJECT
private slots:
    void findKeepsTheTextOnlyOnFind_data()
    {
        // The rows name the ways out of the dialog. Find and Return hand back the typed text with
        // its blanks; the others hand back an empty text, not the "abc" passed in.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("result");
        QTest::newRow("Find keeps blanks") << "find" << "  new ";
        QTest::newRow("Cancel") << "cancel" << "";
        QTest::newRow("Esc") << "esc" << "";
        QTest::newRow("close box") << "close" << "";
        QTest::newRow("Return") << "return" << "  new ";
    }
    void findKeepsTheTextOnlyOnFind()
    {
        QFETCH(QString, how);
        QFETCH(QString, result);
        QString text = "abc";
        Dlg_Find d(text);
        // The text passed in comes up selected, so the keys typed below replace it; without that
        // the result would still contain "abc".
        QCOMPARE(d.ED_Find()->selectedText(), QString("abc"));
        QCOMPARE(d.PB_Find()->geometry(), QRect(182, 63, 80, 24));
        QCOMPARE(d.PB_Cancel()->geometry(), QRect(278, 63, 85, 24));
        d.show();
        // Waits until the window is on screen, so that focus and keys go to a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.ED_Find()->setFocus();
        QTest::keyClicks(d.ED_Find(), "  new ");
        if (how == "find")
            d.PB_Find()->click();
        else if (how == "cancel")
            d.PB_Cancel()->click();
        else if (how == "esc")
            QTest::keyClick(d.ED_Find(), Qt::Key_Escape);
        else if (how == "return")
            QTest::keyClick(d.ED_Find(), Qt::Key_Return);
        else
            d.close();
        QVERIFY(!d.isVisible());
        // The dialog writes through the reference it was given, so the caller's own variable shows
        // the outcome.
        QCOMPARE(text, result);
    }

    void presetNameRefusesCharactersTypedOrPasted()
    {
        // Starts non-empty to prove that opening the dialog already clears the caller's name;
        // leaving without saving then cannot return an old one.
        QString name = "left over";
        Dlg_SavePreset d(name);
        QCOMPARE(name, QString());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The refused characters drop out one by one while the blanks stay: the typed part leaves
        // " abc ", the paste adds "defg" without backslash, tab and line end, and the last blank
        // makes ten characters.
        QTest::keyClicks(d.ED_PresetName(), " a|b&c/ ");
        QApplication::clipboard()->setText("d\\e\tf\r\ng");
        d.ED_PresetName()->paste();
        QTest::keyClicks(d.ED_PresetName(), " ");
        QCOMPARE(d.ED_PresetName()->text(), QString(" abc defg "));
        // Ten characters are in the field and 25 more are typed; only 20 go in, which puts the
        // limit at 30.
        QTest::keyClicks(d.ED_PresetName(), QString(25, 'y'));
        QCOMPARE(d.ED_PresetName()->text(), QString(" abc defg ") + QString(20, 'y'));
        d.ED_PresetName()->setText(" abc defg ");
        // Blanks at the ends are allowed in the field and are trimmed only when the name is saved.
        d.PB_Save()->click();
        QCOMPARE(name, QString("abc defg"));
    }

    // The length limit falls inside a character: the character stays out of the field whole, also
    // when pasted between characters already there.
    void presetNameKeepsNoHalfCharacter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor"); // where the paste goes; -1 the end
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("field");
        // Lengths count in UTF-16 units: the family is three pairs and two joiners, 8 units; the
        // flag is two pairs, 4 units; the accented letter is 2 units. Each is one character to the
        // user.
        const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");
        const QString accented = QString::fromUtf8("e\u0301");
        QTest::newRow("emoji") << QString(29, 'x') << -1 << QString::fromUtf8("\U0001F4E6") << QString(29, 'x');
        // 25 + 8 = 33 goes past 30. Cutting at 30 would leave part of the family, so nothing of it
        // is taken; with 22 before it, 22 + 8 = 30 just fits.
        QTest::newRow("family") << QString(25, 'x') << -1 << family << QString(25, 'x');
        QTest::newRow("family fits") << QString(22, 'x') << -1 << family << QString(22, 'x') + family;
        QTest::newRow("flag") << QString(28, 'x') << -1 << flag << QString(28, 'x');
        QTest::newRow("accent") << QString(29, 'x') << -1 << accented << QString(29, 'x');
        QTest::newRow("accent fits") << QString(28, 'x') << -1 << accented << QString(28, 'x') + accented;
        // With 26 units there is room for 4. "ab" takes two, and the two left would hold only half
        // of the flag, so "ab" alone goes in at position 5.
        QTest::newRow("flag between") << QString(26, 'x') << 5 << "ab" + flag << QString(5, 'x') + "ab" + QString(21, 'x');
    }
    void presetNameKeepsNoHalfCharacter()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, field);
        QString name;
        Dlg_SavePreset d(name);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The starting text goes in by paste as well, which leaves the cursor at its end; -1
        // relies on that.
        QApplication::clipboard()->setText(before);
        d.ED_PresetName()->paste();
        if (cursor >= 0)
            d.ED_PresetName()->setCursorPosition(cursor);
        QApplication::clipboard()->setText(pasted);
        d.ED_PresetName()->paste();
        QCOMPARE(d.ED_PresetName()->text(), field);
        d.PB_Save()->click();
        // None of the expected texts has blanks at its ends, so trimming on save does not change
        // them.
        QCOMPARE(name, field);
    }

    void opensWithNothingChosen()
    {
        QList<ExportPresetRow> file{ExportPresetRow{}};
        int closes = 0;
        ExportWindowState state;
        // A leftover order must be gone as soon as the window opens. It stays empty after Cancel,
        // which is how the caller sees that nothing is to be exported.
        state.order = "stale";
        Dlg_Export d(state, hooks(&file, &closes));
        QCOMPARE(state.order, QString());
        QCOMPARE(d.Popup_FieldDelimiter()->currentIndex(), 0);
        QCOMPARE(d.Popup_Encoding()->currentIndex(), 0);
        QCOMPARE(d.Popup_Encoding()->count(), 38);
        QCOMPARE(d.LB_FieldList()->count(), 5);
        QCOMPARE(d.LB_FieldList()->heading(), QString("Fields"));
        QCOMPARE(d.LB_ExportFields()->heading(), QString("Export"));
        QCOMPARE(d.LB_ExportFields()->count(), 0);
        QVERIFY(d.CK_ColumnHeaders()->isChecked());
        QVERIFY(!d.CK_RemoveFromList()->isChecked());
        QVERIFY(!d.PB_Export()->isEnabled());
        QVERIFY(!d.PB_Update()->isEnabled());
        QVERIFY(d.PB_Add()->isEnabled());
        // The popup has three entries although no preset is stored, so its count is not the number
        // of presets.
        QCOMPARE(d.Popup_Presets()->count(), 3);
        QCOMPARE(d.Popup_Presets()->currentIndex(), -1);
        QCOMPARE(d.PB_Export()->geometry(), QRect(392, 466, 92, 24));
        QCOMPARE(d.PB_Cancel()->geometry(), QRect(494, 466, 92, 24));
        d.PB_Cancel()->click();
        QCOMPARE(state.order, QString());
        QCOMPARE(closes, 1);
    }

    void exportLeavesTheChoiceAndItComesBack()
    {
        QList<ExportPresetRow> file{ExportPresetRow{}};
        int closes = 0;
        ExportWindowState state;
        {
            // Lives in its own block so that the window is destroyed before the checks; the count
            // of one closing then covers the button and the destruction together.
            Dlg_Export d(state, hooks(&file, &closes));
            // Rows 0, 2 and 4 carry the codes 1, 3 and 5, which come back below joined by tabs.
            for (int r : {0, 2, 4})
                d.LB_FieldList()->item(r)->setSelected(true);
            d.PB_Add()->click();
            d.PB_Add()->click(); // labels already chosen are not added twice
            QCOMPARE(d.LB_ExportFields()->count(), 3);
            d.Popup_FieldDelimiter()->setCurrentIndex(3);
            d.Popup_Encoding()->setCurrentIndex(2);
            d.CK_RemoveFromList()->setChecked(true);
            QVERIFY(d.PB_Export()->isEnabled());
            d.PB_Export()->click();
        }
        QCOMPARE(state.order, QString("1\t3\t5"));
        QCOMPARE(state.delimiter, QString(";"));
        QCOMPARE(state.encoding, TextEncoding::fromInternetName("ISO-8859-1"));
        QVERIFY(state.removeExported);
        QVERIFY(state.headers);
        QCOMPARE(closes, 1);

        // The next opening applies the same settings, with no preset selected.
        Dlg_Export again(state, hooks(&file, &closes));
        // The order is used up by one export: reopening empties it, while fields, delimiter,
        // encoding and check boxes return from the kept settings.
        QCOMPARE(state.order, QString());
        QCOMPARE(again.LB_ExportFields()->count(), 3);
        QCOMPARE(again.LB_ExportFields()->item(1)->text(), QString("Bounce Reason"));
        QCOMPARE(again.Popup_FieldDelimiter()->currentIndex(), 3);
        QCOMPARE(again.Popup_Encoding()->currentIndex(), 2);
        QVERIFY(again.CK_RemoveFromList()->isChecked());
        QCOMPARE(again.Popup_Presets()->currentIndex(), -1);
        QVERIFY(!again.PB_Update()->isEnabled());
        // Encoding the restored window gives the record it was restored from, so no setting is
        // lost on the way through the state.
        QCOMPARE(again.Preset_Encode(), state.lastRecord);
    }

    void presetIsRestoredByIdentity()
    {
        PresetRecord a;
        a.fields = {{"Date", "4"}};
        PresetRecord b;
        b.fields = {{"Count", "5"}};
        b.delimiterRow = 1;
        // The columns used here are name at 1, encoded record at 2 and the "0" that hooks() looks
        // for at 3. "b" is stored before "a" so that the sorted popup differs from the file order.
        QList<ExportPresetRow> file{ExportPresetRow{}, {QString(), "b", b.toBase64(), "0"},
                                    {QString(), "a", a.toBase64(), "0"}};
        int closes = 0;
        ExportWindowState state;
        // The state names preset b with a matching record, while the last settings are those of a.
        // The window must follow the preset, so it shows Count and delimiter row 1.
        state.lastPresetName = "b";
        state.lastPresetRecord = b.toBase64();
        state.lastRecord = a.toBase64();
        Dlg_Export d(state, hooks(&file, &closes));
        QCOMPARE(d.Popup_Presets()->currentIndex(), 1); // "b" sorts after "a"
        QCOMPARE(d.LB_ExportFields()->item(0)->text(), QString("Count"));
        QCOMPARE(d.Popup_FieldDelimiter()->currentIndex(), 1);
        QVERIFY(!d.PB_Update()->isEnabled());
        // A change while the preset is loaded offers Update, which stores it under its own name.
        d.CreateTargetField("Date", "4");
        QVERIFY(d.PB_Update()->isEnabled());
        d.PB_Update()->click();
        QVERIFY(!d.PB_Update()->isEnabled());
        QCOMPARE(file.at(1)[1], QString("b"));
        // The stored record now holds both fields, Count from the preset and the added Date.
        QCOMPARE(PresetRecordContent::fromBase64(file.at(1)[2]).fields.size(), 2);
    }

    // Edit > Select All, from the window's own menu bar, takes the focused control: the find field's
    // text, every row of a field list.
    void selectAllMenu()
    {
        QString text = "abc";
        Dlg_Find find(text);
        find.show();
        QVERIFY(QTest::qWaitForWindowActive(&find));
        QVERIFY(find.findChild<QMenuBar *>());
        checkSelectAllMenu(find.ED_Find());
        // A failed check inside the helper returns only from the helper, so this test has to stop
        // by itself.
        if (QTest::currentTestFailed())
            return;
        // Closed first, so that the export window can become the active one.
        find.close();

        QList<ExportPresetRow> file{ExportPresetRow{}};
        int closes = 0;
        ExportWindowState state;
        Dlg_Export d(state, hooks(&file, &closes));
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.LB_FieldList()->setFocus();
        // Whether the command is enabled depends on the focused control, so the menu is refreshed
        // after the focus has moved.
        Menu().refresh();
        QVERIFY(EditSelectAllMenu()->isEnabled());
        EditSelectAllMenu()->trigger();
        QCOMPARE(d.LB_FieldList()->selectedItems().size(), d.LB_FieldList()->count());
    }

    void droppedFieldsAndDeleteKey()
    {
        QList<ExportPresetRow> file{ExportPresetRow{}};
        int closes = 0;
        ExportWindowState state;
        Dlg_Export d(state, hooks(&file, &closes));
        // Rows are parted by a carriage return, label and code by a tab. The two dragged fields,
        // Mine with 77 and NoTab without a code make four; the empty row is skipped, and "e-mail
        // address" is a duplicate because labels compare without regard to case.
        d.LB_ExportFields()->onDropText(ExportChoices::dragText({{"E-mail Address", "2"}, {"Date", "4"}}) +
                                        "\rMine\t77\rNoTab\r\re-mail address\t9");
        QCOMPARE(d.LB_ExportFields()->count(), 4);
        QCOMPARE(d.LB_ExportFields()->code(2), QString("77"));
        QCOMPARE(d.LB_ExportFields()->code(3), QString());
        d.LB_ExportFields()->item(0)->setSelected(true);
        d.LB_ExportFields()->item(2)->setSelected(true);
        d.LB_ExportFields()->setFocus();
        // Removes rows 0 and 2 in one go, E-mail Address and Mine, so Date moves up to the top.
        QTest::keyClick(d.LB_ExportFields(), Qt::Key_Delete);
        QCOMPARE(d.LB_ExportFields()->count(), 2);
        QCOMPARE(d.LB_ExportFields()->label(0), QString("Date"));
        d.PB_RemoveAll()->click();
        QCOMPARE(d.LB_ExportFields()->count(), 0);
        QVERIFY(!d.PB_Export()->isEnabled());
    }

    // Fields dragged from another program are read once, at the drop; one that does not answer is said
    // in an alert on the window (it has no status line), and no field is added.
    void dropFromAnotherProgramIsReadOnce_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("answers") << false;
        QTest::newRow("stalls") << true;
    }
    void dropFromAnotherProgramIsReadOnce()
    {
        QFETCH(bool, stalled);
        QStringList alerts;
        // The click is queued rather than made at once, because the box is not yet shown here; it
        // runs when the box's events are processed. The box as context drops the click if the box
        // goes first.
        moToolbox::AlertSeam::get().beforeShow = [&](QMessageBox *box) {
            alerts << box->text();
            QTimer::singleShot(0, box, [box] { box->defaultButton()->click(); });
        };
        // The hook refers to the local alerts list, so it must be taken out even when a failed
        // check leaves the test early.
        const auto quiet = qScopeGuard([] { moToolbox::AlertSeam::get() = {}; });
        QList<ExportPresetRow> file{ExportPresetRow{}};
        int closes = 0;
        ExportWindowState state;
        Dlg_Export d(state, hooks(&file, &closes));
        d.show();
        CountingClipboard data;
        data.offered = QStringList{"text/plain;charset=utf-8", "text/plain"};
        data.text = ExportChoices::dragText({{"E-mail Address", "2"}, {"Date", "4"}});
        data.stalled = stalled;
        // Drag events of a scrolling list go to its viewport, not to the list widget itself.
        QWidget *target = d.LB_ExportFields()->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // One read after enter, move and drop together: the first two have to decide from the
        // offered types alone.
        QCOMPARE(data.reads, 1);
        QCOMPARE(d.LB_ExportFields()->count(), stalled ? 0 : 2);
        // The alert may come after the drop has returned, so the comparison is repeated for a
        // while; in the answering case it expects an empty list.
        QTRY_COMPARE_WITH_TIMEOUT(alerts, stalled ? QStringList{kStatus::kStatusDropNotAnswered()} : QStringList{}, 30000);
    }
};

QTEST_MAIN(TstExportWindows)
#include "tst_exportwindows.moc"
