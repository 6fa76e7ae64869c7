/*
 * Paints the whole swatch on each paint event, the style's sunken frame first, then the colour,
 * then the focus rectangle on top; setColour only stores the new value and schedules that repaint.
 */
#include "qt/ColourSwatch.h"

#include <QPainter>
#include <QStyleOptionFrame>

namespace vistrel {

namespace {
constexpr int kColourInset = 3; // pixels of frame around the colour on every side
}

ColourSwatch::ColourSwatch(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ColourSwatch::setColour(std::optional<QColor> colour) {
    colour_ = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    // At the size hint of 56 x 22 the colour covers 50 x 16; with no colour set, nothing is filled
    // inside the frame.
    const QRect inside = rect().adjusted(kColourInset, kColourInset, -kColourInset, -kColourInset);
    if (colour_) painter.fillRect(inside, *colour_);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace vistrel
