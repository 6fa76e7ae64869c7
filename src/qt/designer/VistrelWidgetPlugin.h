#pragma once
// VistrelWidget for Qt Designer: its entry in the widget box (group "Display Widgets",
// with the viewer's icon), the form XML it starts from, and the widgets it creates, whose
// meta-object gives Designer the thirteen properties and the two signals.

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace vistrel::designer {

class VistrelWidgetPlugin final : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)

public:
    explicit VistrelWidgetPlugin(QObject* parent = nullptr);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return initialized_; }
    void initialize(QDesignerFormEditorInterface* core) override;
    QString domXml() const override;

private:
    bool initialized_ = false;
};

} // namespace vistrel::designer
