// Draws every image the screens name, as PNG files, into the folder given on
// the command line. Only shapes are drawn, no text, so no application object
// or display is needed. Images for the screens are drawn at twice their size in
// points and carry a "DevicePixelRatio" text of 2, so that they stay sharp on
// high-density displays and still lay out at their size in points.
//
// With a second folder it also draws the desktop's application icon in the
// icon theme's sizes there, as hicolor/NxN/apps/org.tolvane.Tolvane.png.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kBar(0x48, 0x48, 0x50);       // the bar and the app's text
const QColor kSoftGrey(0x55, 0x56, 0x5D);  // secondary text
const QColor kWhite(Qt::white);
// The five categories, in the order of the category menu.
const QColor kCategories[] = {QColor(0xFE, 0xFE, 0x56), QColor(0x06, 0xB1, 0xEB), QColor(0x91, 0xD1, 0x64),
                              QColor(0xFF, 0xBF, 0x42), QColor(0xF1, 0x00, 0x1A)};

// Round caps and joins give the line icons soft ends. The ring arcs in drawMark use their own
// flat-capped pen instead.
QPen stroke(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The app's mark: the day as a ring of the category colours, with clock hands.
void drawMark(QPainter& p, const QRectF& box, const QColor& hands) {
    // Taking the shorter side keeps the mark round and inside the box whatever the box's shape.
    const double side = std::min(box.width(), box.height());
    const QPointF centre = box.center();
    const double ringWidth = side * 0.13;
    // A pen is centred on its path, so the radius leaves half the ring width plus a 4% margin
    // inside the box. For the 26-point logo: width 3.38, radius 13 − 1.69 − 1.04 = 10.27.
    const double radius = side / 2 - ringWidth / 2 - side * 0.04;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double gap = 10;  // degrees between the arcs
    for (int i = 0; i < 5; ++i) {
        // Flat caps end each arc exactly at its angle; round caps would reach half the ring width
        // into the gaps.
        p.setPen(QPen(kCategories[i], ringWidth, Qt::SolidLine, Qt::FlatCap));
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so a
        // negative span runs clockwise. Arc 0 sweeps from 85° to 23° and arc 1 starts at 13°, and
        // so on. This leaves 10° gaps centred on 90°, 18°, −54°, −126° and −198°.
        const double start = 90 - i * 72 - gap / 2;
        p.drawArc(ring, qRound(start * 16), qRound(-(72 - gap) * 16));
    }
    // Screen y grows downwards, so the long hand points straight up and the short one right and
    // slightly down. Both scale with the ring.
    p.setPen(stroke(hands, side * 0.075));
    p.drawLine(centre, centre + QPointF(0, -radius * 0.55));
    p.drawLine(centre, centre + QPointF(radius * 0.42, radius * 0.12));
    p.setPen(Qt::NoPen);
    p.setBrush(hands);
    p.drawEllipse(centre, side * 0.06, side * 0.06);
}

// The mark on the app's rounded dark tile.
void drawIcon(QPainter& p, const QSizeF& size) {
    const QRectF tile(QPointF(), size);
    QPainterPath shape;
    // The corner radii are 22% of each side. The mark fills the middle 68%, inset 16% per side,
    // which is 163.84 pixels on the 1024-pixel icon.
    shape.addRoundedRect(tile, size.width() * 0.22, size.height() * 0.22);
    p.fillPath(shape, kBar);
    drawMark(p, tile.adjusted(size.width() * 0.16, size.height() * 0.16, -size.width() * 0.16, -size.height() * 0.16),
             kWhite);
}

// half is half the side of the square the two diagonals span. A half of 7 runs each stroke from −7
// to +7 on both axes.
void drawCross(QPainter& p, const QPointF& centre, double half, const QColor& colour, double width) {
    p.setPen(stroke(colour, width));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
}

void drawPlus(QPainter& p, const QPointF& centre, double half, const QColor& colour, double width) {
    p.setPen(stroke(colour, width));
    p.drawLine(centre + QPointF(-half, 0), centre + QPointF(half, 0));
    p.drawLine(centre + QPointF(0, -half), centre + QPointF(0, half));
}

void drawClock(QPainter& p, const QRectF& box, const QColor& colour, double width) {
    const QPointF c = box.center();
    // Subtracting a whole stroke width keeps the centred outline inside the box with room left for
    // antialiasing.
    const double r = std::min(box.width(), box.height()) / 2 - width;
    p.setPen(stroke(colour, width));
    // Without a brush the circle stays an outline instead of taking whatever brush is current.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.drawLine(c, c + QPointF(0, -r * 0.6));
    p.drawLine(c, c + QPointF(r * 0.45, 0));
}

void drawGear(QPainter& p, const QPointF& c, double outer, const QColor& colour) {
    const int teeth = 8;
    QPainterPath gear;
    const double inner = outer * 0.78;
    // Thirty-two points go round the circle in groups of four. The first two lie on the outer
    // radius and form a tooth's top, and the next two on the inner radius form the gap. The lines
    // between them make slanted flanks, giving 8 teeth. Each step is 11.25°, starting at three
    // o'clock and turning clockwise on screen.
    for (int i = 0; i < teeth * 4; ++i) {
        const double angle = 2 * M_PI * i / (teeth * 4);
        const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF point = c + QPointF(r * std::cos(angle), r * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, outer * 0.32, outer * 0.32);
    // Cutting out the hole leaves a ring-shaped gear. For shezhi.png, outer 15 gives inner 11.7
    // and a hole of radius 4.8.
    p.fillPath(gear.subtracted(hole), colour);
}

// A round badge in a category colour with a white sign drawn over it, the
// look of the settings rows' images.
void drawBadge(QPainter& p, const QSizeF& s, const QColor& colour,
               const std::function<void(const QPointF&, double)>& sign) {
    const QPointF c = QRectF(QPointF(), s).center();
    // Half a point less than half the shorter side keeps the antialiased edge inside the image,
    // giving 12 for a 25-point square.
    const double r = std::min(s.width(), s.height()) / 2 - 0.5;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    // The sign gets the centre and radius so it can scale itself to the badge.
    sign(c, r);
}

void drawStar(QPainter& p, const QPointF& c, double outer, const QColor& colour) {
    QPainterPath star;
    // Ten points alternate between the outer radius and 45% of it. They start straight up (−90°,
    // with y downward) and step 36°, making a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : outer * 0.45;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point = c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.fillPath(star, colour);
}

struct Image {
    QString name;
    QSizeF size;   // in points for the screens, in pixels for the desktop icons
    double ratio;  // pixels per point
    // Called with the size in points; the painter it receives is already scaled by ratio.
    std::function<void(QPainter&, const QSizeF&)> draw;
};

// Each entry is written to the output folder under its name, in this order.
std::vector<Image> images() {
    return {
        {"logo.png", {26, 26}, 2, [](QPainter& p, const QSizeF& s) { drawMark(p, QRectF(QPointF(), s), kWhite); }},
        {"nav_accImage.png",
         {10, 6},
         2,
         [](QPainter& p, const QSizeF& s) {
             QPainterPath arrow;
             // Insetting by half a point keeps the antialiased edges of this downward-pointing
             // triangle inside the 10 by 6 image.
             arrow.moveTo(0.5, 0.5);
             arrow.lineTo(s.width() - 0.5, 0.5);
             arrow.lineTo(s.width() / 2, s.height() - 0.5);
             arrow.closeSubpath();
             p.fillPath(arrow, kWhite);
         }},
        {"ic_title_add.png",
         {32, 32},
         2,
         [](QPainter& p, const QSizeF& s) { drawPlus(p, QRectF(QPointF(), s).center(), 8, kWhite, 2.5); }},
        {"addEvent.png",
         {18, 20},
         2,
         [](QPainter& p, const QSizeF& s) {
             const QPointF c = QRectF(QPointF(), s).center();
             p.setPen(stroke(kBar, 1.5));
             // A painter starts with no brush, so this circle is only an outline around the plus.
             p.drawEllipse(c, 8, 8);
             drawPlus(p, c, 4, kBar, 1.5);
         }},
        {"celllogo.png",
         {20, 20},
         2,
         [](QPainter& p, const QSizeF&) {
             // Three rows at y 5, 10 and 15. Each row is a dot in the second, third or fourth
             // category colour, then a line.
             for (int row = 0; row < 3; ++row) {
                 const double y = 5 + row * 5;
                 p.setPen(Qt::NoPen);
                 p.setBrush(kCategories[row + 1]);
                 p.drawEllipse(QPointF(4, y), 1.8, 1.8);
                 p.setPen(stroke(kBar, 1.6));
                 p.drawLine(QPointF(8, y), QPointF(17, y));
             }
         }},
        {"mubiao.png",
         {35, 35},
         2,
         [](QPainter& p, const QSizeF& s) {
             const QPointF c = QRectF(QPointF(), s).center();
             p.setPen(Qt::NoPen);
             // Discs are drawn largest first, each covering the middle of the one before, so the
             // alternating colours show as rings.
             for (const auto& [r, colour] :
                  {std::pair{15.5, kCategories[4]}, std::pair{11.5, kWhite}, std::pair{8.0, kCategories[4]},
                   std::pair{4.5, kWhite}, std::pair{2.2, kCategories[4]}}) {
                 p.setBrush(colour);
                 p.drawEllipse(c, r, r);
             }
         }},
        {"shezhi.png",
         {35, 35},
         2,
         [](QPainter& p, const QSizeF& s) { drawGear(p, QRectF(QPointF(), s).center(), 15, kBar); }},
        {"about.png",
         {35, 35},
         2,
         [](QPainter& p, const QSizeF& s) {
             const QPointF c = QRectF(QPointF(), s).center();
             p.setPen(Qt::NoPen);
             p.setBrush(kCategories[1]);
             p.drawEllipse(c, 15.5, 15.5);
             p.setBrush(kWhite);
             p.drawEllipse(c + QPointF(0, -7.5), 2.2, 2.2);
             p.setPen(stroke(kWhite, 3.6));
             p.drawLine(c + QPointF(0, -1.5), c + QPointF(0, 8.5));
         }},
        {"fankui.png",
         {35, 35},
         2,
         [](QPainter& p, const QSizeF&) {
             QPainterPath bubble;
             // The bubble and tail are united into one path so the fill has no seam where they
             // overlap.
             bubble.addRoundedRect(QRectF(2.5, 4, 30, 21), 7, 7);
             QPainterPath tail;
             tail.moveTo(9, 23);
             tail.lineTo(8, 31.5);
             tail.lineTo(17, 23);
             tail.closeSubpath();
             p.fillPath(bubble.united(tail), kCategories[2]);
             p.setPen(Qt::NoPen);
             p.setBrush(kWhite);
             for (double x : {10.5, 17.5, 24.5}) p.drawEllipse(QPointF(x, 14.5), 2.1, 2.1);
         }},
        {"nav_Bg.png", {320, 44}, 2, [](QPainter& p, const QSizeF& s) { p.fillRect(QRectF(QPointF(), s), kBar); }},
        {"refreshArrow.png",
         {30, 55},
         2,
         [](QPainter& p, const QSizeF& s) {
             // A shaft down the middle with two strokes meeting just under its foot, making an
             // arrow pointing down.
             const double mid = s.width() / 2;
             p.setPen(stroke(kBar, 3));
             p.drawLine(QPointF(mid, 4), QPointF(mid, s.height() - 6));
             p.drawLine(QPointF(mid - 9, s.height() - 15), QPointF(mid, s.height() - 5));
             p.drawLine(QPointF(mid + 9, s.height() - 15), QPointF(mid, s.height() - 5));
         }},
        {"back_button.png",
         {60, 40},
         2,
         [](QPainter& p, const QSizeF& s) {
             // A flat back key, pointing left, a shade lighter than the bar.
             QPainterPath key;
             // The path starts at the left point halfway down and slants up to x 13. It then runs
             // along the top and rounds each right corner with a quadratic curve of radius r.
             const double top = 7, bottom = s.height() - 7, right = s.width() - 2, r = 5;
             key.moveTo(2, s.height() / 2);
             key.lineTo(13, top);
             key.lineTo(right - r, top);
             key.quadTo(right, top, right, top + r);
             key.lineTo(right, bottom - r);
             key.quadTo(right, bottom, right - r, bottom);
             key.lineTo(13, bottom);
             key.closeSubpath();
             p.fillPath(key, QColor(0x5E, 0x5E, 0x68));
             p.setPen(QPen(QColor(255, 255, 255, 90), 1));
             p.drawPath(key);
         }},
        {"cart_Close.png",
         {52, 44},
         2,
         [](QPainter& p, const QSizeF& s) { drawCross(p, QRectF(QPointF(), s).center(), 7, kWhite, 2.2); }},
        {"cart_Close_Select.png",
         {52, 44},
         2,
         [](QPainter& p, const QSizeF& s) {
             const QPointF c = QRectF(QPointF(), s).center();
             p.setPen(Qt::NoPen);
             // The same cross as cart_Close.png, with a translucent white disc behind it.
             p.setBrush(QColor(255, 255, 255, 60));
             p.drawEllipse(c, 16, 16);
             drawCross(p, c, 7, kWhite, 2.2);
         }},
        {"cancel.png",
         {29, 29},
         2,
         [](QPainter& p, const QSizeF& s) { drawCross(p, QRectF(QPointF(), s).center(), 7.5, kWhite, 2.5); }},
        {"confirm.png",
         {29, 29},
         2,
         [](QPainter& p, const QSizeF&) {
             p.setPen(stroke(kWhite, 2.5));
             // The tick is an open path, and a brush would fill the triangle it outlines.
             p.setBrush(Qt::NoBrush);
             QPainterPath tick;
             tick.moveTo(6.5, 15);
             tick.lineTo(12, 20.5);
             tick.lineTo(22.5, 8.5);
             p.drawPath(tick);
         }},
        {"time.png",
         {25, 25},
         2,
         [](QPainter& p, const QSizeF& s) { drawClock(p, QRectF(QPointF(), s).adjusted(1, 1, -1, -1), kBar, 1.8); }},
        {"img_36.png",
         {16, 16},
         2,
         [](QPainter& p, const QSizeF&) {
             // A person: head and shoulders.
             p.setPen(Qt::NoPen);
             p.setBrush(kSoftGrey);
             p.drawEllipse(QPointF(8, 5), 3.2, 3.2);
             QPainterPath body;
             body.moveTo(2, 15);
             // One curve from the left foot over to the right foot; closing it along the bottom
             // gives the shoulders.
             body.cubicTo(2, 9, 14, 9, 14, 15);
             body.closeSubpath();
             p.drawPath(body);
         }},
        {"attdentee.png",
         {16, 16},
         2,
         [](QPainter& p, const QSizeF&) {
             // A place pin.
             QPainterPath pin;
             pin.moveTo(8, 15.5);
             // The outline runs from the tip up the left side. It goes over the top as a half
             // circle centred where the hole is cut, then back down to the tip.
             pin.cubicTo(4, 10.5, 2.5, 8.5, 2.5, 6.2);
             // Starting at 180° with a span of −180° goes clockwise over the top, from the
             // circle's left end to its right end.
             pin.arcTo(QRectF(2.5, 0.7, 11, 11), 180, -180);
             pin.cubicTo(13.5, 8.5, 12, 10.5, 8, 15.5);
             QPainterPath hole;
             hole.addEllipse(QPointF(8, 6.2), 2.2, 2.2);
             p.fillPath(pin.subtracted(hole), kSoftGrey);
         }},
        // The settings rows.
        {"rate.png",
         {25, 25},
         2,
         [](QPainter& p, const QSizeF& s) {
             // With r 12 the star's outer radius is 8.16. Its bounding box reaches 8.16 up but
             // only about 6.6 down, so unshifted it would sit about 0.78 high. The 0.6 shift
             // brings it nearer the centre.
             drawBadge(p, s, QColor(0xFF, 0xBF, 0x42),
                       [&](const QPointF& c, double r) { drawStar(p, c + QPointF(0, 0.6), r * 0.68, kWhite); });
         }},
        {"feedback.png",
         {25, 25},
         2,
         [](QPainter& p, const QSizeF& s) {
             drawBadge(p, s, kCategories[2], [&](const QPointF& c, double r) {
                 QPainterPath envelope;
                 // The envelope is 1.1r wide and 0.76r high, or 13.2 by 9.12 points with r 12. Its
                 // flap is a V from the top corners to just below the middle.
                 const QRectF box(c.x() - r * 0.55, c.y() - r * 0.38, r * 1.1, r * 0.76);
                 p.setPen(stroke(kWhite, 1.3));
                 p.setBrush(Qt::NoBrush);
                 p.drawRect(box);
                 envelope.moveTo(box.topLeft());
                 envelope.lineTo(box.center().x(), box.center().y() + r * 0.05);
                 envelope.lineTo(box.topRight());
                 p.drawPath(envelope);
             });
         }},
        {"about_us.png",
         {25, 25},
         2,
         [](QPainter& p, const QSizeF& s) {
             drawBadge(p, s, kCategories[1], [&](const QPointF& c, double r) {
                 p.setBrush(kWhite);
                 // The dot and bar of about.png, scaled by the badge radius instead of fixed in
                 // points.
                 p.drawEllipse(c + QPointF(0, -r * 0.48), r * 0.14, r * 0.14);
                 p.setPen(stroke(kWhite, r * 0.24));
                 p.drawLine(c + QPointF(0, -r * 0.1), c + QPointF(0, r * 0.55));
             });
         }},
        {"help.png",
         {25, 25},
         2,
         [](QPainter& p, const QSizeF& s) {
             drawBadge(p, s, kCategories[4], [&](const QPointF& c, double r) {
                 QPainterPath hook;
                 hook.moveTo(c + QPointF(-r * 0.32, -r * 0.2));
                 // arcTo first draws a line from the current point to the arc's start. It then
                 // sweeps 250° clockwise from the left, over the top and round the right side. The
                 // line down then makes the stem, with the dot below it.
                 hook.arcTo(QRectF(c.x() - r * 0.32, c.y() - r * 0.6, r * 0.64, r * 0.64), 180, -250);
                 hook.lineTo(c + QPointF(0, r * 0.25));
                 p.setPen(stroke(kWhite, r * 0.2));
                 p.setBrush(Qt::NoBrush);
                 p.drawPath(hook);
                 p.setPen(Qt::NoPen);
                 p.setBrush(kWhite);
                 p.drawEllipse(c + QPointF(0, r * 0.55), r * 0.12, r * 0.12);
             });
         }},
        {"icon.png", {50, 50}, 2, drawIcon},
        // For the desktop, in pixels.
        {"AppIcon.png", {1024, 1024}, 1, drawIcon},
        {"tolvane.png", {256, 256}, 1, drawIcon},
    };
}

bool save(const QImage& canvas, const QString& path) {
    // On failure the path is reported, and false tells main to stop.
    if (canvas.save(path, "PNG")) return true;
    std::fprintf(stderr, "draw_images: cannot write %s\n", qPrintable(path));
    return false;
}

QImage drawn(const QSizeF& size, double ratio, const std::function<void(QPainter&, const QSizeF&)>& draw) {
    // The pixel size is the point size times the ratio: 26 by 26 points at 2 gives 52 by 52
    // pixels.
    QImage canvas((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, and unpainted areas must come out transparent.
    canvas.fill(Qt::transparent);
    // The ratio is set before the painter opens so that the painter scales by it, and the draw
    // functions can work in points.
    canvas.setDevicePixelRatio(ratio);
    {
        // The painter lives in its own block so painting ends before the image is tagged and
        // returned.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
    }
    // Images at ratio 1, the desktop icons, get no text.
    if (ratio != 1) canvas.setText(QStringLiteral("DevicePixelRatio"), QString::number(ratio));
    return canvas;
}

// The sizes a desktop's icon theme looks for an application's icon in.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

}  // namespace

int main(int argc, char** argv) {
    // Bad arguments return 2; failures while writing return 1.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: draw_images <output folder> [<icon theme folder>]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath creates the folder and any parents, and succeeds when it already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "draw_images: cannot create %s\n", argv[1]);
        return 1;
    }
    // The first file that cannot be written stops the run; files written before it stay.
    for (const Image& image : images())
        if (!save(drawn(image.size, image.ratio, image.draw), folder.filePath(image.name))) return 1;
    if (argc == 3) {
        const QDir theme(QString::fromLocal8Bit(argv[2]));
        for (int side : kThemeSizes) {
            // Both %1 take the same size, as in hicolor/48x48/apps.
            const QString apps = QStringLiteral("hicolor/%1x%1/apps").arg(side);
            if (!theme.mkpath(apps)) {
                std::fprintf(stderr, "draw_images: cannot create %s in %s\n", qPrintable(apps), argv[2]);
                return 1;
            }
            // Drawn at ratio 1 with the size in pixels, so each icon is exactly side by side
            // pixels.
            if (!save(drawn(QSizeF(side, side), 1, drawIcon), theme.filePath(apps + "/org.tolvane.Tolvane.png")))
                return 1;
        }
    }
    return 0;
}
