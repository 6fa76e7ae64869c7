#pragma once
// A colour swatch: a button that shows a colour inside a sunken frame. Clicking it (or
// pressing Space while it has the focus) is the way to change the colour.

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace vistrel {

class ColourSwatch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    // nullopt shows the swatch empty.
    void setColour(std::optional<QColor> colour);
    std::optional<QColor> colour() const { return colour_; }

    QSize sizeHint() const override { return QSize(56, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> colour_;
};

} // namespace vistrel
