#pragma once

#include <QWidget>

namespace tolvane::recording {

// A clear layer over the whole host under an open menu: a tap that ends on it,
// outside the menu, closes the menu.
class PopMenuOverlay : public QWidget {
    Q_OBJECT
public:
    explicit PopMenuOverlay(QWidget* host);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace tolvane::recording
