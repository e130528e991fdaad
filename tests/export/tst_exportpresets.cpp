/*
 * Checks the text form of an export preset record and the behaviour of the preset menu without
 * opening a window. The record tests go from PresetRecord to text or Base64 and read it back as
 * PresetRecordContent. The menu tests run ExportPresetMenu on a Harness, whose hooks stand for the
 * stored presets, the window's settings and the answers to questions. A test fills the harness
 * file, calls load(), then drives the menu by row numbers and compares both the menu's state and
 * what reached the file.
 */
#include "export/ExportPresetMenu.h"
#include "export/PresetRecord.h"

#include <QTest>

namespace {
PresetRecord sample()
{
    PresetRecord r;
    r.delimiterRow = 1;
    r.encodingRow = 0;
    r.headers = true;
    r.fields = {{"E-mail Address", "2"}, {"Bounce Type", "1"}};
    r.removeExported = false;
    return r;
}

// The second value is the name and the third the record; the fourth, "0", is what Harness::store
// requires to keep a row.
ExportPresetRow stored(const QString &name, const QString &record)
{
    return ExportPresetRow{QString(), name, record, QStringLiteral("0")};
}

// A window stand-in: its settings are one record text; the questions answer from a script.
struct Harness {
    // Index 0 is a blank placeholder, so presets start at 1 and the loops over the file do too.
    QList<ExportPresetRow> file{ExportPresetRow{}};
    QString settings = QStringLiteral("S0");
    QString nameAnswer;
    bool removeAnswer = true;
    // The transitions test uses 1 to store the changes before leaving a preset and 2 to stay on
    // it.
    int updateAnswer = 0;
    int beeps = 0, updateQuestions = 0, stores = 0;
    QStringList applied;

    // The hooks capture this harness by pointer, so it must outlive the menu and stay where it is.
    ExportPresetMenu menu()
    {
        ExportPresetMenu::Hooks h;
        h.loadStored = [this] { return file; };
        h.store = [this](const QList<ExportPresetRow> &rows) {
            ++stores;
            // The file is rebuilt from the rows passed in, and a row whose fourth value is not "0"
            // is dropped. Later rows then move down one index in the file.
            file = {ExportPresetRow{}};
            for (int i = 1; i < rows.size(); ++i)
                if (rows.at(i)[3] == QLatin1String("0"))
                    file.append(rows.at(i));
        };
        h.askName = [this] { return nameAnswer; };
        h.confirmRemove = [this] { return removeAnswer; };
        h.askUpdate = [this] {
            ++updateQuestions;
            return updateAnswer;
        };
        h.beep = [this] { ++beeps; };
        h.currentRecord = [this] { return settings; };
        h.apply = [this](const QString &record) {
            applied.append(record);
            // Applying also changes what currentRecord returns, as loading a preset into a real
            // window would.
            settings = record;
        };
        return ExportPresetMenu(h);
    }
    QStringList fileNames() const
    {
        QStringList names;
        for (int i = 1; i < file.size(); ++i)
            names.append(file.at(i)[1] + QLatin1Char('=') + file.at(i)[2]);
        return names;
    }
};
} // namespace

class TstExportPresets : public QObject {
    Q_OBJECT
private slots:
    void recordText()
    {
        QCOMPARE(sample().toText(),
                 QString("T\t\rD\t1\rE\t0\rH\t1\rX\tE-mail Address\t2\rX\tBounce Type\t1\rR\t0\r"));
        QCOMPARE(sample().toBase64(), QString::fromLatin1(sample().toText().toUtf8().toBase64()));
        const PresetRecordContent back = PresetRecordContent::fromBase64(sample().toBase64());
        // Comparing with a filled optional tells a stored 0 or false from a value the record did
        // not name.
        QCOMPARE(back.delimiterRow, std::optional<int>(1));
        QCOMPARE(back.encodingRow, std::optional<int>(0));
        QCOMPARE(back.headers, std::optional<bool>(true));
        QCOMPARE(back.removeExported, std::optional<bool>(false));
        QCOMPARE(back.fields, sample().fields);
        QVERIFY(!back.damaged);
    }

    void recordReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("delimiter"); // -9: not named
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("tags ignore case, unknown tags skipped") << "d\t2\rQ\tx\rx\tCount\t5\r" << 2 << 1 << false;
        // What was read before the bad line stays: the delimiter is 3, but the good Date line
        // after it is not reached, so there are no fields.
        QTest::newRow("an X line without its code stops the reading")
            << "D\t3\rX\tCount\rX\tDate\t4\r" << 3 << 0 << true;
        QTest::newRow("a D value that is no number stops the reading") << "X\tDate\t4\rD\tzz\r" << -9 << 1 << true;
        QTest::newRow("empty record names nothing") << "" << -9 << 0 << false;
    }
    void recordReading()
    {
        QFETCH(QString, text);
        QFETCH(int, delimiter);
        QFETCH(int, fields);
        QFETCH(bool, damaged);
        const PresetRecordContent c = PresetRecordContent::fromText(text);
        QCOMPARE(c.delimiterRow.value_or(-9), delimiter);
        QCOMPARE(c.fields.size(), fields);
        QCOMPARE(c.damaged, damaged);
    }

    void namesAreCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("blanks trimmed, inner blank kept") << "  My preset  " << "My preset";
        QTest::newRow("filtered characters, pasted") << "a|b&c/d\\e" << "abcde";
        QTest::newRow("TAB, CR and LF") << "a\tb\r\nc" << "abc";
        QTest::newRow("thirty characters at most") << QString(40, 'x') << QString(30, 'x');
        const QString emoji = QString::fromUtf8("\xf0\x9f\x93\xa6"); // two UTF-16 units
        // 29 letters and the emoji make 31 units; a plain cut at 30 would leave half of a
        // surrogate pair.
        QTest::newRow("an emoji that would be cut in two is left out")
            << QString(29, 'x') + emoji << QString(29, 'x');
        // 28 letters and the emoji fill the 30 units exactly, so only the "y" goes.
        QTest::newRow("an emoji that fits is kept whole") << QString(28, 'x') + emoji + "y" << QString(28, 'x') + emoji;
        // The letter and its combining accent are two units. The letter alone would fit as the
        // 30th, but would lose its accent, so both go.
        QTest::newRow("an accent is not parted from its letter")
            << QString(29, 'x') + QString::fromUtf8("e\xcc\x81") << QString(29, 'x');
        QTest::newRow("half a character pasted on its own") << "a" + QString(QChar(0xd83d)) + "b" << "ab";
        QTest::newRow("all blank is cancel") << "   " << "";
    }
    void namesAreCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ExportPresetMenu::cleanName(typed), kept);
    }

    void listingSortsAndEndsWithCommands()
    {
        Harness h;
        // A plain character code sort would put "Alpha" and "Beta" before "alpha"; the expected
        // order shows that case does not separate them.
        h.file << stored("gamma", "G") << stored("Beta", "B") << stored("alpha", "a1") << stored("Alpha", "A2");
        ExportPresetMenu m = h.menu();
        m.load();
        QCOMPARE(m.rowTexts(), (QStringList{"alpha", "Alpha", "Beta", "gamma", "-", "Save current preset as...",
                                            "Remove current preset"}));
        QCOMPARE(m.selectedRow(), -1);
        QCOMPARE(m.currentListRow(), -1);
        QVERIFY(!m.updateEnabled());
    }

    void transitions()
    {
        Harness h;
        h.file << stored("one", "R1") << stored("two", "R2");
        ExportPresetMenu m = h.menu();
        m.load();

        // Remove with nothing loaded beeps and selects nothing.
        m.choose(m.rowCount() - 1);
        QCOMPARE(h.beeps, 1);
        QCOMPARE(m.selectedRow(), -1);

        // Loading a preset applies its record; a change turns Update on.
        m.choose(1);
        QCOMPARE(h.applied, QStringList{"R2"});
        QCOMPARE(m.currentListRow(), 1);
        QVERIFY(!m.updateEnabled());
        // The settings change behind the menu's back; settingChanged() is what tells it to compare
        // or enable anything.
        h.settings = "changed";
        m.settingChanged();
        QVERIFY(m.updateEnabled());

        // Choosing another preset asks; Cancel keeps the loaded one and its changes.
        h.updateAnswer = 2;
        m.choose(0);
        QCOMPARE(h.updateQuestions, 1);
        QCOMPARE(m.selectedRow(), 1);
        QCOMPARE(h.settings, QString("changed"));
        // Yes stores the changes into the preset being left, then loads the chosen one.
        h.updateAnswer = 1;
        m.choose(0);
        // "two" gets "changed" and not "R1", so the current record must be read and stored before
        // the chosen preset is applied.
        QCOMPARE(h.fileNames(), (QStringList{"one=R1", "two=changed"}));
        QCOMPARE(h.settings, QString("R1"));
        QCOMPARE(m.currentListRow(), 0);
        QVERIFY(!m.updateEnabled());

        // Save as with a cancelled name changes nothing and goes back to the loaded preset.
        h.nameAnswer = "";
        m.choose(m.rowCount() - 2);
        QCOMPARE(m.selectedRow(), 0);
        QCOMPARE(h.fileNames().size(), 2);
        // Save as with a name appends the preset above the separator and selects it.
        h.settings = "R3";
        h.nameAnswer = " three ";
        m.choose(m.rowCount() - 2);
        // The new preset goes last, though sorting would give "one", "three", "two".
        QCOMPARE(m.rowTexts().mid(0, 4), (QStringList{"one", "two", "three", "-"}));
        QCOMPARE(m.selectedRow(), 2);
        QCOMPARE(h.fileNames(), (QStringList{"one=R1", "two=changed", "three=R3"}));

        // A declined removal keeps everything; a confirmed one removes the loaded preset only.
        h.removeAnswer = false;
        m.choose(m.rowCount() - 1);
        QCOMPARE(m.selectedRow(), 2);
        QCOMPARE(h.fileNames().size(), 3);
        m.choose(0);
        h.removeAnswer = true;
        m.choose(m.rowCount() - 1);
        QCOMPARE(h.fileNames(), (QStringList{"two=changed", "three=R3"}));
        // "one" is gone, so "two" is now row 0 and "three" row 1; the next steps use these new
        // numbers.
        QCOMPARE(m.rowTexts().mid(0, 3), (QStringList{"two", "three", "-"}));
        QCOMPARE(m.currentListRow(), -1);
        QCOMPARE(m.selectedRow(), -1);

        // After a removal, updating another preset changes that preset and no other.
        m.choose(1);
        h.settings = "R3b";
        m.settingChanged();
        m.update();
        // Row 1 must still lead to "three" after the rows moved; an index left from before the
        // removal would overwrite the wrong preset.
        QCOMPARE(h.fileNames(), (QStringList{"two=changed", "three=R3b"}));

        // The separator selects nothing.
        m.choose(2);
        // Row 2 is the separator after "two" and "three"; choosing it also drops the selection of
        // "three".
        QCOMPARE(m.selectedRow(), -1);
    }

    void restoreGoesByIdentity()
    {
        Harness h;
        h.file << stored("b", "RB") << stored("a", "RA") << stored("c", "RC");
        ExportPresetMenu m = h.menu();
        m.load();
        // "c" is row 2 now; had the rows moved, the same preset is still found.
        QVERIFY(m.restore("c", "RC"));
        QCOMPARE(m.selectedRow(), 2);
        QCOMPARE(h.applied, QStringList{"RC"});
        // The file keeps the order b, a, c behind the placeholder, so "a" is at index 2 here
        // although the menu lists it first.
        h.file.removeAt(2); // "a" gone: "c" is row 1
        m.load();
        QVERIFY(m.restore("c", "RC"));
        QCOMPARE(m.selectedRow(), 1);
        QVERIFY(!m.restore("a", "RA"));
        // The name alone is not enough: "c" exists, but its record is "RC", so the restore is
        // refused.
        QVERIFY(!m.restore("c", "changed since"));
    }
};

// A core application without a GUI is enough, since the harness answers the questions that would
// need dialogs.
QTEST_GUILESS_MAIN(TstExportPresets)
#include "tst_exportpresets.moc"
