#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// One named picture: all its resolutions in one icon, and the size of its 1x image, which callers use
// to place it.
struct Picture {
    QIcon icon;
    QSize size;

    int width() const { return size.width(); }
    int height() const { return size.height(); }
    // The picture at its 1x size for a device of that pixel ratio.
    QPixmap pixmap(qreal devicePixelRatio = 1.0) const;
};

// The shared loader behind the picture accessors. A picture is read on its first successful request
// and the same object is returned until the application object is destroyed, which frees them all;
// when its files cannot be read, null is returned, nothing is kept and the next request tries again.
namespace PictureResource {

// fileCount 2: name.png and name@2x.png; 3: also name@3x.png.
const Picture *get(const QString &name, int fileCount);
// The folder the files are read from; the program's own is ":/pictures". Tests point it elsewhere.
void setFolder(const QString &folder);
QString folder();

} // namespace PictureResource

const Picture *Btn_Run();
const Picture *Btn_Stop();
const Picture *Btn_Reset();
const Picture *Btn_ImportContact();
const Picture *Btn_Export();
const Picture *Btn_Search();
const Picture *Btn_Print();
const Picture *Btn_Support();
const Picture *Btn_Prefs();
const Picture *Btn_Prefs_Rules();
const Picture *Icon_Menu_TextFile();
const Picture *Icon_Menu_Clipboard();
const Picture *Icon_Menu_RestoreDefaults();
const Picture *Icon_Menu_License_Show();
const Picture *Icon_Menu_License_ResetPrefs();
const Picture *IconStop();
const Picture *IconAlert();
const Picture *Icon_SoftBounce_45x45();
const Picture *Icon_HardBounce_45x45();
const Picture *Icon_Repeating_45x45();
const Picture *IconPlugged();
const Picture *IconUnplugged();
const Picture *Btn_small_trash();
const Picture *Icon_Add_Deactivated();
const Picture *Icon_Add_Activated();
const Picture *Icon_Add_Pressed();
const Picture *Icon_Remove_Deactivated();
const Picture *Icon_Remove_Activated();
const Picture *Icon_Remove_Pressed();
const Picture *Icon_DoubleArrow();
const Picture *Btn_small_next();
const Picture *Btn_small_previous();
const Picture *Icon_App_128x128();
const Picture *Icon_App_Default();
const Picture *LogoTellisk();
const Picture *LogoTellisk_Inverted();
const Picture *Btn_small_others();
const Picture *Icon_Doc_Grey();
const Picture *Icon_Screenshot();
const Picture *Icon_YouTube();
const Picture *Icon_Star_Rating_on();
const Picture *Icon_Star_Rating_blue();
const Picture *Icon_Star_Rating_off();
