#pragma once
// The control's property page: the file name with a browse button, the drawing mode and
// six switches (the five of old and smooth shading). Applying sets the changed properties, so their change handlers run.

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vistrel {

class VistrelWidget;

class PropertyPageDialog final : public QDialog {
    Q_OBJECT
public:
    PropertyPageDialog(VistrelWidget& widget, QWidget* parent);

    void Load();  // the control's values into the page
    void Apply(); // the page's values into the control, changed ones only

    // How a new file name is opened; by default the control's filename is set. The viewer
    // window opens it as File > Open does (a missing file is reported, a model converted).
    void setOpener(std::function<void(const QString&)> opener) { opener_ = std::move(opener); }

private:
    void Browse();

    VistrelWidget& widget_;
    std::function<void(const QString&)> opener_;
    QLineEdit* filename_;
    QComboBox* polymode_;
    QCheckBox* backfaceculling_;
    QCheckBox* dither_;
    QCheckBox* headlight_;
    QCheckBox* textureinterpolation_;
    QCheckBox* antialiase_;
    QCheckBox* shademode_; // beyond the page of old: the View menu's smooth shading
};

} // namespace vistrel
