// Draws the program's pictures as PNG files at 1x, 2x and, where asked, 3x. Run at build time:
//   quorvane_drawpictures <output folder> <name>:<count> ...
#include <cmath>
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

struct Canvas {
    QPainter &p;
    QSizeF size; // in 1x units
};

// Gives the 1x size of a picture from its name. The coordinates in draw are fixed numbers made for
// these sizes, so a change here needs the matching branch there changed too.
QSize baseSize(const QString &name)
{
    if (name.endsWith(QLatin1String("_45x45")))
        return {45, 45};
    if (name == QLatin1String("Icon_App_128x128"))
        return {128, 128};
    if (name == QLatin1String("Icon_App_Default"))
        return {64, 64};
    if (name.startsWith(QLatin1String("LogoTellisk")))
        return {120, 36};
    if (name.startsWith(QLatin1String("IconPlugged")) || name.startsWith(QLatin1String("IconUnplugged")))
        return {20, 20};
    if (name == QLatin1String("Icon_DoubleArrow"))
        return {9, 13};
    // Must be tested before the plain Btn_ prefix, which would match these names too and make them
    // 32 by 32.
    if (name.startsWith(QLatin1String("Btn_small_")))
        return {16, 16};
    if (name.startsWith(QLatin1String("Btn_")))
        return {32, 32};
    return {16, 16};
}

// Fills a rounded rectangle and leaves the painter with no pen and this brush. Callers build on
// that: white shapes drawn next have no outline, and line drawings must set their own pen first.
void tile(QPainter &p, const QRectF &r, const QColor &colour, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(r, radius, radius);
}

// Returns the ten corners of a five-pointed star, alternating between the outer and inner radius.
QPolygonF star(const QPointF &centre, qreal outer, qreal inner)
{
    QPolygonF poly;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, since y grows downwards, and steps by 36 degrees. With centre (8,
        // 8.5) and radii 7.5 and 3.2, the first corner is (8, 1) and the second about (9.9, 5.9).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = (i % 2) ? inner : outer;
        poly << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    return poly;
}

// Draws a line with two barbs at its end, using the painter's current pen. The two points must
// differ, because the direction is divided by the length.
void arrow(QPainter &p, const QPointF &from, const QPointF &to, qreal head)
{
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    const QPointF u = d / len;
    // The direction turned by a quarter, which spreads the barbs sideways. From (16, 7) to (16,
    // 20) with head 5, u is (0, 1) and n is (-1, 0), so the barbs end at (12.5, 15) and (19.5,
    // 15).
    const QPointF n(-u.y(), u.x());
    p.drawLine(to, to - u * head + n * head * 0.7);
    p.drawLine(to, to - u * head - n * head * 0.7);
}

// Draws one picture, chosen by name, in 1x units; the caller has already scaled the painter for
// the larger files. Shapes are painted back to front, so the order of calls within a branch
// decides what covers what. Pen and brush carry over from one call to the next until they are set
// again.
void draw(const QString &name, QPainter &p, const QSizeF &s)
{
    const qreal w = s.width();
    const qreal h = s.height();
    const QRectF all(0, 0, w, h);
    // The stroke follows the picture's width: 32 units give about 2.7. Round caps also let
    // drawPoint leave a round dot.
    QPen pen(Qt::white, w / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    if (name == QLatin1String("Btn_Run")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x2f, 0xa8, 0x4f), 7);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(12, 9), QPointF(24, 16), QPointF(12, 23)}));
    } else if (name == QLatin1String("Btn_Stop")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0xd9, 0x3b, 0x35), 7);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 10, 12, 12));
    } else if (name == QLatin1String("Btn_Reset")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x5b, 0x6b, 0x7d), 7);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree, counterclockwise from three o'clock. This
        // one runs from 60 to 360 degrees, leaving the upper right open for the arrowhead drawn
        // next.
        p.drawArc(QRectF(9, 9, 14, 14), 60 * 16, 300 * 16);
        p.drawLine(QPointF(20, 8), QPointF(21.5, 11.5));
        p.drawLine(QPointF(21.5, 11.5), QPointF(17.5, 12));
    } else if (name == QLatin1String("Btn_ImportContact")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x8a, 0x5c, 0xc7), 7);
        p.setPen(pen);
        arrow(p, QPointF(16, 7), QPointF(16, 20), 5);
        p.drawLine(QPointF(9, 25), QPointF(23, 25));
    } else if (name == QLatin1String("Btn_Export")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x1e, 0x88, 0xc8), 7);
        p.setPen(pen);
        // The end point has the smaller y, so this arrow points up, away from the bar; the import
        // button's points down to it.
        arrow(p, QPointF(16, 22), QPointF(16, 8), 5);
        p.drawLine(QPointF(9, 25), QPointF(23, 25));
    } else if (name == QLatin1String("Btn_Search")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x3c, 0x4a, 0x5a), 7);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 8, 11, 11));
        p.drawLine(QPointF(18, 18), QPointF(24, 24));
    } else if (name == QLatin1String("Btn_Print")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x6d, 0x6d, 0x6d), 7);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 7, 10, 6));
        // The body covers the lower edge of the sheet behind it, and the grey sheet drawn
        // afterwards lies over the body.
        p.drawRoundedRect(QRectF(7, 13, 18, 9), 2, 2);
        p.setBrush(QColor(0xdd, 0xdd, 0xdd));
        p.drawRect(QRectF(11, 19, 10, 7));
    } else if (name == QLatin1String("Btn_Support")) {
        // The radius exceeds half of the 30 unit side, and Qt limits it to that half, so the tile
        // is a circle.
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0xf0, 0x8a, 0x24), 16);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Runs from the bottom counterclockwise over the right and the top to the left. It starts
        // at (16, 17), where the stem below begins, and together they form the question mark.
        p.drawArc(QRectF(11, 7, 10, 10), -90 * 16, 270 * 16);
        p.drawLine(QPointF(16, 17), QPointF(16, 20));
        p.drawPoint(QPointF(16, 25));
    } else if (name == QLatin1String("Btn_Prefs")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x7a, 0x84, 0x8f), 7);
        p.setBrush(Qt::white);
        for (int i = 0; i < 8; ++i) {
            // Each tooth is drawn above the centre and turned by a multiple of 45 degrees. Without
            // save and restore the moves and turns would add up from tooth to tooth.
            p.save();
            p.translate(16, 16);
            p.rotate(i * 45);
            p.drawRect(QRectF(-2, -11, 4, 5));
            p.restore();
        }
        // The teeth reach in to 6 units from the centre, so this disc of radius 7 overlaps them
        // and leaves no seam. The hole is then painted in the tile's own colour.
        p.drawEllipse(QPointF(16, 16), 7, 7);
        p.setBrush(QColor(0x7a, 0x84, 0x8f));
        p.drawEllipse(QPointF(16, 16), 3, 3);
    } else if (name == QLatin1String("Btn_Prefs_Rules")) {
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x2b, 0x9a, 0x8e), 7);
        p.setPen(pen);
        for (int i = 0; i < 3; ++i) {
            p.drawPoint(QPointF(9, 10 + i * 6));
            p.drawLine(QPointF(13, 10 + i * 6), QPointF(24, 10 + i * 6));
        }
    } else if (name == QLatin1String("Icon_Menu_TextFile") || name == QLatin1String("Icon_Doc_Grey") ||
               name == QLatin1String("Icon_Menu_License_Show")) {
        const QColor paper = name == QLatin1String("Icon_Doc_Grey") ? QColor(0xb8, 0xb8, 0xb8) : QColor(Qt::white);
        p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
        p.setBrush(paper);
        // The corner at the upper right is cut off, from (10, 1.5) to (13, 4.5), like a folded
        // page.
        p.drawPolygon(QPolygonF({QPointF(3, 1.5), QPointF(10, 1.5), QPointF(13, 4.5), QPointF(13, 14.5),
                                 QPointF(3, 14.5)}));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0.8));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(5, 6 + i * 2), QPointF(11, 6 + i * 2));
    } else if (name == QLatin1String("Icon_Menu_Clipboard")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xa0, 0x6d, 0x3c));
        p.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 4.5, 8, 9.5));
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRoundedRect(QRectF(5.5, 1, 5, 3), 1, 1);
    } else if (name == QLatin1String("Icon_Menu_RestoreDefaults") ||
               name == QLatin1String("Icon_Menu_License_ResetPrefs")) {
        p.setPen(QPen(QColor(0x3a, 0x7b, 0xd5), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Three quarters of a circle from the top round by the left, ending at three o'clock. The
        // two lines that follow meet at (8, 3), the arc's starting point, and form its arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.drawLine(QPointF(8, 3), QPointF(5.5, 1.5));
        p.drawLine(QPointF(8, 3), QPointF(5.5, 5));
    } else if (name == QLatin1String("IconStop")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x32, 0x2c));
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            // The offset of 22.5 degrees gives the octagon flat sides at the top, bottom, left and
            // right. The first corner is about (14.9, 10.9) and the last about (14.9, 5.1), which
            // makes the right side vertical.
            const qreal a = M_PI / 8 + i * M_PI / 4;
            oct << QPointF(8 + 7.5 * std::cos(a), 8 + 7.5 * std::sin(a));
        }
        p.drawPolygon(oct);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 7, 8, 2));
    } else if (name == QLatin1String("IconAlert")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15.5, 14.5), QPointF(0.5, 14.5)}));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.2, 5, 1.6, 5.5));
        p.drawRect(QRectF(7.2, 11.5, 1.6, 1.6));
    } else if (name.endsWith(QLatin1String("_45x45"))) {
        // Green stays for names with neither prefix below, Icon_Repeating among them.
        QColor colour(0x21, 0xc8, 0x17);
        if (name.startsWith(QLatin1String("Icon_SoftBounce")))
            colour = QColor(0xff, 0x9a, 0x00);
        else if (name.startsWith(QLatin1String("Icon_HardBounce")))
            colour = QColor(0xf6, 0x46, 0x41);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(all.adjusted(2, 2, -2, -2));
        // An envelope, with a mark of the kind.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 15, 23, 15));
        // The flap is drawn in the disc's colour, so it looks cut out of the white envelope.
        p.setPen(QPen(colour, 1.6));
        p.drawLine(QPointF(11, 15), QPointF(22.5, 24));
        p.drawLine(QPointF(34, 15), QPointF(22.5, 24));
        if (name.startsWith(QLatin1String("Icon_Repeating"))) {
            p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(29, 27, 9, 9), 0, 300 * 16);
        } else if (name.startsWith(QLatin1String("Icon_HardBounce"))) {
            p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(30, 29), QPointF(37, 36));
            p.drawLine(QPointF(37, 29), QPointF(30, 36));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(33.5, 32.5), 3.5, 3.5);
        }
    } else if (name == QLatin1String("IconPlugged") || name == QLatin1String("IconUnplugged")) {
        const bool plugged = name == QLatin1String("IconPlugged");
        const QColor colour = plugged ? QColor(0x2f, 0xa8, 0x4f) : QColor(0x99, 0x99, 0x99);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
        // The cables come first so that the plug halves cover their inner ends.
        p.drawLine(QPointF(1, 10), QPointF(6, 10));
        p.drawLine(QPointF(14, 10), QPointF(19, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Moves each half outwards. Plugged, they meet at x = 10; unplugged, they end at 7.5 and
        // begin at 12.5, which leaves 5 units open.
        const qreal gap = plugged ? 0 : 2.5;
        p.drawRoundedRect(QRectF(5 - gap, 6, 5, 8), 1.5, 1.5);
        p.drawRoundedRect(QRectF(10 + gap, 6, 5, 8), 1.5, 1.5);
    } else if (name == QLatin1String("Btn_small_trash")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRectF(2.5, 3, 11, 1.6));
        p.drawRect(QRectF(6, 1.5, 4, 1.5));
        p.drawPolygon(QPolygonF({QPointF(3.8, 5.5), QPointF(12.2, 5.5), QPointF(11.4, 14.5), QPointF(4.6, 14.5)}));
    } else if (name.startsWith(QLatin1String("Icon_Add_")) || name.startsWith(QLatin1String("Icon_Remove_"))) {
        // Grey remains for endings other than Activated and Pressed, Deactivated included.
        QColor colour(0xb0, 0xb0, 0xb0);
        if (name.endsWith(QLatin1String("Activated")) && !name.endsWith(QLatin1String("Deactivated")))
            colour = QColor(0x3a, 0x8d, 0xe0);
        else if (name.endsWith(QLatin1String("Pressed")))
            colour = QColor(0x1f, 0x5f, 0xa8);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(all.adjusted(1, 1, -1, -1));
        p.setBrush(Qt::white);
        // This bar alone is the minus sign; the add pictures get an upright bar of the same size
        // across it.
        p.drawRect(QRectF(4, 7.1, 8, 1.8));
        if (name.startsWith(QLatin1String("Icon_Add_")))
            p.drawRect(QRectF(7.1, 4, 1.8, 8));
    } else if (name == QLatin1String("Icon_DoubleArrow")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x50, 0x50, 0x50));
        p.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(4.5, 1), QPointF(8, 5)}));
        // Mirrors the upper triangle about y = 6.5, the middle of the 13 unit height.
        p.drawPolygon(QPolygonF({QPointF(1, 8), QPointF(4.5, 12), QPointF(8, 8)}));
    } else if (name == QLatin1String("Btn_small_next") || name == QLatin1String("Btn_small_previous")) {
        const bool next = name == QLatin1String("Btn_small_next");
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x50, 0x50, 0x50));
        if (next)
            p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(12, 8), QPointF(5, 13)}));
        else
            p.drawPolygon(QPolygonF({QPointF(11, 3), QPointF(4, 8), QPointF(11, 13)}));
    } else if (name == QLatin1String("Btn_small_others")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x70, 0x70));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + i * 4.5, 8), 1.6, 1.6);
    } else if (name == QLatin1String("Icon_App_128x128") || name == QLatin1String("Icon_App_Default")) {
        // The shapes below are laid out on a 128 unit square, so the 64 unit picture gets k = 0.5.
        // This multiplies the scale the caller set, and it is not undone because each picture has
        // its own painter.
        const qreal k = w / 128.0;
        p.scale(k, k);
        const bool grey = name == QLatin1String("Icon_App_Default");
        tile(p, QRectF(6, 6, 116, 116), grey ? QColor(0x8c, 0x8c, 0x8c) : QColor(0x25, 0x63, 0xb0), 26);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(26, 38, 76, 52));
        p.setPen(QPen(grey ? QColor(0x8c, 0x8c, 0x8c) : QColor(0x25, 0x63, 0xb0), 5, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        // Drawn in the tile's colour over the white rectangle, so the flap shows as gaps in the
        // envelope.
        p.drawLine(QPointF(26, 38), QPointF(64, 68));
        p.drawLine(QPointF(102, 38), QPointF(64, 68));
        p.setPen(QPen(QColor(0xf6, 0x46, 0x41), 9, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(72, 70, 36, 36), 30 * 16, 250 * 16);
    } else if (name.startsWith(QLatin1String("LogoTellisk"))) {
        const QColor ink = name.endsWith(QLatin1String("Inverted")) ? QColor(Qt::white) : QColor(0x22, 0x22, 0x22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x25, 0x63, 0xb0));
        p.drawEllipse(QRectF(2, 4, 28, 28));
        p.setBrush(ink);
        // A stylised T, then bars for the rest of the name.
        p.drawRect(QRectF(38, 8, 14, 4));
        p.drawRect(QRectF(43, 8, 4, 20));
        // Seven widths that add up to 46; with six gaps of 3 and the start at 56, the last bar
        // ends at exactly 120, the logo's full width. A wider bar would be cut off at the edge.
        const qreal bars[] = {8, 6, 4, 4, 8, 8, 8};
        qreal x = 56;
        for (qreal bw : bars) {
            p.drawRect(QRectF(x, 14, bw, 14));
            x += bw + 3;
        }
    } else if (name == QLatin1String("Icon_Screenshot")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x44, 0x44, 0x44));
        p.drawRoundedRect(QRectF(1, 4, 14, 10), 2, 2);
        p.drawRect(QRectF(5, 2.5, 6, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 9), 3, 3);
    } else if (name == QLatin1String("Icon_YouTube")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd9, 0x26, 0x26));
        p.drawRoundedRect(QRectF(1, 3, 14, 10), 3, 3);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6.5, 5.5), QPointF(11, 8), QPointF(6.5, 10.5)}));
    } else if (name.startsWith(QLatin1String("Icon_Star_Rating_"))) {
        QColor colour(0xc8, 0xc8, 0xc8);
        if (name.endsWith(QLatin1String("_on")))
            colour = QColor(0xf5, 0xb3, 0x01);
        else if (name.endsWith(QLatin1String("_blue")))
            colour = QColor(0x3a, 0x8d, 0xe0);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The centre lies half a unit below the middle because a star reaches less far down than
        // up: its top is at 1 and its lower tips at about 14.6.
        p.drawPolygon(star(QPointF(8, 8.5), 7.5, 3.2));
    } else {
        // A name without a drawing of its own still gets a visible placeholder.
        tile(p, all.adjusted(1, 1, -1, -1), QColor(0x99, 0x99, 0x99), 3);
    }
}

} // namespace

// Draws each requested picture at each scale from 1 to its count. Returns 2 for too few arguments
// and 1 as soon as the folder or a file cannot be written; files saved before that stay.
int main(int argc, char *argv[])
{
    // Must be set before the application object, which loads the platform plugin as it is
    // constructed. The offscreen plugin needs no display, so a build machine without one can run
    // this.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: quorvane_drawpictures <folder> <name>:<count> ...\n");
        return 2;
    }
    QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    for (int i = 2; i < args.size(); ++i) {
        const QString name = args.at(i).section(QLatin1Char(':'), 0, 0);
        // A missing or non-numeric count converts to 0, and the loop then writes nothing for that
        // name.
        const int count = args.at(i).section(QLatin1Char(':'), 1, 1).toInt();
        const QSize size = baseSize(name);
        for (int scale = 1; scale <= count; ++scale) {
            QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it is cleared before anything is painted.
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Lets draw keep its 1x coordinates: for Btn_Run at scale 2 the image is 64 by 64
            // pixels, and the point (12, 9) lands on (24, 18).
            p.scale(scale, scale);
            draw(name, p, QSizeF(size));
            // Painting has to end before the image is saved.
            p.end();
            const QString file = name + (scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale))
                                 + QStringLiteral(".png");
            if (!image.save(out.filePath(file), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(file)));
                return 1;
            }
        }
    }
    return 0;
}
