#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace tolvane::toolkit {

class TableView;

// One row of a TableView. The table places it, sizes it to the row and hands it
// back out for another row once it scrolls off (same reuse identifier).
//
// The default look is an image at the left and a line of text, both drawn by the
// cell itself; contentView() lies over them and is where owners put their own
// widgets. Emptying the content view therefore never loses the default text.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Gray };
    enum class Accessory { None, DisclosureIndicator };

    explicit TableViewCell(QString reuseIdentifier = {}, QWidget* parent = nullptr);

    const QString& reuseIdentifier() const { return reuseIdentifier_; }

    // The widget filling the cell (less the accessory) that owners fill.
    QWidget* contentView() const { return contentView_; }
    // Deletes every widget the owner put into the content view.
    void clearContentView();

    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setTextColor(const QColor& color);
    void setTextFont(const QFont& font);
    void setImage(const QPixmap& image);
    const QPixmap& image() const { return image_; }

    // White unless set; a transparent colour lets the table show through.
    void setBackgroundColor(const QColor& color);

    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setAccessory(Accessory accessory);
    Accessory accessory() const { return accessory_; }

    // Selected rows show the grey highlight (unless the style is None); the
    // highlight fades out when deselected with animation. Rows that slide
    // (swipe rows) decide for themselves when the highlight applies.
    virtual void setSelected(bool selected, bool animated = false);
    bool isSelected() const { return selected_; }
    // The highlight while a finger (the pointer) rests on the row.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }

    // Called when the table hands the cell out again for another row.
    virtual void prepareForReuse();

    static constexpr int kAccessoryWidth = 33;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class TableView;
    void setSeparatorVisible(bool visible);
    void setHighlightAmount(double amount);
    void layoutParts();

    QString reuseIdentifier_;
    QWidget* contentView_ = nullptr;
    QWidget* separator_ = nullptr;
    QString text_;
    QColor textColor_ = Qt::black;
    QFont textFont_;
    QPixmap image_;
    QColor background_ = Qt::white;
    SelectionStyle selectionStyle_ = SelectionStyle::Gray;
    Accessory accessory_ = Accessory::None;
    bool selected_ = false;
    bool highlighted_ = false;
    double highlight_ = 0;  // 0 plain .. 1 fully grey
    QObject* fade_ = nullptr;
};

}  // namespace tolvane::toolkit
