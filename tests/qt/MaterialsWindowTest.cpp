// The Materials dialog's Qt window over the real control: opened from the viewer's menu
// on the streamed sample, its fields and choosers editing the scene while the view
// repaints, closed by its close box, reopened where it was, and laid out in Portuguese.

#include "qt/ColourSwatch.h"
#include "qt/MaterialsWindow.h"
#include "qt/ViewerWindow.h"
#include "StreamToTheEnd.h"
#include "resources/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vistrel {
namespace {

QAction* MenuAction(ViewerWindow& window, const QString& text) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == text) return action;
    return nullptr;
}

// Answers the next modal dialog of type T as soon as it is open.
template <typename T> void AnswerNextModal(std::function<void(T&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// Leaves a field the way a user does: types, then presses Return.
void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

struct MaterialsWindowTest : ::testing::Test {
    void SetUp() override { LastMaterialsDialogRect() = ScreenRect{}; }

    MaterialsWindow* OpenFromTheMenu() {
        QAction* materials = MenuAction(window, "Ma&terials...");
        EXPECT_NE(materials, nullptr);
        if (materials) materials->trigger();
        return window.viewer().materialsWindow();
    }
    void SelectMaterial(MaterialsWindow& dialog, const QString& name) {
        dialog.nameList()->setCurrentIndex(dialog.nameList()->findText(name)); // as the user's choice
    }
    const Material& SceneMaterial(const std::string& name) {
        for (const Material& material : window.viewer().control().scene().materials)
            if (material.name == name) return material;
        throw std::runtime_error("no material " + name);
    }

    ViewerWindow window;
};

TEST_F(MaterialsWindowTest, EditsInTheWindowShowInTheViewAtOnce) {
    window.resize(480, 360);
    window.show();
    ASSERT_TRUE(StreamToTheEnd(window.viewer(), VISTREL_SAMPLE_SCENE));
    MaterialsWindow* dialog = OpenFromTheMenu();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(window.viewer().dialogmaterial());
    ASSERT_EQ(dialog->nameList()->count(), 3);
    EXPECT_EQ(dialog->nameList()->itemText(0).toStdString(), "copper");
    EXPECT_EQ(dialog->nameList()->itemText(2).toStdString(), "stone");
    EXPECT_EQ(dialog->field(MaterialsItem::DiffuseMapFile)->text().toStdString(), "tiles.wlm");
    EXPECT_GE(dialog->frameGeometry().left(), window.frameGeometry().left()); // beside the view, not over its middle

    SelectMaterial(*dialog, "stone");
    const Material& stone = SceneMaterial("stone");
    Type(dialog->field(MaterialsItem::Shininess), "0.95");
    EXPECT_FLOAT_EQ(stone.shininess, 0.95f);
    EXPECT_EQ(dialog->field(MaterialsItem::Shininess)->text().toStdString(), "0.95");

    // The diffuse swatch confirmed pure red: the material, the swatch and the view follow.
    const QImage before = window.viewer().grabFrame();
    AnswerNextModal<QColorDialog>([](QColorDialog& picker) {
        picker.setCurrentColor(Qt::red);
        picker.accept();
    });
    ColourSwatch* diffuse = dialog->swatch(MaterialsItem::DiffuseSwatch);
    QTest::mouseClick(diffuse, Qt::LeftButton);
    EXPECT_EQ(stone.diffuse[0], 1.0f);
    EXPECT_EQ(stone.diffuse[1], 0.0f);
    EXPECT_EQ(stone.diffuse[2], 0.0f);
    ASSERT_TRUE(diffuse->colour());
    EXPECT_EQ(*diffuse->colour(), QColor(Qt::red));
    EXPECT_EQ(diffuse->grab().toImage().pixelColor(diffuse->width() / 2, diffuse->height() / 2), QColor(Qt::red));
    EXPECT_NE(window.viewer().grabFrame(), before);

    // A map chosen beside the scene keeps its bare name and shares the loaded texture.
    AnswerNextModal<QFileDialog>([](QFileDialog& chooser) {
        chooser.selectFile(QFileInfo(VISTREL_SAMPLE_SCENE).absolutePath() + "/tiles.wlm");
        static_cast<QDialog&>(chooser).accept(); // as its Open button does
    });
    QTest::mouseClick(qobject_cast<QPushButton*>(dialog->item(MaterialsItem::OpacityMapBrowse)), Qt::LeftButton);
    EXPECT_STREQ(stone.maps[kMapOpacity].fileName, "tiles.wlm");
    EXPECT_EQ(stone.maps[kMapOpacity].textureIndex, 0);
    EXPECT_TRUE(dialog->field(MaterialsItem::OpacityMapAmount)->isEnabled());
    EXPECT_FALSE(dialog->field(MaterialsItem::Opacity)->isEnabled());
}

TEST_F(MaterialsWindowTest, TheCloseBoxClosesItAndItReopensWhereItWas) {
    window.show();
    QPointer<MaterialsWindow> dialog = OpenFromTheMenu();
    ASSERT_TRUE(dialog);
    dialog->move(123, 77);
    dialog->close();
    EXPECT_EQ(window.viewer().control().materialsDialog(), nullptr);
    EXPECT_FALSE(window.viewer().dialogmaterial());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog); // deleted once its own close had returned

    MaterialsWindow* reopened = OpenFromTheMenu();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->pos(), QPoint(123, 77));

    // Escape closes it the same way; the menu item brings an open one back to the front.
    QTest::keyClick(reopened, Qt::Key_Escape);
    EXPECT_EQ(window.viewer().control().materialsDialog(), nullptr);
    EXPECT_NE(OpenFromTheMenu(), nullptr);
    EXPECT_EQ(OpenFromTheMenu(), window.viewer().materialsWindow());
}

TEST_F(MaterialsWindowTest, ThePortugueseLabelsFit) {
    resources::SetLanguage(resources::Language::BrazilianPortuguese);
    ViewerWindow portuguese;
    portuguese.show();
    portuguese.viewer().ShowMaterials();
    MaterialsWindow* dialog = portuguese.viewer().materialsWindow();
    resources::SetLanguage(resources::Language::English);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Materiais");
    QApplication::processEvents();
    int labels = 0;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisible()) continue;
        ++labels;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    EXPECT_GE(labels, 14);
}

TEST_F(MaterialsWindowTest, TheViewerCanGoWhileTheDialogIsOpen) {
    auto viewer = std::make_unique<ViewerWindow>();
    viewer->show();
    viewer->viewer().ShowMaterials();
    QPointer<MaterialsWindow> dialog = viewer->viewer().materialsWindow();
    ASSERT_TRUE(dialog);
    viewer.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

} // namespace
} // namespace vistrel
