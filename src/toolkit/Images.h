#pragma once

#include <QPixmap>
#include <QString>

namespace tolvane::toolkit {

// Images the screens name ("logo", "addEvent.png"), drawn by the project and
// shipped as PNG files in the resources' images folder. A name without an
// extension finds its ".png"; an unknown name gives a null pixmap.
QPixmap imageNamed(const QString& name);

}  // namespace tolvane::toolkit
