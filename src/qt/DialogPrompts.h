#pragma once
// The questions the RayTrace dialog and the Image View put to the user: a yes/no question,
// a warning, a save-file dialog. Interactive() asks through Qt's message boxes and file
// dialog; a test puts its own answers in their place.

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vistrel {

struct DialogPrompts {
    std::function<bool(QWidget* parent, const QString& question)> askYesNo;
    std::function<void(QWidget* parent, const QString& text)> warn;
    // `filter` is a string-table filter text ("Description|*.ext||"); nullopt = cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& filter, const QString& suffix)> chooseSaveFile;

    static DialogPrompts Interactive();
};

// A text of the string table or of the dialog texts, as a QString.
QString LoadQString(int id);
QString LoadQDialogText(const char* key);

} // namespace vistrel
