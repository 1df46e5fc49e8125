#include "toolkit/Images.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QString>

#include "platform/Folders.h"

namespace tolvane::toolkit {

QPixmap imageNamed(const QString& name) {
    static QHash<QString, QPixmap> cache;
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    const QString folder = QString::fromStdString((platform::Folders::resources() / "images").string());
    QString file = folder + '/' + name;
    if (QFileInfo(name).suffix().isEmpty()) file += QStringLiteral(".png");
    // Images drawn for high-density displays say so in their "DevicePixelRatio"
    // text, so that they lay out at their size in points.
    QImage image(file);
    bool tagged = false;
    const double ratio = image.text(QStringLiteral("DevicePixelRatio")).toDouble(&tagged);
    if (tagged && ratio > 0) image.setDevicePixelRatio(ratio);
    const QPixmap pixmap = QPixmap::fromImage(image);
    cache.insert(name, pixmap);
    return pixmap;
}

}  // namespace tolvane::toolkit
