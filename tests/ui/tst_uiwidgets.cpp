/*
 * Exercises two toolbars, the shared pictures, the count badge and the text, list and screen
 * helpers, by clicking buttons, painting into images and comparing signals, pixels or returned
 * values. A slot ending in _data fills a table, and the slot it is named after runs once for each
 * row, fetching the columns by name. Pictures are handed out as shared objects, so identity is
 * checked by pointer or icon cache key, not by content. The picture folder and the Select All menu
 * item outlive a single slot, so the folder is put back after use and the item is set before each
 * check.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "ui/ControlHelpers.h"
#include "ui/Menu.h"
#include "ui/MenuAccessors.h"
#include "ui/Pictures.h"
#include "ui/Toolbar_Main.h"
#include "ui/Toolbar_Prefs.h"
#include "ui/cColoredCountLabel.h"

using PictureFn = const Picture *(*)();
// Lets the function pointer travel as a QTest column: addColumn and QFETCH go through the
// meta-type system.
Q_DECLARE_METATYPE(PictureFn)

namespace {

// Paints the badge into an image of its own size. DrawChildren alone, without
// DrawWindowBackground, leaves whatever the badge does not paint transparent, which the corner
// check in badge() relies on. The reference is not const because painting also stores default
// colours in the badge.
QImage renderBadge(cColoredCountLabel &badge)
{
    QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without the fill, unpainted pixels would be random
    // and could match a colour.
    image.fill(Qt::transparent);
    badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts the fully opaque pixels of exactly this colour, so blended edge pixels are left out. The
// colour must come without alpha bits: 0x3E3E3E can match, 0xFF3E3E3E cannot, as the top byte is
// masked off before comparing. The area has to lie inside the image.
int pixelsOf(const QImage &image, QRgb colour, const QRect &area)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. An area of 30
    // x 16 visits 480 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == colour && qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
    return n;
}

// Each entry pairs a screen's full frame with its usable part. The second screen loses its lowest
// 40 pixels, 1024 - 984. The position in the list is the number Screen_Which() returns, and 0 is
// also its answer for a point on no screen, so the main screen has to stay first.
QList<moToolbox::ScreenArea> twoScreens()
{
    // The main screen has a 60-pixel task bar on its left; the second stands to its right.
    return {{QRect(0, 0, 1920, 1080), QRect(60, 0, 1860, 1080)},
            {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 984)}};
}

} // namespace

class TestUiWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void mainToolbar_data();
    void mainToolbar();
    void mainToolbarEvents();
    void prefsToolbar();
    void pictures_data();
    void pictures();
    void pictureRetriesUntilItLoads();
    void badge();
    void crop_data();
    void crop();
    void measure();
    void selectAll_data();
    void selectAll();
    void sortPopup();
    void screens_data();
    void screens();
    void rowBackgroundAndClose();
};

void TestUiWidgets::initTestCase()
{
    // Called once for the whole run, before selectAll() asks EditSelectAllMenu() for its item.
    Menu();
}

// The rows stand in toolbar order and take their position from that order, so a new toolbar item
// needs its row at the same place. The row name doubles as the item's expected name.
void TestUiWidgets::mainToolbar_data()
{
    QTest::addColumn<int>("position");
    // The enum travels as int, so ToolItem::Kind needs no meta-type here; mainToolbar() casts the
    // real kind the same way.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<PictureFn>("picture");
    const struct {
        const char *name;
        ToolItem::Kind kind;
        const char *caption;
        PictureFn picture;
    } rows[] = {
        {"StartButton", ToolItem::PushButton, "Start", Btn_Run},
        {"StopButton", ToolItem::PushButton, "Stop", Btn_Stop},
        {"ResetButton", ToolItem::PushButton, "Reset", Btn_Reset},
        {"Separator1", ToolItem::Separator, "Untitled", nullptr},
        {"DredgeButton", ToolItem::DropDown, "Dredge", Btn_ImportContact},
        {"Separator2", ToolItem::Separator, "Untitled", nullptr},
        {"ExportButton", ToolItem::PushButton, "Export", Btn_Export},
        {"FindButton", ToolItem::PushButton, "Find", Btn_Search},
        {"Separator3", ToolItem::Separator, "Untitled", nullptr},
        {"PrintButton", ToolItem::PushButton, "Print", Btn_Print},
        {"FlexibleSpace", ToolItem::Separator, "Untitled", nullptr},
        {"HelpButton", ToolItem::PushButton, "Help", Btn_Support},
        {"Separator4", ToolItem::Separator, "Untitled", nullptr},
        {"PreferencesButton", ToolItem::PushButton, "Preferences", Btn_Prefs},
    };
    // Counts along with the rows: StartButton gets 0, HelpButton 11 and PreferencesButton 13, the
    // last of 14.
    int position = 0;
    for (const auto &r : rows)
        QTest::newRow(r.name) << position++ << int(r.kind) << QString(r.caption) << r.picture;
}

void TestUiWidgets::mainToolbar()
{
    QFETCH(int, position);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(PictureFn, picture);
    Toolbar_Main toolbar;
    // Checked before at(position), which must not be given an index beyond the list. A failed
    // QCOMPARE leaves the slot at once.
    QCOMPARE(toolbar.actions().size(), 14);
    // actions() yields plain QAction pointers. The cast gives null for an action that is no
    // ToolItem, and the QVERIFY after it stops the slot before the pointer is used.
    auto *item = dynamic_cast<ToolItem *>(toolbar.actions().at(position));
    QVERIFY(item);
    QCOMPARE(item, toolbar.items().at(position));
    QCOMPARE(item->name(), QString(QTest::currentDataTag()));
    QCOMPARE(int(item->kind()), kind);
    QCOMPARE(item->text(), caption);
    QVERIFY(item->isEnabled());
    QVERIFY(item->helpTag().isEmpty());
    // Copies of a QIcon share one cache key until a copy is changed. Equal keys therefore show
    // that the item uses the accessor's own icon; a second load of the same image file would have
    // another key. Rows without a picture are the separators.
    if (picture)
        QCOMPARE(item->icon().cacheKey(), picture()->icon.cacheKey());
    else
        QVERIFY(item->icon().isNull());
    // Holds for DredgeButton too: a fresh toolbar has no menu until setDredgeMenu() is called, as
    // in mainToolbarEvents().
    QVERIFY(!item->menu());
}

void TestUiWidgets::mainToolbarEvents()
{
    Toolbar_Main toolbar;
    toolbar.show();
    // The spies have to exist before the click. Each entry is one emission's argument list, so
    // at(0).at(0) is the first argument of the first signal.
    QSignalSpy pressed(&toolbar, &Toolbar_Main::ItemPressed);
    QSignalSpy chosen(&toolbar, &Toolbar_Main::MenuChosen);
    qobject_cast<QToolButton *>(toolbar.widgetForAction(toolbar.FindButton))->click();
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.at(0).at(0).value<ToolItem *>(), toolbar.FindButton);

    // The window attaches the Dredge menu; a chosen entry arrives with the drop-down item.
    QMenu menu;
    QAction *fromClipboard = menu.addAction("From Clipboard");
    toolbar.setDredgeMenu(&menu);
    QCOMPARE(toolbar.DredgeButton->menu(), &menu);
    auto *dredge = qobject_cast<QToolButton *>(toolbar.widgetForAction(toolbar.DredgeButton));
    QCOMPARE(dredge->popupMode(), QToolButton::InstantPopup);
    // Triggers the entry directly instead of clicking the button: with InstantPopup a click would
    // open the menu and wait there for a choice.
    fromClipboard->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<ToolItem *>(), toolbar.DredgeButton);
    QCOMPARE(chosen.at(0).at(1).value<QAction *>(), fromClipboard);
    // Still the one press from FindButton: choosing a menu entry must not report a press of the
    // drop-down item as well.
    QCOMPARE(pressed.size(), 1);
}

void TestUiWidgets::prefsToolbar()
{
    Toolbar_Prefs prefs;
    Toolbar_Main main;
    // Compares the whole list, so an additional action or a changed order fails here.
    QCOMPARE(prefs.actions(), QList<QAction *>({prefs.GeneralButton, prefs.RulesButton}));
    QCOMPARE(prefs.GeneralButton->name(), QString("GeneralButton"));
    QCOMPARE(prefs.GeneralButton->text(), QString("General"));
    QCOMPARE(prefs.RulesButton->name(), QString("RulesButton"));
    QCOMPARE(prefs.RulesButton->text(), QString("Rules"));
    QCOMPARE(prefs.GeneralButton->kind(), ToolItem::ToggleButton);
    QCOMPARE(prefs.RulesButton->kind(), ToolItem::ToggleButton);
    QVERIFY(prefs.GeneralButton->isChecked());
    QVERIFY(!prefs.RulesButton->isChecked());
    QCOMPARE(prefs.RulesButton->icon().cacheKey(), Btn_Prefs_Rules()->icon.cacheKey());
    // One picture object serves both toolbars.
    QCOMPARE(prefs.GeneralButton->icon().cacheKey(), main.PreferencesButton->icon().cacheKey());

    // Clicks the toggle that is not checked yet, and expects one Action signal carrying that same
    // item.
    prefs.show();
    QSignalSpy action(&prefs, &Toolbar_Prefs::Action);
    qobject_cast<QToolButton *>(prefs.widgetForAction(prefs.RulesButton))->click();
    QCOMPARE(action.size(), 1);
    QCOMPARE(action.at(0).at(0).value<ToolItem *>(), prefs.RulesButton);
}

void TestUiWidgets::pictures_data()
{
    // The accessor itself is the column, not its result, so that pictures() can call it twice.
    // "resolutions" counts the image scales in the icon and "size" is the 1x size: 3 with 16 x 16
    // stands for 16, 32 and 48 pixels.
    QTest::addColumn<PictureFn>("accessor");
    QTest::addColumn<int>("resolutions");
    QTest::addColumn<QSize>("size");
    const QSize toolbar(32, 32), small(16, 16), badge(45, 45);
    // PictureFn(...) makes the value's type exactly that of the column, which QTest compares when
    // a row is filled.
    QTest::newRow("Btn_Run") << PictureFn(Btn_Run) << 2 << toolbar;
    QTest::newRow("Btn_Stop") << PictureFn(Btn_Stop) << 2 << toolbar;
    QTest::newRow("Btn_Reset") << PictureFn(Btn_Reset) << 2 << toolbar;
    QTest::newRow("Btn_ImportContact") << PictureFn(Btn_ImportContact) << 2 << toolbar;
    QTest::newRow("Btn_Export") << PictureFn(Btn_Export) << 2 << toolbar;
    QTest::newRow("Btn_Search") << PictureFn(Btn_Search) << 2 << toolbar;
    QTest::newRow("Btn_Print") << PictureFn(Btn_Print) << 2 << toolbar;
    QTest::newRow("Btn_Support") << PictureFn(Btn_Support) << 2 << toolbar;
    QTest::newRow("Btn_Prefs") << PictureFn(Btn_Prefs) << 2 << toolbar;
    QTest::newRow("Btn_Prefs_Rules") << PictureFn(Btn_Prefs_Rules) << 2 << toolbar;
    QTest::newRow("Icon_Menu_TextFile") << PictureFn(Icon_Menu_TextFile) << 2 << small;
    QTest::newRow("Icon_Menu_Clipboard") << PictureFn(Icon_Menu_Clipboard) << 2 << small;
    QTest::newRow("Icon_Menu_RestoreDefaults") << PictureFn(Icon_Menu_RestoreDefaults) << 2 << small;
    QTest::newRow("IconStop") << PictureFn(IconStop) << 3 << small;
    QTest::newRow("IconAlert") << PictureFn(IconAlert) << 2 << small;
    QTest::newRow("Icon_SoftBounce_45x45") << PictureFn(Icon_SoftBounce_45x45) << 3 << badge;
    QTest::newRow("Icon_HardBounce_45x45") << PictureFn(Icon_HardBounce_45x45) << 3 << badge;
    QTest::newRow("Icon_Repeating_45x45") << PictureFn(Icon_Repeating_45x45) << 3 << badge;
    QTest::newRow("IconPlugged") << PictureFn(IconPlugged) << 3 << QSize(20, 20);
    QTest::newRow("IconUnplugged") << PictureFn(IconUnplugged) << 3 << QSize(20, 20);
    QTest::newRow("Btn_small_trash") << PictureFn(Btn_small_trash) << 2 << small;
    QTest::newRow("Icon_Add_Deactivated") << PictureFn(Icon_Add_Deactivated) << 2 << small;
    QTest::newRow("Icon_Add_Activated") << PictureFn(Icon_Add_Activated) << 2 << small;
    QTest::newRow("Icon_Add_Pressed") << PictureFn(Icon_Add_Pressed) << 2 << small;
    QTest::newRow("Icon_Remove_Deactivated") << PictureFn(Icon_Remove_Deactivated) << 2 << small;
    QTest::newRow("Icon_Remove_Activated") << PictureFn(Icon_Remove_Activated) << 2 << small;
    QTest::newRow("Icon_Remove_Pressed") << PictureFn(Icon_Remove_Pressed) << 2 << small;
    // A size that is not square shows that both sides are scaled: the 2x image has to be 18 x 26.
    QTest::newRow("Icon_DoubleArrow") << PictureFn(Icon_DoubleArrow) << 2 << QSize(9, 13);
    QTest::newRow("Btn_small_next") << PictureFn(Btn_small_next) << 2 << small;
    QTest::newRow("Btn_small_previous") << PictureFn(Btn_small_previous) << 2 << small;
    QTest::newRow("Icon_App_128x128") << PictureFn(Icon_App_128x128) << 3 << QSize(128, 128);
    QTest::newRow("Icon_App_Default") << PictureFn(Icon_App_Default) << 3 << QSize(64, 64);
    QTest::newRow("LogoTellisk") << PictureFn(LogoTellisk) << 3 << QSize(120, 36);
    QTest::newRow("LogoTellisk_Inverted") << PictureFn(LogoTellisk_Inverted) << 3 << QSize(120, 36);
    QTest::newRow("Btn_small_others") << PictureFn(Btn_small_others) << 2 << small;
    QTest::newRow("Icon_Doc_Grey") << PictureFn(Icon_Doc_Grey) << 2 << small;
    QTest::newRow("Icon_Screenshot") << PictureFn(Icon_Screenshot) << 3 << small;
    QTest::newRow("Icon_YouTube") << PictureFn(Icon_YouTube) << 3 << small;
    QTest::newRow("Icon_Star_Rating_on") << PictureFn(Icon_Star_Rating_on) << 3 << small;
    QTest::newRow("Icon_Star_Rating_blue") << PictureFn(Icon_Star_Rating_blue) << 3 << small;
    QTest::newRow("Icon_Star_Rating_off") << PictureFn(Icon_Star_Rating_off) << 3 << small;
}

void TestUiWidgets::pictures()
{
    QFETCH(PictureFn, accessor);
    QFETCH(int, resolutions);
    QFETCH(QSize, size);
    const Picture *picture = accessor();
    QVERIFY(picture);
    // A second call must return the same object, which lets callers compare pictures by pointer.
    QCOMPARE(accessor(), picture);
    QCOMPARE(picture->size, size);
    QList<QSize> sizes = picture->icon.availableSizes();
    // Puts the sizes in a known order before comparing by index. Width alone is enough, since the
    // expected widths are different multiples of the 1x width.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes.size(), resolutions);
    // Scale i + 1 for each index: a 45 x 45 picture with three resolutions needs 45, 90 and 135.
    for (int i = 0; i < resolutions; ++i)
        QCOMPARE(sizes.at(i), size * (i + 1));
    // Drawn for a 2x display, the picture keeps its 1x size and uses the 2x image.
    const QPixmap hi = picture->pixmap(2.0);
    QCOMPARE(hi.size(), size * 2);
    // size() counts real pixels, while deviceIndependentSize() divides them by the pixmap's ratio:
    // 64 x 64 pixels at ratio 2 are shown as 32 x 32.
    QCOMPARE(hi.deviceIndependentSize().toSize(), size);
    const QImage image = picture->pixmap().toImage();
    // One pixel that is not fully transparent is enough, and both loops stop at it. This catches
    // an image of the right size with nothing in it.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = qAlpha(image.pixel(x, y)) > 0;
    QVERIFY(drawn);
}

// A failed load must not be remembered: the same name is asked for first in an empty folder and
// again after its files are there. "Sample" is used by no other slot, so the first call cannot be
// answered from an earlier load.
void TestUiWidgets::pictureRetriesUntilItLoads()
{
    QTemporaryDir dir;
    // The folder is a setting of the whole process, so the old one is kept here and put back as
    // the last step.
    const QString before = PictureResource::folder();
    PictureResource::setFolder(dir.path());
    QCOMPARE(PictureResource::get("Sample", 2), nullptr);

    // The plain name holds the 1x image and "@2x" the doubled one, here 32 x 32 and 64 x 64, which
    // makes up the two resolutions asked for.
    Btn_Run()->pixmap().save(dir.filePath("Sample.png"));
    Btn_Run()->pixmap(2.0).save(dir.filePath("Sample@2x.png"));
    const Picture *loaded = PictureResource::get("Sample", 2);
    QVERIFY(loaded);
    QCOMPARE(loaded->size, QSize(32, 32));
    // Once loaded, the files are not read again.
    QFile::remove(dir.filePath("Sample.png"));
    QCOMPARE(PictureResource::get("Sample", 2), loaded);
    PictureResource::setFolder(before);
}

// One badge goes through all steps, so each step starts from the colours and text the one before
// left behind.
void TestUiWidgets::badge()
{
    cColoredCountLabel badge;
    badge.resize(103, 20);
    // 0 means that no colour was set. The default is filled in by the first paint, which is why
    // BackColor() gives 0x3E3E3E only after renderBadge().
    QCOMPARE(badge.BackColor(), QRgb(0));
    QCOMPARE(badge.FormattedCount(), QString("0"));

    // Columns 70 to 99 and rows 2 to 17 lie clear of the text and of the plate's edge, so all 480
    // pixels must have the plate colour. A longer text or a narrower badge could break that.
    const QRect plateOnly(70, 2, 30, 16);
    const QRect textArea(6, 0, 30, 20);
    QImage image = renderBadge(badge);
    QCOMPARE(pixelsOf(image, 0x3E3E3E, plateOnly), plateOnly.width() * plateOnly.height());
    // Only more than none is asked for: the font and the smoothing of its edges decide how many
    // pixels get the pure text colour.
    QVERIFY(pixelsOf(image, 0xFFFFFF, textArea) > 0);
    // The corner must stay at least partly transparent, so the plate may not fill the whole
    // rectangle.
    QVERIFY(qAlpha(image.pixel(0, 0)) < 255);
    QCOMPARE(badge.BackColor(), QRgb(0x3E3E3E));
    QCOMPARE(badge.TextColor(), QRgb(0xFFFFFF));

    badge.setBackColor(0xF64641);
    badge.setFormattedCount("1,250");
    image = renderBadge(badge);
    QCOMPARE(pixelsOf(image, 0xF64641, plateOnly), plateOnly.width() * plateOnly.height());
    QVERIFY(pixelsOf(image, 0xFFFFFF, textArea) > 0);
    QCOMPARE(badge.property("FormattedCount").toString(), QString("1,250"));

    // 0 unsets the colour: the next paint uses the default again, and keeps it.
    badge.setBackColor(0);
    QCOMPARE(badge.BackColor(), QRgb(0));
    image = renderBadge(badge);
    QCOMPARE(pixelsOf(image, 0x3E3E3E, plateOnly), plateOnly.width() * plateOnly.height());
    QCOMPARE(badge.BackColor(), QRgb(0x3E3E3E));

    badge.setFormattedCount(QString());
    image = renderBadge(badge);
    // Searches the whole badge: with an empty text no pure white may be left, although the text
    // colour is still white.
    QCOMPARE(pixelsOf(image, 0xFFFFFF, QRect(0, 0, 103, 20)), 0);

    badge.setProperty("BackColor", 0x21C817u);
    // Practically black but not 0, the value that means "unset" for the back colour.
    badge.setTextColor(0x000001);
    badge.setFormattedCount("7");
    image = renderBadge(badge);
    QCOMPARE(pixelsOf(image, 0x21C817, plateOnly), plateOnly.width() * plateOnly.height());
    QVERIFY(pixelsOf(image, 0x000001, textArea) > 0);

    // The window sets every badge at each of its updates: a count that stayed is not painted again.
    badge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&badge));
    // Works off paints still waiting from show(), so that the filter installed below counts later
    // ones only.
    QCoreApplication::processEvents();
    // Counts paint events on their way to the badge. Returning false passes every event on, so the
    // badge still paints. The filter is declared after the badge and is thus destroyed first; Qt
    // then drops it from the badge.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    badge.installEventFilter(&paints);
    badge.setFormattedCount("7");
    // A repaint would only be queued by the setter, so the queue has to run before 0 means
    // anything.
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    badge.setFormattedCount("8");
    // The paint for the new text arrives through the event loop, so this waits for it; 30 seconds
    // is the upper limit, not a fixed delay.
    QTRY_COMPARE_WITH_TIMEOUT(paints.count, 1, 30000);
}

void TestUiWidgets::crop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("width");
    QTest::addColumn<QString>("result");
    // Every character is 10 pixels wide but "l", 2; the margin is 5. The cropped text with its "..."
    // always fits.
    QTest::newRow("fits") << "abcdefghij" << qint64(106) << "abcdefghij";
    // The result's width plus the margin must stay below the given width, not reach it. The whole
    // text needs 100 + 5 = 105, which is not below 105. Seven letters with the suffix need 105
    // again, six need 95.
    QTest::newRow("exactly the room: not whole") << "abcdefghij" << qint64(105) << "abcdef...";
    // Six characters in all, three of them the suffix: 60 + 5 = 65 is below 70, while one more
    // letter would make 75.
    QTest::newRow("six fit") << "abcdefghij" << qint64(70) << "abc...";
    QTest::newRow("only the suffix fits") << "abcdefghij" << qint64(40) << "...";
    // The suffix alone needs 30 + 5 = 35, so it fits into 40 in the row above but not into 20, and
    // the result is empty.
    QTest::newRow("not even the suffix fits") << "abcdefghij" << qint64(20) << "";
    QTest::newRow("nothing fits") << "abcdefghij" << qint64(5) << "";
    QTest::newRow("empty text") << "" << qint64(50) << "";
    // Twenty "l" take 40, and 45 is not below 45, so the text is cut. Four "l" and the suffix need
    // 8 + 30 + 5 = 43; a fifth would reach 45.
    QTest::newRow("narrow letters: the suffix is wider") << QString(20, QLatin1Char('l')) << qint64(45) << "llll...";
}

void TestUiWidgets::crop()
{
    QFETCH(QString, text);
    QFETCH(qint64, width);
    QFETCH(QString, result);
    // Stands in for a font so that the widths are the same on every machine: 10 for each
    // character, less 8 for each "l", which leaves 2.
    const auto measure = [](const QString &s) { return 10.0 * s.size() - 8.0 * s.count(QLatin1Char('l')); };
    QCOMPARE(moToolbox::Graph_PrintCropText(measure, text, width), result);
}

// Real pixel widths depend on the installed fonts, so apart from the 0 for an empty text only
// their order is checked: longer text and larger type must be wider.
void TestUiWidgets::measure()
{
    QCOMPARE(moToolbox::Graph_GetTextSizeinPixels("", "System", 0, false), qint64(0));
    const qint64 one = moToolbox::Graph_GetTextSizeinPixels("Bounce", "System", 0, false);
    QVERIFY(one > 0);
    QVERIFY(moToolbox::Graph_GetTextSizeinPixels("Bounce Bounce", "System", 0, false) > one);
    QVERIFY(moToolbox::Graph_GetTextSizeinPixels("Bounce", "System", 40, false) > one);
}

// "enabled" is the state expected of the Select All item: false when there is nothing to select,
// or when the control cannot select everything.
void TestUiWidgets::selectAll_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("text field, empty") << "line" << false << false;
    QTest::newRow("text field") << "line" << true << true;
    QTest::newRow("text area, empty") << "area" << false << false;
    QTest::newRow("text area") << "area" << true << true;
    QTest::newRow("combo box") << "combo" << true << true;
    QTest::newRow("multiple list, no rows") << "multi" << false << false;
    QTest::newRow("multiple list") << "multi" << true << true;
    // Filled, yet disabled: only one of its three rows can be selected at a time.
    QTest::newRow("single list") << "single" << true << false;
    QTest::newRow("label") << "label" << true << false;
    QTest::newRow("none") << "none" << true << false;
}

void TestUiWidgets::selectAll()
{
    QFETCH(QString, control);
    QFETCH(bool, filled);
    QFETCH(bool, enabled);
    QWidget window;
    QWidget *widget = nullptr;
    // Each branch that supports a check replaces this with one of its own. The lambdas hold plain
    // pointers to widgets owned by the window, so they are good only as long as the window lives.
    std::function<bool()> allSelected = [] { return false; };
    if (control == "line") {
        auto *w = new QLineEdit(filled ? "abc" : "", &window);
        allSelected = [w] { return w->selectedText() == "abc"; };
        widget = w;
    } else if (control == "area") {
        auto *w = new QTextEdit(&window);
        w->setPlainText(filled ? "abc\ndef" : "");
        // The line break counts as one character in selectedText(), which gives it as a paragraph
        // separator, not "\n". So the length is compared: 3 + 1 + 3 = 7.
        allSelected = [w] { return w->textCursor().selectedText().size() == 7; };
        widget = w;
    } else if (control == "combo") {
        auto *w = new QComboBox(&window);
        // Only an editable combo box has a line edit; otherwise lineEdit() is null.
        w->setEditable(true);
        w->setEditText("abcd");
        allSelected = [w] { return w->lineEdit()->selectionStart() == 0 && w->lineEdit()->selectedText() == "abcd"; };
        widget = w;
    } else if (control == "multi" || control == "single") {
        auto *w = new QListWidget(&window);
        w->setSelectionMode(control == "multi" ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
        if (filled)
            w->addItems({"a", "b", "c"});
        allSelected = [w] { return w->selectedItems().size() == 3; };
        widget = w;
    } else if (control == "label") {
        widget = new QLabel("abc", &window);
    }
    // Starts from the opposite of the expected state, so a call that does nothing cannot pass.
    EditSelectAllMenu()->setEnabled(!enabled);
    moToolbox::Interface_Control_SelectAll_Enable(widget);
    QCOMPARE(EditSelectAllMenu()->isEnabled(), enabled);
    // Called for disabled rows as well, including the label and the null widget of "none", where
    // it has to return without harm.
    moToolbox::Interface_Control_SelectAll(widget);
    if (enabled)
        QVERIFY(allSelected());
    if (control == "single")
        QVERIFY(!allSelected());
}

void TestUiWidgets::sortPopup()
{
    QComboBox menu;
    menu.addItem("beta", 7);
    menu.addItem("Alpha");
    menu.addItem("alpha", "x");
    menu.setCurrentIndex(2);
    // Attached after setCurrentIndex(2), so only signals caused by sorting would be counted.
    QSignalSpy changed(&menu, &QComboBox::currentIndexChanged);
    moToolbox::Interface_SortPopupMenu(&menu, true);
    // Case is ignored, so "Alpha" and "alpha" are equal and keep the order in which they were
    // added.
    QCOMPARE(menu.itemText(0), QString("Alpha"));
    QCOMPARE(menu.itemText(1), QString("alpha"));
    QCOMPARE(menu.itemText(2), QString("beta"));
    // Moved rows carry their tag as text; a row without a tag gets the empty text.
    QCOMPARE(menu.itemData(0), QVariant(QString()));
    QCOMPARE(menu.itemData(1), QVariant(QString("x")));
    QCOMPARE(menu.itemData(2), QVariant(7));
    // The index stays, not the entry: 2 was "alpha" before sorting and is "beta" now, and no
    // change is signalled.
    QCOMPARE(menu.currentIndex(), 2);
    QCOMPARE(changed.size(), 0);

    moToolbox::Interface_SortPopupMenu(&menu, false);
    QCOMPARE(menu.itemText(0), QString("beta"));
    // Descending is no mirror image of ascending: the two equal entries keep their order among
    // themselves.
    QCOMPARE(menu.itemText(1), QString("Alpha"));
    QCOMPARE(menu.itemText(2), QString("alpha"));
}

// validX and validY are the coordinates after the call. Points left of or above the screens are
// moved to the main screen's usable edge and accepted, x -3000 becoming 60. Points too far right
// or down are refused and stay unchanged. On the main screen 1870 is refused because its limit is
// 0 + 1860.
void TestUiWidgets::screens_data()
{
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<qint64>("screen");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("validX");
    QTest::addColumn<qint64>("validY");
    QTest::newRow("main screen") << qint64(100) << qint64(100) << qint64(0) << true << qint64(100) << qint64(100);
    QTest::newRow("second screen") << qint64(2000) << qint64(100) << qint64(1) << true << qint64(2000) << qint64(100);
    QTest::newRow("left of every screen") << qint64(-3000) << qint64(100) << qint64(0) << true << qint64(60)
                                          << qint64(100);
    QTest::newRow("above every screen") << qint64(100) << qint64(-50) << qint64(0) << true << qint64(100)
                                        << qint64(0);
    QTest::newRow("right of every screen") << qint64(5000) << qint64(100) << qint64(0) << false << qint64(5000)
                                           << qint64(100);
    // The accepted area of the main screen ends at its own left plus the usable width.
    QTest::newRow("last strip of the main screen") << qint64(1870) << qint64(100) << qint64(0) << false
                                                   << qint64(1870) << qint64(100);
    // y 1000 is inside the second frame, which ends at 1024, but beyond its usable 984. The point
    // therefore belongs to no screen, which gives number 0 and a refusal.
    QTest::newRow("below the second screen's task bar") << qint64(2000) << qint64(1000) << qint64(0) << false
                                                         << qint64(2000) << qint64(1000);
}

void TestUiWidgets::screens()
{
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(qint64, screen);
    QFETCH(bool, valid);
    QFETCH(qint64, validX);
    QFETCH(qint64, validY);
    // Has to come first: Screen_ValidCoordinates() may change x and y, and the two comparisons at
    // the end read the changed values.
    QCOMPARE(moToolbox::Screen_Which(twoScreens(), x, y), screen);
    QCOMPARE(moToolbox::Screen_ValidCoordinates(twoScreens(), x, y), valid);
    QCOMPARE(x, validX);
    QCOMPARE(y, validY);
}

void TestUiWidgets::rowBackgroundAndClose()
{
    QImage image(20, 10, QImage::Format_RGB32);
    QPainter p(&image);
    QVERIFY(Interface_PaintRowBackground(p, QRect(0, 0, 10, 10), true));
    QVERIFY(Interface_PaintRowBackground(p, QRect(10, 0, 10, 10), false));
    // Ends painting before the image is read.
    p.end();
    // An RGB32 pixel reads back with 0xFF as its top byte, so that byte is masked off. Each sample
    // lies in the middle of its own half.
    QCOMPARE(image.pixel(5, 5) & 0xFFFFFF, 0x2E8AF7u);
    QCOMPARE(image.pixel(15, 5) & 0xFFFFFF, 0xF5F5F5u);

    QWidget window;
    auto *close = new QPushButton("Close", &window);
    // Without being shown first, the window would be invisible anyway and the last check would
    // prove nothing.
    window.show();
    Interface_CloseWindow(&window, close);
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestUiWidgets)
#include "tst_uiwidgets.moc"
