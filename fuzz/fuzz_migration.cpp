// The older release's files that are migrated: its preferences file and its log folders. Any bytes are
// taken over as valid UTF-8 that a second conversion keeps as it is; the copies hold exactly that text,
// and the old items move away. (What the preferences reader makes of the text, its own target covers.)
#include "FuzzSupport.h"

#include "app/Migration.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

QUORVANE_FUZZ_INIT

namespace {

class NoProgress : public Migration::Progress {
public:
    void show(int) override {}
    void setValue(int) override {}
    void close() override {}
};

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8.decode(bytes);
    return !utf8.hasError();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray old = FuzzSupport::bytes(data, size);
    const QByteArray converted = Migration::toUtf8(old);
    FUZZ_REQUIRE(isUtf8(converted));
    FUZZ_REQUIRE(Migration::toUtf8(converted) == converted);
    if (isUtf8(old))
        FUZZ_REQUIRE(converted == old);

    QTemporaryDir dir;
    if (!dir.isValid())
        return 0;
    Migration::Places places;
    places.userConfigFolder = dir.filePath(QStringLiteral("config"));
    places.programFolder = dir.filePath(QStringLiteral("program"));
    places.prefsFolder = dir.filePath(QStringLiteral("prefs"));
    places.connectionLogs = dir.filePath(QStringLiteral("Connection Logs"));
    places.errorLogs = dir.filePath(QStringLiteral("Error Logs"));
    places.trash = dir.filePath(QStringLiteral("Old files"));
    for (const QString &folder : {places.userConfigFolder, places.prefsFolder, places.connectionLogs,
                                  places.errorLogs, places.trash, places.programFolder + QStringLiteral("/Connection Logs")})
        QDir().mkpath(folder);
    if (!writeFile(places.userConfigFolder + QStringLiteral("/Quorvane Prefs"), old)
        || !writeFile(places.programFolder + QStringLiteral("/Connection Logs/2009-03-05.log"), old))
        return 0;
    NoProgress progress;
    Migration::copyOldFiles(places, progress);

    const QString prefs = places.prefsFolder + QStringLiteral("/Preferences.ini");
    FUZZ_REQUIRE(readFile(prefs) == converted);
    FUZZ_REQUIRE(readFile(places.connectionLogs + QStringLiteral("/2009-03-05.log")) == converted);
    FUZZ_REQUIRE(!QFile::exists(places.userConfigFolder + QStringLiteral("/Quorvane Prefs")));
    FUZZ_REQUIRE(!QFile::exists(places.programFolder + QStringLiteral("/Connection Logs")));
    return 0;
}
