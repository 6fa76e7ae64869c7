#pragma once
// The control's property page: the file name with a browse button, the drawing mode and
// five switches. Applying sets the changed properties, so their change handlers run.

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
};

} // namespace vistrel
