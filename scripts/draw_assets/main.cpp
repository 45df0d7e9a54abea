// Draws the program's own artwork into resources/images. Run by hand after a
// change (cmake --build build --target draw_assets && build/bin/draw_assets resources/images);
// the PNGs are committed so that a normal build needs no drawing step.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter &, const QRectF &)>;

bool save(const QString &dir, const QString &name, int size, const Draw &draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, size, size));
    painter.end();
    const bool ok = image.save(dir + QLatin1Char('/') + name);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
    return ok;
}

// A square wave across a disc: the program's mark.
void drawLogo(QPainter &p, const QRectF &r)
{
    const QRectF disc = r.adjusted(r.width() * 0.04, r.height() * 0.04, -r.width() * 0.04,
                                   -r.height() * 0.04);
    QRadialGradient fill(disc.center(), disc.width() / 2, disc.topLeft() + QPointF(disc.width() * 0.3, disc.height() * 0.3));
    fill.setColorAt(0, QColor(64, 200, 220));
    fill.setColorAt(1, QColor(14, 70, 120));
    p.setPen(QPen(QColor(230, 245, 250), r.width() * 0.03));
    p.setBrush(fill);
    p.drawEllipse(disc);

    QPainterPath wave;
    const double left = disc.left() + disc.width() * 0.14;
    const double right = disc.right() - disc.width() * 0.14;
    const double high = disc.center().y() - disc.height() * 0.16;
    const double low = disc.center().y() + disc.height() * 0.16;
    const int halfCycles = 6;
    const double step = (right - left) / halfCycles;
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
    p.setPen(QPen(Qt::white, r.width() * 0.045, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    bool ok = save(dir, QStringLiteral("Zelvan.png"), 512, drawLogo);
    return ok ? 0 : 1;
}
