// Every look at the file system that a window asks for goes through FileLook (or the dredge and save
// jobs, which run off the window's thread): a window layer that looks by itself (a QFileInfo asked
// whether a file is there, a folder listed, access(), stat()) would hold the window as long as a network
// folder whose server stopped. This test reads the window layers' sources and fails on any such look;
// what is only string work on a path (QFileInfo(path).fileName(), QDir(folder).filePath(name)) passes.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <iterator>

namespace {

QString sourceRoot()
{
    return QStringLiteral(QUORVANE_TEST_SOURCE_DIR "/../../src");
}

// Files of the window layers that may look by themselves, and why.
const QMap<QString, QString> &allowed()
{
    static const QMap<QString, QString> files{
        // ":/pictures": the pictures compiled into the program, not the file system.
        {"ui/Pictures.cpp", "compiled-in pictures"},
    };
    return files;
}

// Lines of the window layers that call a look of the core below, and why that is no look on the
// window's thread.
struct AllowedLine {
    const char *file;
    const char *fragment;
    const char *why;
};
const AllowedLine kAllowedLines[] = {
    {"ui/Alerts.cpp", "const RegularFile::Kind kind = RegularFile::kindAt(path);", "inside FileLook::within"},
    {"ui/FileChooser.cpp", "this, path, [path] { return QDir().mkdir(path); },", "inside FileLook::then"},
    {"app/Main.cpp", "if (!RegularFile::read(path, bytes))", "the export presets, inside FileLook::within"},
};

// What a QFileInfo or a QDir may be asked without looking: string work on the path.
const QSet<QString> kPureInfo{"fileName", "path", "absolutePath", "absoluteFilePath", "filePath", "suffix",
                              "completeSuffix", "baseName", "completeBaseName"};
const QSet<QString> kPureDir{"filePath", "absoluteFilePath", "relativeFilePath", "path", "absolutePath", "dirName"};
const QSet<QString> kPureDirStatic{"homePath",       "cleanPath",      "toNativeSeparators", "fromNativeSeparators",
                                   "isRelativePath", "isAbsolutePath", "separator",          "tempPath",
                                   "currentPath",    "rootPath",       "listSeparator"};

// The line without what follows "//" outside a string.
QString withoutComment(const QString &line)
{
    bool inString = false;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && inString) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

// The index just past the parenthesis that closes the one at open, or -1.
qsizetype pastClosing(const QString &line, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('('))
            ++depth;
        else if (line.at(i) == QLatin1Char(')') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The name of the member called right after position (".name("), or empty.
QString calledAt(const QString &line, qsizetype at)
{
    static const QRegularExpression call(QStringLiteral("^\\s*\\.\\s*(\\w+)\\s*\\("));
    const QRegularExpressionMatch m = call.match(line.mid(at));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether the use of a class at `at` (its name just read) is string work only: a temporary whose one
// call is pure, or a static function that is.
bool pureUse(const QString &line, qsizetype at, const QSet<QString> &pure, const QSet<QString> &pureStatic)
{
    qsizetype i = at;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    if (i < line.size() && line.at(i) == QLatin1Char('(')) {
        const qsizetype past = pastClosing(line, i);
        return past > 0 && pure.contains(calledAt(line, past));
    }
    if (line.mid(i, 2) == QLatin1String("::")) {
        static const QRegularExpression name(QStringLiteral("^::(\\w+)"));
        const QString called = name.match(line.mid(i)).captured(1);
        // QDir::Files and the like are flags, asked of nothing.
        return pureStatic.contains(called) || (!called.isEmpty() && called.at(0).isUpper());
    }
    return false;
}

// The looks at the file system on a line of code.
QStringList looksOn(const QString &rawLine)
{
    const QString line = withoutComment(rawLine);
    if (line.trimmed().startsWith(QLatin1Char('#')))
        return {};
    QStringList found;
    static const QRegularExpression wholeNames(
        QStringLiteral("\\b(QDirIterator|QFileInfoList|QStorageInfo|QFile::exists|entryList|entryInfoList"
                       // the core's own looks, there for the dredge and save jobs off the window's thread
                       "|DredgeText::acceptsDrop|DocumentStore::isWritable|SafeFile::isWritable|FileTags::read"
                       "|FileTags::restore|RegularFile::kindAt|RegularFile::open|RegularFile::read)\\b"));
    for (auto it = wholeNames.globalMatch(line); it.hasNext();)
        found << it.next().captured(1);
    static const QRegularExpression calls(
        QStringLiteral("(?<![\\w.>])(?:::)?(access|faccessat|euidaccess|stat|lstat|fstatat|statx)\\s*\\("));
    for (auto it = calls.globalMatch(line); it.hasNext();)
        found << it.next().captured(1) + QStringLiteral("()");
    static const QRegularExpression classes(QStringLiteral("\\b(QFileInfo|QDir)\\b(?!Iterator)"));
    for (auto it = classes.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool info = m.captured(1) == QLatin1String("QFileInfo");
        if (!pureUse(line, m.capturedEnd(1), info ? kPureInfo : kPureDir, info ? QSet<QString>() : kPureDirStatic))
            found << m.captured(1);
    }
    return found;
}

} // namespace

class TestFileLookDoors : public QObject {
    Q_OBJECT

private slots:
    // The scanner itself: what it must find, and string work it must let pass.
    void looksAreFound_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("look");
        QTest::newRow("a file's name") << "const QString name = QFileInfo(path).fileName();" << false;
        QTest::newRow("nested call, name") << "QFileInfo(QDir(a).filePath(b)).absolutePath()" << false;
        QTest::newRow("a path in a folder") << "return QDir(folder).filePath(name);" << false;
        QTest::newRow("home") << "folder = QDir::homePath() + folder.mid(1);" << false;
        QTest::newRow("flags") << "QDir::Files | QDir::Hidden" << false;
        QTest::newRow("in a comment") << "x = 1; // QFileInfo(path).isFile() would hang" << false;
        QTest::newRow("an include") << "#include <QFileInfo>" << false;
        QTest::newRow("a field's own exists") << "if (!field.exists())" << false;
        QTest::newRow("is a file") << "if (QFileInfo(path).isFile())" << true;
        QTest::newRow("a static exists") << "if (QFileInfo::exists(base + file))" << true;
        QTest::newRow("an info kept") << "const QFileInfo info(path);" << true;
        QTest::newRow("canonical path") << "return QFileInfo(p).canonicalFilePath();" << true;
        QTest::newRow("a folder there") << "if (QDir(folder).exists())" << true;
        QTest::newRow("a folder kept") << "QDir dir(folder);" << true;
        QTest::newRow("a listing") << "const QStringList names = dir.entryList();" << true;
        QTest::newRow("an iterator") << "QDirIterator entries(folder);" << true;
        QTest::newRow("a file there") << "if (QFile::exists(path))" << true;
        QTest::newRow("access") << "if (::access(name.constData(), W_OK) == 0)" << true;
        QTest::newRow("stat") << "if (stat(name, &st) == 0)" << true;
        QTest::newRow("a member named access") << "m.access(x); p->stat(y);" << false;
        QTest::newRow("a folder made") << "QDir().mkpath(folder);" << true;
        QTest::newRow("the core's look") << "if (!DocumentStore::isWritable(QuorvaneFile)) {" << true;
        QTest::newRow("a drop judged by its files") << "if (DredgeText::acceptsDrop(url.toLocalFile()))" << true;
    }
    void looksAreFound()
    {
        QFETCH(QString, line);
        QFETCH(bool, look);
        QCOMPARE(!looksOn(line).isEmpty(), look);
    }

    void windowLayersLookOnlyThroughTheOnePlace()
    {
        const QDir root(sourceRoot());
        QVERIFY2(root.exists(), qPrintable(root.path()));
        QStringList files;
        for (const char *folder : {"ui", "mainwindow", "dialogs", "printing"}) {
            QDirIterator it(root.filePath(QLatin1String(folder)), {"*.cpp", "*.h"}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        QDirIterator app(root.filePath(QStringLiteral("app")), {"Main*.cpp", "Main*.h"}, QDir::Files);
        while (app.hasNext())
            files << app.next();
        QVERIFY(files.size() > 50);
        QStringList looks;
        QSet<QString> allowedSeen;
        QSet<int> allowedLinesSeen;
        for (const QString &path : std::as_const(files)) {
            const QString relative = root.relativeFilePath(path);
            if (allowed().contains(relative)) {
                allowedSeen << relative;
                continue;
            }
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                const QStringList found = looksOn(line);
                bool allowedLine = false;
                for (int a = 0; a < int(std::size(kAllowedLines)); ++a) {
                    if (relative == QLatin1String(kAllowedLines[a].file)
                        && line.contains(QLatin1String(kAllowedLines[a].fragment))) {
                        allowedLine = true;
                        allowedLinesSeen << a;
                    }
                }
                if (!found.isEmpty() && !allowedLine)
                    looks << relative + QLatin1Char(':') + QString::number(number) + QStringLiteral(": ")
                            + found.join(QStringLiteral(", ")) + QStringLiteral(" in ") + line.trimmed();
            }
        }
        QVERIFY2(looks.isEmpty(), qPrintable(QStringLiteral("looks at the file system on the window's thread "
                                                            "(go through FileLook):\n")
                                             + looks.join(QLatin1Char('\n'))));
        // An allowance for a file that went is dropped with it.
        QCOMPARE(allowedSeen.size(), allowed().size());
        QCOMPARE(allowedLinesSeen.size(), int(std::size(kAllowedLines)));
    }
};

QTEST_GUILESS_MAIN(TestFileLookDoors)
#include "tst_filelookdoors.moc"
