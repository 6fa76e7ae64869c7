#pragma once
// Dialog units, the measure the dialog templates are drawn in: a quarter of the font's
// average character width across, an eighth of its height down. The dialogs take their
// first size from them and lay their controls out with Qt layouts, so longer texts fit.

#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace vistrel {

inline QSize DialogUnitsToPixels(const QWidget& widget, int across, int down) {
    const QFontMetrics metrics(widget.font());
    return QSize(across * metrics.averageCharWidth() / 4, down * metrics.height() / 8);
}

} // namespace vistrel
