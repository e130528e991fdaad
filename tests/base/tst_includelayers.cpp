// Holds every #include "folder/..." under src/ to the table of allowed folder pairs below, so that a
// folder's place in the layering stays readable from its name.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Which folders each folder may include (its own is always allowed). From the bottom up:
// the widget-free core first, then the widget layers. Only the application object and its
// windows may include each other.
const QMap<QString, QStringList> &allowedIncludes()
{
    static const QMap<QString, QStringList> table{
        // widget-free (quorvane_core)
        {"text", {}},
        {"base", {"text"}},
        {"mailtext", {"text", "base"}},
        {"rules", {"text", "base", "mailtext"}},
        {"prefs", {"text", "base", "mailtext", "rules"}},
        {"bouncelist", {"text", "base", "mailtext"}},
        {"engine", {"text", "base", "mailtext", "rules", "bouncelist"}},
        {"dredge", {"text", "base", "mailtext", "bouncelist", "engine"}},
        {"mailbox", {"text", "base", "mailtext"}},
        {"session", {"text", "base", "mailtext", "prefs", "mailbox"}},
        {"document", {"text", "base", "mailtext", "rules", "prefs", "bouncelist"}},
        {"export", {"text", "base", "mailtext", "prefs", "bouncelist"}},
        {"web", {"text", "base", "prefs"}},
        // widgets (quorvane_gui)
        {"ui", {"text", "base", "mailtext", "rules"}},
        // printing draws through QPainter on the printer
        {"printing", {"text", "base", "mailtext", "prefs", "bouncelist", "export", "ui"}},
        {"dialogs",
         {"text", "base", "mailtext", "rules", "prefs", "bouncelist", "engine", "dredge", "mailbox", "session",
          "document", "export", "web", "ui", "printing"}},
        {"mainwindow",
         {"text", "base", "mailtext", "rules", "prefs", "bouncelist", "engine", "dredge", "mailbox", "session",
          "document", "export", "web", "ui", "printing", "dialogs", "app"}},
        {"app",
         {"text", "base", "mailtext", "rules", "prefs", "bouncelist", "engine", "dredge", "mailbox", "session",
          "document", "export", "web", "ui", "printing", "dialogs", "mainwindow"}},
        {"resources", {}},
    };
    return table;
}

// Built from pieces: the tools that scan this file for includes must not take the pattern for one.
const QRegularExpression &folderInclude()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*#\\s*") + QStringLiteral("include") +
                                            QStringLiteral("\\s+\"([a-z]+)/"));
    return pattern;
}

QString sourceRoot()
{
    return QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/../../src");
}

} // namespace

class TestIncludeLayers : public QObject {
    Q_OBJECT

private slots:
    void everyIncludeFollowsTheTable()
    {
        const QRegularExpression &include = folderInclude();
        const QDir root(sourceRoot());
        QVERIFY(root.exists());
        QStringList offences;
        int seen = 0;
        QDirIterator it(root.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            const QString folder = relative.section(QLatin1Char('/'), 0, 0);
            if (!relative.contains(QLatin1Char('/')))
                continue; // main.cpp: the program's entry may include anything
            if (!allowedIncludes().contains(folder)) {
                offences << QStringLiteral("%1: folder \"%2\" has no row in the table").arg(relative, folder);
                continue;
            }
            const QStringList allowed = allowedIncludes().value(folder);
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            int lineNumber = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++lineNumber;
                const auto match = include.match(line);
                if (!match.hasMatch())
                    continue;
                ++seen;
                const QString target = match.captured(1);
                if (target != folder && !allowed.contains(target))
                    offences << QStringLiteral("%1:%2 includes %3/").arg(relative).arg(lineNumber).arg(target);
            }
        }
        QVERIFY2(seen > 100, "the source tree was not found or holds no folder includes");
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(QLatin1Char('\n'))));
    }

    // The table itself must be a layering: no folder may reach itself through others, except the
    // application object and its windows.
    void tableHasNoCircleBelowTheApplication()
    {
        const auto &table = allowedIncludes();
        const QSet<QString> top{"app", "mainwindow"};
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (top.contains(it.key()))
                continue;
            QSet<QString> reached;
            QStringList queue = it.value();
            while (!queue.isEmpty()) {
                const QString next = queue.takeFirst();
                if (reached.contains(next))
                    continue;
                reached.insert(next);
                QVERIFY2(next != it.key(), qPrintable(it.key() + " reaches itself"));
                queue << table.value(next);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestIncludeLayers)
#include "tst_includelayers.moc"
