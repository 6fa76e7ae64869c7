#pragma once
// The control's property page: the file name with a browse button, the drawing mode and
// six switches (the five of old and smooth shading). Applying sets the changed properties, so their change handlers run.

#include <QDialog>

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

private:
    void Browse();

    VistrelWidget& widget_;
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
