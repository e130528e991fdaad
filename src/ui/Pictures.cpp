/*
 * Loads named pictures from PNG files and keeps them in one table for the whole program. An
 * accessor passes its name and file count to get(), which answers from the table or builds a
 * Picture from the files in the current folder, stores it and returns a plain pointer. The table
 * owns the pictures: callers must not delete them, nor use them once the application object is
 * gone. No lock guards the table or the folder, so calls belong on one thread.
 */
#include "ui/Pictures.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <memory>

namespace {

QString &folderSlot()
{
    // A static inside the function is built on first use, so a call made while other globals are
    // still being set up finds it ready.
    static QString folder = QStringLiteral(":/pictures");
    return folder;
}

// Shared pointers keep each picture at one address for the callers however the table grows.
QHash<QString, std::shared_ptr<Picture>> &cache()
{
    static QHash<QString, std::shared_ptr<Picture>> pictures;
    return pictures;
}

// The pictures hold pixmaps, which must go while the application object still exists; the table's own
// destructor frees what a run without one loaded.
void releasePictures()
{
    cache().clear();
}

} // namespace

QPixmap Picture::pixmap(qreal devicePixelRatio) const
{
    // size counts device-independent pixels: a 45 by 45 picture at ratio 2.0 asks the icon for 90
    // by 90 device pixels, which a @2x file can supply.
    QPixmap pm = icon.pixmap(size, devicePixelRatio);
    return pm;
}

namespace PictureResource {

void setFolder(const QString &folder)
{
    // Only pictures read after this come from the new folder. The table is keyed by name alone, so
    // a picture already loaded is still returned from the old one.
    folderSlot() = folder;
}

QString folder()
{
    return folderSlot();
}

const Picture *get(const QString &name, int fileCount)
{
    // fileCount is not part of the key: the first successful request for a name settles which
    // files its picture has. The local shared pointer goes at the return, but the table's copy
    // keeps the object alive.
    if (const auto kept = cache().value(name))
        return kept.get();
    // The 1x file must stand first, because files.first() below gives the picture its size.
    QStringList files{name + QStringLiteral(".png"), name + QStringLiteral("@2x.png")};
    if (fileCount >= 3)
        files.append(name + QStringLiteral("@3x.png"));

    const QString base = folderSlot() + QLatin1Char('/');
    QImageReader first(base + files.first());
    const QSize size = first.size();
    // Without a readable 1x file the answer is null, even when a @2x file exists.
    if (!size.isValid())
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->size = size;
    for (const QString &file : std::as_const(files)) {
        // A missing @2x or @3x file is passed over, and the icon makes do with the others.
        if (QFileInfo::exists(base + file))
            picture->icon.addFile(base + file);
    }
    // This has to come before the insert, while an empty table still marks the first picture. The
    // routine runs as the application object is destroyed and empties the table, so the next
    // picture loaded under a later application object registers it again.
    if (cache().isEmpty() && QCoreApplication::instance())
        qAddPostRoutine(releasePictures);
    cache().insert(name, picture);
    return picture.get();
}

} // namespace PictureResource

const Picture *Btn_Run() { return PictureResource::get(QStringLiteral("Btn_Run"), 2); }
const Picture *Btn_Stop() { return PictureResource::get(QStringLiteral("Btn_Stop"), 2); }
const Picture *Btn_Reset() { return PictureResource::get(QStringLiteral("Btn_Reset"), 2); }
const Picture *Btn_ImportContact() { return PictureResource::get(QStringLiteral("Btn_ImportContact"), 2); }
const Picture *Btn_Export() { return PictureResource::get(QStringLiteral("Btn_Export"), 2); }
const Picture *Btn_Search() { return PictureResource::get(QStringLiteral("Btn_Search"), 2); }
const Picture *Btn_Print() { return PictureResource::get(QStringLiteral("Btn_Print"), 2); }
const Picture *Btn_Support() { return PictureResource::get(QStringLiteral("Btn_Support"), 2); }
const Picture *Btn_Prefs() { return PictureResource::get(QStringLiteral("Btn_Prefs"), 2); }
const Picture *Btn_Prefs_Rules() { return PictureResource::get(QStringLiteral("Btn_Prefs_Rules"), 2); }
const Picture *Icon_Menu_TextFile() { return PictureResource::get(QStringLiteral("Icon_Menu_TextFile"), 2); }
const Picture *Icon_Menu_Clipboard() { return PictureResource::get(QStringLiteral("Icon_Menu_Clipboard"), 2); }
const Picture *Icon_Menu_License_Show() { return PictureResource::get(QStringLiteral("Icon_Menu_License_Show"), 2); }
const Picture *Icon_Menu_License_ResetPrefs() { return PictureResource::get(QStringLiteral("Icon_Menu_License_ResetPrefs"), 2); }
const Picture *Icon_Menu_RestoreDefaults() { return PictureResource::get(QStringLiteral("Icon_Menu_RestoreDefaults"), 2); }
const Picture *IconStop() { return PictureResource::get(QStringLiteral("IconStop"), 3); }
const Picture *IconAlert() { return PictureResource::get(QStringLiteral("IconAlert"), 2); }
// The 45x45 is just part of the file name; the picture's size is read from the 1x file.
const Picture *Icon_SoftBounce_45x45() { return PictureResource::get(QStringLiteral("Icon_SoftBounce_45x45"), 3); }
const Picture *Icon_HardBounce_45x45() { return PictureResource::get(QStringLiteral("Icon_HardBounce_45x45"), 3); }
const Picture *Icon_Repeating_45x45() { return PictureResource::get(QStringLiteral("Icon_Repeating_45x45"), 3); }
const Picture *IconPlugged() { return PictureResource::get(QStringLiteral("IconPlugged"), 3); }
const Picture *IconUnplugged() { return PictureResource::get(QStringLiteral("IconUnplugged"), 3); }
const Picture *Btn_small_trash() { return PictureResource::get(QStringLiteral("Btn_small_trash"), 2); }
// The three states are separate pictures with their own files and table entries, not modes of one
// QIcon, so the caller has to switch between them.
const Picture *Icon_Add_Deactivated() { return PictureResource::get(QStringLiteral("Icon_Add_Deactivated"), 2); }
const Picture *Icon_Add_Activated() { return PictureResource::get(QStringLiteral("Icon_Add_Activated"), 2); }
const Picture *Icon_Add_Pressed() { return PictureResource::get(QStringLiteral("Icon_Add_Pressed"), 2); }
const Picture *Icon_Remove_Deactivated() { return PictureResource::get(QStringLiteral("Icon_Remove_Deactivated"), 2); }
const Picture *Icon_Remove_Activated() { return PictureResource::get(QStringLiteral("Icon_Remove_Activated"), 2); }
const Picture *Icon_Remove_Pressed() { return PictureResource::get(QStringLiteral("Icon_Remove_Pressed"), 2); }
const Picture *Icon_DoubleArrow() { return PictureResource::get(QStringLiteral("Icon_DoubleArrow"), 2); }
const Picture *Btn_small_next() { return PictureResource::get(QStringLiteral("Btn_small_next"), 2); }
const Picture *Btn_small_previous() { return PictureResource::get(QStringLiteral("Btn_small_previous"), 2); }
const Picture *Icon_App_128x128() { return PictureResource::get(QStringLiteral("Icon_App_128x128"), 3); }
const Picture *Icon_App_Default() { return PictureResource::get(QStringLiteral("Icon_App_Default"), 3); }
const Picture *LogoTellisk() { return PictureResource::get(QStringLiteral("LogoTellisk"), 3); }
const Picture *LogoTellisk_Inverted() { return PictureResource::get(QStringLiteral("LogoTellisk_Inverted"), 3); }
const Picture *Btn_small_others() { return PictureResource::get(QStringLiteral("Btn_small_others"), 2); }
const Picture *Icon_Doc_Grey() { return PictureResource::get(QStringLiteral("Icon_Doc_Grey"), 2); }
const Picture *Icon_Screenshot() { return PictureResource::get(QStringLiteral("Icon_Screenshot"), 3); }
const Picture *Icon_YouTube() { return PictureResource::get(QStringLiteral("Icon_YouTube"), 3); }
const Picture *Icon_Star_Rating_on() { return PictureResource::get(QStringLiteral("Icon_Star_Rating_on"), 3); }
const Picture *Icon_Star_Rating_blue() { return PictureResource::get(QStringLiteral("Icon_Star_Rating_blue"), 3); }
const Picture *Icon_Star_Rating_off() { return PictureResource::get(QStringLiteral("Icon_Star_Rating_off"), 3); }
