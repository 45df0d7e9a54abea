// Draws the program's own artwork into resources/images. Run by hand after a
// change (cmake --build build --target draw_assets && build/tools/draw_assets resources/images);
// the PNGs are committed so that a normal build needs no drawing step.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

using Draw = std::function<void(QPainter &, const QRectF &)>;

// Renders one square image: premultiplied ARGB cleared to transparent, antialiased drawing over
// the full rect, then saved in the format the file name's suffix implies. It reports wrote or
// FAILED on stderr and returns the result, which main() folds into the exit code.
bool save(const QString &dir, const QString &name, int size, const Draw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, size, size));
    // Ending the painter first means every stroke is in the image before it is written.
    painter.end();
    const bool ok = image.save(dir + QLatin1Char('/') + name);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
    return ok;
}

// A square wave across a disc: the program's mark.
void drawLogo(QPainter &p, const QRectF &r)
{
    // Insets the disc by 4% per side so the outline pen, 3% of the width, stays inside the image.
    // At 512 px that is about 20.5 px per side.
    const QRectF disc =
        r.adjusted(r.width() * 0.04, r.height() * 0.04, -r.width() * 0.04, -r.height() * 0.04);
    // The focal point sits 30% across and down the disc, up and left of its centre, so the
    // gradient looks lit from the upper left.
    QRadialGradient fill(disc.center(), disc.width() / 2,
                         disc.topLeft() + QPointF(disc.width() * 0.3, disc.height() * 0.3));
    fill.setColorAt(0, QColor(64, 200, 220));
    fill.setColorAt(1, QColor(14, 70, 120));
    p.setPen(QPen(QColor(230, 245, 250), r.width() * 0.03));
    p.setBrush(fill);
    p.drawEllipse(disc);

    QPainterPath wave;
    // The wave spans the middle 72% of the disc's width and reaches 16% of its height above and
    // below the centre line.
    const double left = disc.left() + disc.width() * 0.14;
    const double right = disc.right() - disc.width() * 0.14;
    const double high = disc.center().y() - disc.height() * 0.16;
    const double low = disc.center().y() + disc.height() * 0.16;
    const int halfCycles = 6;
    // At 512 px the disc is about 471 px wide, so the wave is about 339 px long and each of the
    // six steps about 56.5 px.
    const double step = (right - left) / halfCycles;
    // The wave starts on the centre line and drops to the low level. Each step runs flat to the
    // next boundary and then jumps to the other level, except after the last step, which ends high
    // at the right. The final line returns to the centre, so both ends meet the middle.
    wave.moveTo(left, disc.center().y());
    wave.lineTo(left, low);
    for (int i = 0; i < halfCycles; ++i) {
        const double y = (i % 2 == 0) ? low : high;
        const double nextY = (i % 2 == 0) ? high : low;
        wave.lineTo(left + step * (i + 1), y);
        if (i + 1 < halfCycles)
            wave.lineTo(left + step * (i + 1), nextY);
    }
    wave.lineTo(right, disc.center().y());
    p.setBrush(Qt::NoBrush);
    // Round caps and joins soften the square corners at the pen's width of 4.5% of the image.
    p.setPen(QPen(Qt::white, r.width() * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
}

// The icons share the logo's palette and a flat look: solid shapes, white
// details, no outlines, so they stay readable at 16 to 36 px.
const QColor Navy(14, 70, 120);
// Navy above and LightTeal here are the two stops of the logo's gradient, so the icons match the
// logo.
const QColor Teal(32, 160, 190);
const QColor LightTeal(64, 200, 220);
const QColor Green(60, 170, 40);
const QColor Red(215, 55, 45);
const QColor Amber(240, 165, 40);
const QColor Slate(95, 110, 125);
const QColor Paper(248, 250, 252);

// Icons are drawn on a 64 x 64 grid and scaled to the image size.
void toGrid(QPainter &p, const QRectF &r)
{
    // Scales so 64 grid units span the image: a factor of 1 for 64 px icons and 2 for 128 px
    // pictures. Callers then draw in grid units, and any translate or rotate they add composes on
    // top of this scale.
    p.scale(r.width() / 64.0, r.height() / 64.0);
}

QPen whiteStroke(double width)
{
    return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPen stroke(const QColor &colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled circle inset 4 units from each edge of the grid, with no outline. Several icons draw
// their symbol over it.
void disc(QPainter &p, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 56, 56));
}

// Two 28-unit white strokes, 7 units thick, cross at the grid centre.
void plusSign(QPainter &p)
{
    p.setPen(whiteStroke(7));
    p.drawLine(QPointF(32, 18), QPointF(32, 46));
    p.drawLine(QPointF(18, 32), QPointF(46, 32));
}

// Bold text centred in box. After toGrid the pixel size is in grid units, so it scales with the
// icon.
void letter(QPainter &p, const QString &text, const QRectF &box, const QColor &colour, int px)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(px);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

// The tab sheet uses the back colour and the pocket the front colour. The pocket starts at y 25,
// below the tab's step at y 20, so a strip of the back sheet shows above it.
void folderShape(QPainter &p, const QColor &back, const QColor &front)
{
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    QPainterPath tab;
    tab.moveTo(4, 14);
    tab.lineTo(24, 14);
    tab.lineTo(29, 20);
    tab.lineTo(60, 20);
    tab.lineTo(60, 52);
    tab.lineTo(4, 52);
    tab.closeSubpath();
    p.drawPath(tab);
    p.setBrush(front);
    p.drawRoundedRect(QRectF(4, 25, 56, 29), 3, 3);
}

void drawFlatFolder(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    folderShape(p, QColor(205, 130, 20), Amber);
}

void drawFolder(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    folderShape(p, Navy, Teal);
}

// Head and shoulders filling the 64 x 64 grid.
void personShape(QPainter &p, const QColor &head, const QColor &body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(head);
    p.drawEllipse(QRectF(20, 6, 24, 24));
    // Two mirrored cubic curves meet at (32, 33), just below the head, and the path closes along
    // the bottom of the grid.
    QPainterPath shoulders;
    shoulders.moveTo(8, 60);
    shoulders.cubicTo(8, 40, 20, 33, 32, 33);
    shoulders.cubicTo(44, 33, 56, 40, 56, 60);
    shoulders.closeSubpath();
    p.setBrush(body);
    p.drawPath(shoulders);
}

void drawUser(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    personShape(p, Teal, Navy);
}

// A person on a disc: the appointments folder in the folder menu.
void drawPersonOnDisc(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Teal);
    // Translating, scaling and translating back scales about the grid centre, so the person
    // shrinks to 60% and stays centred on the disc.
    p.translate(32, 32);
    p.scale(0.6, 0.6);
    p.translate(-32, -32);
    personShape(p, Qt::white, Qt::white);
}

void drawList(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRoundedRect(QRectF(8, 4, 48, 56), 5, 5);
    // Four rows 11 units apart, at y 16, 27, 38 and 49, each with a teal bullet and a white line.
    for (int i = 0; i < 4; ++i) {
        const double y = 16 + i * 11;
        p.setPen(Qt::NoPen);
        p.setBrush(LightTeal);
        p.drawEllipse(QPointF(18, y), 3, 3);
        p.setPen(whiteStroke(4));
        p.drawLine(QPointF(26, y), QPointF(47, y));
    }
}

void drawControls(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // Knob heights, one per track from left to right.
    const double knobs[] = {40, 20, 32};
    for (int i = 0; i < 3; ++i) {
        // Tracks at x 14, 32 and 50. The middle knob is green and the others teal.
        const double x = 14 + i * 18;
        p.setPen(stroke(Slate, 5));
        p.drawLine(QPointF(x, 6), QPointF(x, 58));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? Green : Teal);
        p.drawRoundedRect(QRectF(x - 8, knobs[i] - 5, 16, 10), 3, 3);
    }
}

void drawExport(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // A tray with an arrow leaving it upwards.
    p.setPen(stroke(Navy, 6));
    p.setBrush(Qt::NoBrush);
    // An open tray with left side, bottom and right side but no top edge, so the arrow leaves
    // through the gap.
    QPainterPath tray;
    tray.moveTo(8, 36);
    tray.lineTo(8, 56);
    tray.lineTo(56, 56);
    tray.lineTo(56, 36);
    p.drawPath(tray);
    p.setPen(stroke(Green, 7));
    // The shaft ends at y 10 and both head strokes meet at y 9, so their round caps merge into one
    // point.
    p.drawLine(QPointF(32, 44), QPointF(32, 10));
    p.drawLine(QPointF(19, 22), QPointF(32, 9));
    p.drawLine(QPointF(45, 22), QPointF(32, 9));
}

void drawFlashDrive(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // Rotating by -45 degrees about the centre makes the stick, drawn upright around the origin,
    // lean with its connector towards the top left.
    p.translate(32, 32);
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    p.setBrush(Slate);
    // Drawn in order: the connector, its two paper contacts, then the body. The body starts at y
    // -17 and overlaps the connector's bottom by 1 unit.
    p.drawRect(QRectF(-8, -30, 16, 14));
    p.setBrush(Paper);
    p.drawRect(QRectF(-4, -26, 3, 4));
    p.drawRect(QRectF(1, -26, 3, 4));
    p.setBrush(Teal);
    p.drawRoundedRect(QRectF(-13, -17, 26, 46), 5, 5);
    p.setBrush(Navy);
    p.drawRoundedRect(QRectF(-7, 4, 14, 18), 3, 3);
}

// A gear with eight teeth and a hole, filling the 64 grid.
QPainterPath gearPath()
{
    const int teeth = 8;
    QPainterPath gear;
    // 32 points, 11.25 degrees apart. Positions 1 and 2 of each group lie on the tip radius 29 and
    // positions 0 and 3 on the root radius 21. So each tooth spans three steps, with one step of
    // root between teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        // Four points per tooth: rising edge, top, falling edge, root.
        const double angle = (i / double(teeth * 4)) * 2 * M_PI;
        const double radius = (i % 4 == 1 || i % 4 == 2) ? 29 : 21;
        const QPointF pt(32 + radius * std::cos(angle), 32 + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(32, 32), 9, 9);
    // Odd-even filling cuts the radius-9 circle out as a hole instead of filling over it.
    gear.setFillRule(Qt::OddEvenFill);
    return gear;
}

void drawGear(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Slate);
    p.drawPath(gearPath());
}

void drawFlatAdd(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Green);
    plusSign(p);
}

// Add is a teal rounded square, while flat-add is a green disc; both use the same plus.
void drawAdd(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    p.drawRoundedRect(QRectF(6, 6, 52, 52), 10, 10);
    plusSign(p);
}

void drawSubtract(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    p.drawRoundedRect(QRectF(6, 6, 52, 52), 10, 10);
    p.setPen(whiteStroke(7));
    p.drawLine(QPointF(18, 32), QPointF(46, 32));
}

// A magnifying glass.
void drawSearch(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // The handle is drawn first so the lens, with its pale fill, covers the handle's inner end.
    p.setPen(QPen(Navy, 8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38, 38), QPointF(56, 56));
    p.setPen(QPen(Navy, 6));
    p.setBrush(QColor(200, 235, 245));
    p.drawEllipse(QPointF(26, 26), 18, 18);
}

void drawRemove(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Red);
    p.setPen(whiteStroke(7));
    p.drawLine(QPointF(22, 22), QPointF(42, 42));
    p.drawLine(QPointF(42, 22), QPointF(22, 42));
}

void drawEdit(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // Rotating 45 degrees about the centre turns the pencil, drawn upright with its point down, so
    // the point faces the bottom left.
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    // Drawn in order: the amber shaft, the red cap above it, the wooden tip below, then the navy
    // lead at the tip's end.
    p.drawRect(QRectF(-8, -22, 16, 34));
    p.setBrush(Red);
    p.drawRoundedRect(QRectF(-8, -30, 16, 9), 3, 3);
    QPainterPath tip;
    tip.moveTo(-8, 12);
    tip.lineTo(8, 12);
    tip.lineTo(0, 28);
    tip.closeSubpath();
    p.setBrush(QColor(240, 215, 170));
    p.drawPath(tip);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(0, 25), 2.5, 2.5);
}

void binShape(QPainter &p, const QColor &body, const QColor &lid)
{
    p.setPen(Qt::NoPen);
    p.setBrush(lid);
    // The lid and its handle come first. The can starts at y 20, just below the lid, and tapers
    // from 36 units wide at the top to 28 at the bottom.
    p.drawRoundedRect(QRectF(10, 10, 44, 7), 2, 2);
    p.drawRoundedRect(QRectF(25, 5, 14, 7), 2, 2);
    QPainterPath can;
    can.moveTo(14, 20);
    can.lineTo(50, 20);
    can.lineTo(46, 59);
    can.lineTo(18, 59);
    can.closeSubpath();
    p.setBrush(body);
    p.drawPath(can);
    // Three ribs of half-transparent white (alpha 200) run down the can at x 25, 32 and 39.
    p.setPen(stroke(QColor(255, 255, 255, 200), 3));
    for (double x : {25.0, 32.0, 39.0})
        p.drawLine(QPointF(x, 27), QPointF(x, 52));
}

void drawFlatBin(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    binShape(p, Red, QColor(160, 40, 30));
}

void drawBin(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    binShape(p, Slate, Navy);
}

void drawAppointment(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    // The page comes first, then the red header. A plain rect over the header's lower 6 units
    // squares off its bottom corners, so only the top ones stay rounded.
    p.drawRoundedRect(QRectF(6, 10, 52, 48), 5, 5);
    p.setBrush(Red);
    p.drawRoundedRect(QRectF(6, 10, 52, 14), 5, 5);
    p.drawRect(QRectF(6, 18, 52, 6));
    p.setBrush(Slate);
    p.drawRoundedRect(QRectF(17, 5, 5, 12), 2, 2);
    p.drawRoundedRect(QRectF(42, 5, 5, 12), 2, 2);
    // A 3 by 4 grid of day cells. The cell in the second row and third column is green.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            p.setBrush(row == 1 && col == 2 ? Green : QColor(180, 190, 200));
            p.drawRect(QRectF(13 + col * 10, 29 + row * 9, 7, 6));
        }
    p.setPen(stroke(Slate, 1.5));
    p.setBrush(Qt::NoBrush);
    // The outline is drawn last so it lies over the header's edges.
    p.drawRoundedRect(QRectF(6, 10, 52, 48), 5, 5);
}

// A page whose top right corner is cut off diagonally, plus a grey triangle for the fold. It has
// no outline; drawPdf adds its own.
void documentShape(QPainter &p, const QColor &sheet)
{
    QPainterPath page;
    page.moveTo(12, 4);
    page.lineTo(40, 4);
    page.lineTo(54, 18);
    page.lineTo(54, 60);
    page.lineTo(12, 60);
    page.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(sheet);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(40, 4);
    fold.lineTo(40, 18);
    fold.lineTo(54, 18);
    fold.closeSubpath();
    p.setBrush(QColor(200, 210, 220));
    p.drawPath(fold);
}

void drawPdf(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    documentShape(p, Paper);
    p.setPen(stroke(QColor(170, 180, 190), 1.5));
    p.setBrush(Qt::NoBrush);
    // Grey edges only on the page's left, bottom and right sides.
    p.drawLine(QPointF(12, 4), QPointF(12, 60));
    p.drawLine(QPointF(12, 60), QPointF(54, 60));
    p.drawLine(QPointF(54, 18), QPointF(54, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    // The label starts at x 4 while the page starts at 12, so it sticks out past the sheet's left
    // edge.
    p.drawRoundedRect(QRectF(4, 30, 44, 20), 3, 3);
    letter(p, QStringLiteral("PDF"), QRectF(4, 30, 44, 20), Qt::white, 15);
}

void drawUTurn(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    QPainterPath path;
    path.moveTo(18, 58);
    path.lineTo(18, 28);
    // From the left of a 30-unit circle centred at (33, 23), a -180 degree sweep runs over the top
    // to (48, 23). The stroke then goes down to y 44, inside the head drawn next.
    path.arcTo(QRectF(18, 8, 30, 30), 180, -180);
    path.lineTo(48, 44);
    p.setPen(stroke(Teal, 8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    QPainterPath head;
    // A downward triangle with its base at y 40 and its tip at (48, 58). It covers the stroke's
    // end and round cap.
    head.moveTo(36, 40);
    head.lineTo(60, 40);
    head.lineTo(48, 58);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    p.drawPath(head);
}

// A circle of arrows: the refresh mark, also the base of the update mark.
void circleArrows(QPainter &p, const QColor &colour, bool both)
{
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. With both
    // set, the arcs cover 30 to 160 and 210 to 340 degrees, leaving two 50-degree gaps. Without
    // it, one arc covers 30 to 330 degrees.
    p.setPen(stroke(colour, 7));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(12, 12, 40, 40);
    p.drawArc(ring, 30 * 16, both ? 130 * 16 : 300 * 16);
    if (both)
        p.drawArc(ring, 210 * 16, 130 * 16);
    // Puts a head on the ring's radius of 20. The sine is negated because screen y grows
    // downwards; side points outward along the radius. The tip lies 10 units ahead and the base
    // spans 9 units either side of the ring. At 90 degrees the head sits at (32, 12) and points
    // left.
    auto head = [&](double angleDeg) {
        const double a = angleDeg * M_PI / 180;
        const QPointF at(32 + 20 * std::cos(a), 32 - 20 * std::sin(a));
        // Arrow head pointing along the counter-clockwise direction.
        const QPointF dir(-std::sin(a), -std::cos(a));
        const QPointF side(std::cos(a), -std::sin(a));
        QPainterPath tri;
        tri.moveTo(at + dir * 10);
        tri.lineTo(at + side * 9);
        tri.lineTo(at - side * 9);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(tri);
    };
    // Heads sit at the arcs' ends: 160 and 340 for two arcs, 330 for one.
    head(both ? 160 : 330);
    if (both)
        head(340);
}

void drawRefresh(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    circleArrows(p, Teal, true);
}

void drawUpdate(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Green);
    p.setPen(whiteStroke(6));
    p.drawLine(QPointF(32, 14), QPointF(32, 40));
    p.drawLine(QPointF(21, 30), QPointF(32, 41));
    p.drawLine(QPointF(43, 30), QPointF(32, 41));
    p.drawLine(QPointF(20, 49), QPointF(44, 49));
}

// A round status lamp; the colour says the state.
Draw lamp(const QColor &colour)
{
    // Returns a drawing that holds its own copy of the colour, so each lamp in main()'s table
    // keeps its colour. The focal point (24, 22) is up and left of centre, the rim is 30% darker,
    // and a half-transparent white ellipse adds a highlight. The colour's alpha carries through,
    // which makes the clear lamp pale.
    return [colour](QPainter &p, const QRectF &r) {
        toGrid(p, r);
        QRadialGradient fill(QPointF(32, 32), 28, QPointF(24, 22));
        fill.setColorAt(0, colour.lighter(150));
        fill.setColorAt(1, colour);
        p.setPen(QPen(colour.darker(130), 2));
        p.setBrush(fill);
        p.drawEllipse(QRectF(5, 5, 54, 54));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawEllipse(QRectF(17, 11, 22, 14));
    };
}

void drawBackup(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    // A database drum with a circular arrow in front.
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    // The navy body is a rectangle plus a bottom ellipse for the rounded base, topped by a teal
    // ellipse. The two light arcs trace the lower halves (180 to 360 degrees) of ellipses as
    // bands.
    p.drawRect(QRectF(6, 12, 36, 38));
    p.drawEllipse(QRectF(6, 44, 36, 12));
    p.setBrush(Teal);
    p.drawEllipse(QRectF(6, 6, 36, 12));
    p.setPen(stroke(LightTeal, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 20, 36, 12), 180 * 16, 180 * 16);
    p.drawArc(QRectF(6, 32, 36, 12), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Paper);
    // A paper disc at the lower right makes room for the arrow. save() and restore() keep the
    // extra transform from reaching later drawing.
    p.drawEllipse(QRectF(28, 28, 34, 34));
    p.save();
    p.translate(29, 29);
    // Halving the 64 grid makes the 40-unit ring 20 units across, centred at 29 + 16 = 45, the
    // same centre as the paper disc (28 + 34 / 2).
    p.scale(32 / 64.0, 32 / 64.0);
    circleArrows(p, Green, false);
    p.restore();
}

Draw channelMark(const QString &name, const QColor &colour)
{
    // A rounded tile with one white letter at 38 units. The name and colour are copied into the
    // drawing.
    return [name, colour](QPainter &p, const QRectF &r) {
        toGrid(p, r);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
        letter(p, name, QRectF(4, 4, 56, 56), Qt::white, 38);
    };
}

void drawBug(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(stroke(Navy, 4));
    for (double y : {28.0, 38.0, 48.0}) {
        // The far end's y is y - 6 + (y - 38) / 2, so for y 28, 38 and 48 the legs end at 17, 32
        // and 47 and the pairs fan out. The body drawn later covers their inner ends.
        p.drawLine(QPointF(32, y), QPointF(8, y - 6 + (y - 38) / 2));
        p.drawLine(QPointF(32, y), QPointF(56, y - 6 + (y - 38) / 2));
    }
    p.drawLine(QPointF(26, 14), QPointF(20, 5));
    p.drawLine(QPointF(38, 14), QPointF(44, 5));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    // The head comes first, then the body over it, then the navy wing split and spots.
    p.drawEllipse(QRectF(22, 9, 20, 16));
    p.setBrush(Red);
    p.drawEllipse(QRectF(16, 20, 32, 40));
    p.setPen(stroke(Navy, 3));
    p.drawLine(QPointF(32, 21), QPointF(32, 59));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(24, 34), 3.5, 3.5);
    p.drawEllipse(QPointF(40, 46), 3.5, 3.5);
}

void drawCamera(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Slate);
    // Drawn in order: the top bump, the body, a paper ring and teal lens (radii 14 and 10), a
    // glint, and an amber light at the top right.
    p.drawRoundedRect(QRectF(22, 12, 20, 10), 3, 3);
    p.setBrush(Navy);
    p.drawRoundedRect(QRectF(4, 18, 56, 38), 7, 7);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(32, 37), 14, 14);
    p.setBrush(Teal);
    p.drawEllipse(QPointF(32, 37), 10, 10);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawEllipse(QPointF(28, 33), 3, 3);
    p.setBrush(Amber);
    p.drawEllipse(QPointF(51, 25), 3, 3);
}

void drawSad(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Amber);
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(23, 26), 4, 5);
    p.drawEllipse(QPointF(41, 26), 4, 5);
    p.setPen(stroke(Navy, 4.5));
    p.setBrush(Qt::NoBrush);
    // An arc from 20 to 160 degrees is the ellipse's upper part, so the mouth curves down.
    p.drawArc(QRectF(20, 38, 24, 16), 20 * 16, 140 * 16);
}

// A warning sign: an amber triangle with an exclamation mark.
void drawWarning(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    QPainterPath triangle;
    triangle.moveTo(32, 6);
    triangle.lineTo(60, 56);
    triangle.lineTo(4, 56);
    triangle.closeSubpath();
    // The outline is 15% darker amber, and its round joins soften the corners.
    p.setPen(stroke(Amber.darker(115), 4));
    p.setBrush(Amber);
    p.drawPath(triangle);
    p.setPen(stroke(Navy, 7));
    p.drawLine(QPointF(32, 24), QPointF(32, 38));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(32, 48), 4, 4);
}

// The maker's mark: a slate tile with an open ring and a dot, its own shape
// rather than anyone's logo.
void drawMaker(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Slate);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    p.setPen(QPen(Paper, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The 300-degree arc leaves a gap from 0 to 60 degrees at the top right, near where the teal
    // dot sits.
    p.drawArc(QRectF(16, 16, 32, 32), 60 * 16, 300 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(LightTeal);
    p.drawEllipse(QPointF(44, 20), 5, 5);
}

// The export dialogs' picture: a note on a disc, leaving it as a file.
void drawImport(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Teal);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A white note (head, stem, flag), then a green down arrow to its right.
    p.drawEllipse(QPointF(24, 42), 7, 5.5);
    p.setPen(whiteStroke(4));
    p.drawLine(QPointF(30, 41), QPointF(30, 16));
    p.drawLine(QPointF(30, 16), QPointF(41, 21));
    p.setPen(stroke(Green, 5));
    p.drawLine(QPointF(46, 30), QPointF(46, 52));
    p.drawLine(QPointF(39, 45), QPointF(46, 52));
    p.drawLine(QPointF(53, 45), QPointF(46, 52));
}

// The notification switch: a bell.
void drawBell(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    p.setPen(Qt::NoPen);
    p.setBrush(Amber);
    QPainterPath bell;
    bell.moveTo(14, 46);
    // Three cubic curves form the left flank, the crown and the right flank. Then come the rim
    // bar, the knob on top and the navy clapper below.
    bell.cubicTo(18, 40, 17, 30, 19, 24);
    bell.cubicTo(21, 14, 43, 14, 45, 24);
    bell.cubicTo(47, 30, 46, 40, 50, 46);
    bell.closeSubpath();
    p.drawPath(bell);
    p.drawRoundedRect(QRectF(10, 45, 44, 6), 3, 3);
    p.drawEllipse(QPointF(32, 12), 4, 4);
    p.setBrush(Navy);
    p.drawEllipse(QPointF(32, 56), 5, 5);
}

// Placeholder photographs (JPEG, no transparency): a person on a dark ground
// and the two channels' marks.
void drawDefaultUser(QPainter &p, const QRectF &r)
{
    // All sizes follow the height h. At h 220 the head radius is about 37 at y 79, and the
    // shoulders start about 84 either side of centre at the bottom and rise to y 128.
    QLinearGradient ground(r.topLeft(), r.bottomLeft());
    ground.setColorAt(0, QColor(60, 70, 80));
    ground.setColorAt(1, QColor(25, 30, 35));
    p.fillRect(r, ground);
    const double h = r.height();
    const QPointF c(r.center().x(), r.top());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 160, 170));
    p.drawEllipse(QPointF(c.x(), h * 0.36), h * 0.17, h * 0.17);
    QPainterPath body;
    body.moveTo(c.x() - h * 0.38, h);
    body.cubicTo(c.x() - h * 0.38, h * 0.68, c.x() - h * 0.2, h * 0.58, c.x(), h * 0.58);
    body.cubicTo(c.x() + h * 0.2, h * 0.58, c.x() + h * 0.38, h * 0.68, c.x() + h * 0.38, h);
    body.closeSubpath();
    p.drawPath(body);
}

// A white tick, for check boxes and the success picture.
void tick(QPainter &p, double width)
{
    // One stroke through three points: from (17, 33) down to (28, 44), then up to (48, 21).
    // drawCheckmark uses width 9 and drawSuccess width 7.
    p.setPen(whiteStroke(width));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(17, 33);
    path.lineTo(28, 44);
    path.lineTo(48, 21);
    p.drawPath(path);
}

void drawCheckmark(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    tick(p, 9);
}

void drawSuccess(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Green);
    tick(p, 7);
}

// The settings dialog's header picture: a white gear on a teal disc.
void drawSettings(QPainter &p, const QRectF &r)
{
    toGrid(p, r);
    disc(p, Teal);
    // Scales the gear to 62% about the centre so it fits on the disc. Its odd-even hole lets the
    // teal disc show through.
    p.translate(32, 32);
    p.scale(0.62, 0.62);
    p.translate(-32, -32);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(gearPath());
}

Draw channelPicture(const QString &name, const QColor &colour)
{
    // A gradient from a lighter to a darker shade of the colour, a faint white square wave low
    // down, and the letter centred in the top 60%.
    return [name, colour](QPainter &p, const QRectF &r) {
        QLinearGradient ground(r.topLeft(), r.bottomLeft());
        ground.setColorAt(0, colour.lighter(140));
        ground.setColorAt(1, colour.darker(160));
        p.fillRect(r, ground);
        // The logo's square wave across the picture, the channel letter on it.
        QPainterPath wave;
        // For the 160 by 120 pictures: mid 86.4, amplitude 9.6, and eight steps of 20 px.
        const double mid = r.height() * 0.72, amp = r.height() * 0.08;
        const double step = r.width() / 8;
        // Each step goes vertically to its level at its left edge, then flat to its right edge,
        // alternating between low (mid + amp) and high.
        wave.moveTo(0, mid + amp);
        for (int i = 0; i < 8; ++i) {
            const double y = (i % 2 == 0) ? mid + amp : mid - amp;
            wave.lineTo(step * i, y);
            wave.lineTo(step * (i + 1), y);
        }
        p.setPen(QPen(QColor(255, 255, 255, 140), r.height() * 0.03));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        // The letter is 45% of the height: 54 px at 120 px high.
        font.setPixelSize(int(r.height() * 0.45));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(r.left(), r.top(), r.width(), r.height() * 0.6), Qt::AlignCenter, name);
    };
}

// Like save() but for JPEG. JPEG has no alpha, so the image is opaque RGB32 filled black first;
// text antialiasing is on and quality is 85.
bool saveJpeg(const QString &dir, const QString &name, int width, int height, const Draw &draw)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, QRectF(0, 0, width, height));
    painter.end();
    const bool ok = image.save(dir + QLatin1Char('/') + name, "JPG", 85);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
    return ok;
}

// A small down arrow for drop-down lists and date edits.
void drawArrowDown(QPainter &p, const QRectF &r)
{
    // Drawn straight in pixels, not on the grid. At 12 px the corners are (1.2, 3.6) and (10.8,
    // 3.6) and the tip is (6, 9).
    QPainterPath arrow;
    arrow.moveTo(r.left() + r.width() * 0.1, r.top() + r.height() * 0.3);
    arrow.lineTo(r.right() - r.width() * 0.1, r.top() + r.height() * 0.3);
    arrow.lineTo(r.center().x(), r.bottom() - r.height() * 0.25);
    arrow.closeSubpath();
    p.fillPath(arrow, Slate);
}

// Qt reads GIF but cannot write it: a two-colour GIF89a (transparent and one
// colour) written by hand. The LZW codes stay 3 bits wide by sending a clear
// code before every second pixel, so no dictionary is ever built.
bool saveGif(const QString &dir, const QString &name, int size, const QColor &colour,
             const Draw &draw)
{
    // Without the antialiasing hint that save() sets, pixels come out mostly fully opaque or fully
    // clear before the alpha threshold below.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, QRectF(0, 0, size, size));
    painter.end();

    QByteArray gif("GIF89a");
    // Appends a 16-bit value low byte first; 12 becomes 0x0c, 0x00.
    auto word = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char((value >> 8) & 0xff));
    };
    word(size);
    word(size);
    gif.append(char(0x80)); // global colour table of two entries
    gif.append(char(0));    // background: entry 0
    gif.append(char(0));    // square pixels
    // Colour table entry 0 (three zero bytes, made transparent below) and entry 1, the given
    // colour.
    gif.append(QByteArray(3, 0));
    gif.append(char(colour.red()));
    gif.append(char(colour.green()));
    gif.append(char(colour.blue()));
    gif.append(QByteArray::fromHex("21f9040100000000")); // entry 0 is transparent
    // One image from (0, 0) covering the whole canvas.
    gif.append(char(0x2c));
    word(0);
    word(0);
    word(size);
    word(size);
    gif.append(char(0));
    gif.append(char(2)); // minimum code size

    QByteArray data;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs each 3-bit code above the pending bits and flushes whole bytes from the bottom. A
    // clear (4) then a set pixel (1) give 4 | 1 << 3 = 12 with 6 bits pending. The next clear adds
    // 4 << 6, giving 268 with 9 bits, so byte 12 is written and 1 bit stays pending.
    auto code = [&](int value) {
        bits |= quint32(value) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // With a minimum code size of 2, codes 0 and 1 are the pixels, 4 resets the table and 5 ends
    // the data.
    const int clear = 4, end = 5;
    // Starting at 2 forces a clear before the first pixel. After a clear, the first pixel adds no
    // entry and the second adds entry 6. Clearing before a third pixel keeps the table from
    // reaching 8, where codes would widen to 4 bits.
    int sinceClear = 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (sinceClear == 2) {
                code(clear);
                sinceClear = 0;
            }
            // Alpha of 128 or more maps to index 1, the colour; anything less maps to index 0, the
            // transparent entry.
            code(qAlpha(image.pixel(x, y)) >= 128 ? 1 : 0);
            ++sinceClear;
        }
    }
    code(end);
    // Writes the last partial byte, with its unused high bits zero.
    if (bitCount > 0)
        data.append(char(bits & 0xff));
    // The data goes out in sub-blocks of at most 255 bytes, each led by its length, and a
    // zero-length block closes it.
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3b));

    QFile file(dir + QLatin1Char('/') + name);
    // Succeeds only if the file opened and every byte was written.
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object exists, so the tool runs without a display; the
    // QGuiApplication still provides fonts for the lettered images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or the current folder. mkpath creates it with any
    // missing parents.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    // Only the logo is drawn at 512 px.
    bool ok = save(dir, QStringLiteral("Zelvan.png"), 512, drawLogo);

    const int icon = 64;
    // Each entry pairs a file name with its drawing, and each is saved at 64 px.
    const std::pair<const char *, Draw> icons[] = {
        {"flat-folder.png", drawFlatFolder},
        {"Folder.png", drawFolder},
        {"flat-user.png", drawUser},
        {"user.png", drawPersonOnDisc},
        {"flat-list.png", drawList},
        {"flat-controls.png", drawControls},
        {"flat-Export.png", drawExport},
        {"flashdrive.png", drawFlashDrive},
        {"flat-geat.png", drawGear},
        {"flat-add.png", drawFlatAdd},
        {"add.png", drawAdd},
        {"remove.png", drawRemove},
        {"edit.png", drawEdit},
        {"flat-bin.png", drawFlatBin},
        {"bin.png", drawBin},
        {"appointment.png", drawAppointment},
        {"pdf.png", drawPdf},
        {"uturn.png", drawUTurn},
        {"Refresh.png", drawRefresh},
        {"update.png", drawUpdate},
        {"Icon_Transparent_Green.png", lamp(QColor(40, 180, 40))},
        {"Icon_Transparent_Red.png", lamp(QColor(220, 40, 30))},
        {"Icon_Transparent_Yellow.png", lamp(QColor(240, 200, 30))},
        {"Icon_Transparent_Blue.png", lamp(QColor(30, 110, 220))},
        {"Icon_Transparent_Purple.png", lamp(QColor(140, 60, 190))},
        // No colour group: a pale, half-transparent lamp.
        {"Icon_Transparent_Clear.png", lamp(QColor(200, 205, 210, 120))},
        {"subtract.png", drawSubtract},
        {"search.png", drawSearch},
        {"backup.png", drawBackup},
        {"ASide.png", channelMark(QStringLiteral("A"), Navy)},
        {"BSide.png", channelMark(QStringLiteral("B"), Red)},
        {"bug.png", drawBug},
        {"camera.png", drawCamera},
        {"sad.png", drawSad},
        {"Warning.png", drawWarning},
        {"checkmark.png", drawCheckmark},
        {"success.png", drawSuccess},
        {"settings.png", drawSettings},
        {"OSD.png", drawMaker},
    };
    // save() runs before && ok, so every file is still tried after a failure, and ok stays false
    // once any fails.
    for (const auto &entry : icons)
        ok = save(dir, QString::fromLatin1(entry.first), icon, entry.second) && ok;
    // Pictures also shown large in dialogs and message boxes.
    const int picture = 128;
    // These are saved at 128 px, so toGrid doubles the 64-unit grid for them.
    const std::pair<const char *, Draw> pictures[] = {
        {"Import.png", drawImport},
        {"Bell.png", drawBell},
    };
    for (const auto &entry : pictures)
        ok = save(dir, QString::fromLatin1(entry.first), picture, entry.second) && ok;

    // JPEG placeholders at fixed sizes. Channel B's picture uses a darker red than the palette's
    // Red.
    ok = saveJpeg(dir, QStringLiteral("DefaultUser.jpg"), 300, 220, drawDefaultUser) && ok;
    ok = saveJpeg(dir, QStringLiteral("Side_A.jpg"), 160, 120,
                  channelPicture(QStringLiteral("A"), Navy)) &&
         ok;
    ok = saveJpeg(dir, QStringLiteral("Side_B.jpg"), 160, 120,
                  channelPicture(QStringLiteral("B"), QColor(150, 30, 25))) &&
         ok;
    // The drop-down arrow is the only GIF: 12 px, in Slate.
    ok = saveGif(dir, QStringLiteral("arrowdown.gif"), 12, Slate, drawArrowDown) && ok;
    // Exit code 1 means at least one file failed.
    return ok ? 0 : 1;
}
