/*
 * Drives the settings dialog through its real widgets and checks that the entry list and the page
 * stack stay in step, that selected entries get a tinted icon, and that both ways of closing leave
 * the options alone. Each test builds its own parentless ConfigDialog and reaches the controls
 * through form(), so the object names in the form are part of what is checked. One index links an
 * entry, its page and its module. Where a click matters it is sent as a mouse event, which tests
 * the signal connections along with the slots.
 */
#include "LauncherTestSupport.h"

#include "launcher/settings/ConfigDialog.h"
#include "launcher/settings/ConfigModule.h"
#include "navdata/VntOptions.h"
#include "ui_ConfigDialog.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class Settings : public testing::Test
{
protected:
    // Qt needs an application object before the first widget exists, so this runs ahead of each
    // test body.
    void SetUp() override { launcherApplication(); }
};

// The first fully opaque pixel of the entry's normal picture, and the same pixel of its
// selected picture.
void normalAndSelectedPixel(const QIcon& icon, QColor& normal, QColor& selected)
{
    QImage off = icon.pixmap(64, 64, QIcon::Normal, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage on = icon.pixmap(64, 64, QIcon::Selected, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
    // Equal sizes let one coordinate pair address both pictures. A failure here leaves only this
    // function; the caller then holds invalid colours and stops at its own check of the normal
    // colour.
    ASSERT_EQ(off.size(), on.size());
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x)
            if (qAlpha(off.pixel(x, y)) == 255) {
                normal = QColor::fromRgba(off.pixel(x, y));
                selected = QColor::fromRgba(on.pixel(x, y));
                return;
            }
    // Fatal gtest macros need a void function, hence the two colours returned through references.
    FAIL() << "no opaque pixel";
}

} // namespace

TEST_F(Settings, OpensOnGeneralWithSixEntriesInPageOrder)
{
    ConfigDialog dialog(nullptr);
    const Ui::ConfigDialog& f = *dialog.form();
    EXPECT_EQ(dialog.windowTitle(), QString("Configuration options"));
    const char* texts[] = {"General", "Graphics", "Sound", "Joystick", "Multiplayer", "NMEA"};
    const char* pages[] = {"general_page_", "graphics_page_", "sound_page_", "joystick_page_", "mp_page_",
                           "nmea_page_"};
    // Both counts are fatal checks because the loop dereferences item(i) and widget(i), which are
    // null past the end.
    ASSERT_EQ(f.module_select_->count(), 6);
    ASSERT_EQ(f.cfg_stack_->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.module_select_->item(i)->text(), QString(texts[i]));
        EXPECT_EQ(f.cfg_stack_->widget(i)->objectName(), QString(pages[i]));
        EXPECT_NE(dialog.module(i), nullptr) << i;
        // Only direct children count, since the controls inside a page widget are deeper
        // descendants.
        EXPECT_EQ(f.cfg_stack_->widget(i)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
            << "one page widget in " << pages[i];
    }
    EXPECT_EQ(f.cfg_stack_->currentIndex(), 0);
    EXPECT_EQ(f.module_select_->currentRow(), 0);
    EXPECT_TRUE(f.module_select_->item(0)->isSelected());
    EXPECT_TRUE(f.buttonOk->isDefault());

    dialog.show();
    // Lets the event loop run so that the window is laid out and painted before its picture is
    // taken.
    QTest::qWait(50);
    dialog.grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-settings-dialog.png"));
}

// Each channel of the selected picture is the normal one times the tint #00b6fb.
TEST_F(Settings, SelectedEntryIconIsTinted)
{
    ConfigDialog dialog(nullptr);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        QColor normal, selected;
        normalAndSelectedPixel(dialog.form()->module_select_->item(row)->icon(), normal, selected);
        // The products worked out below hold only for this grey, so another base colour stops the
        // test here.
        ASSERT_EQ(normal, QColor(230, 230, 230));
        EXPECT_EQ(selected.red(), 0);
        EXPECT_NEAR(selected.green(), 164, 1); // 230 * 182 / 255
        EXPECT_NEAR(selected.blue(), 226, 1);  // 230 * 251 / 255
        EXPECT_EQ(selected.alpha(), 255);
    }
    // A half-transparent white pixel keeps its alpha and takes the tint's colour.
    QImage half(64, 64, QImage::Format_ARGB32);
    // White makes the product equal to the tint itself: 255 * 182 / 255 = 182.
    half.fill(QColor(255, 255, 255, 128));
    QIcon icon(QPixmap::fromImage(half));
    ConfigDialog::addTintedSelectedPixmap(icon, QColor("#00b6fb"));
    QImage image = icon.pixmap(64, 64, QIcon::Selected).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor tinted = QColor::fromRgba(image.pixel(10, 10));
    EXPECT_EQ(tinted.alpha(), 128);
    EXPECT_EQ(tinted.red(), 0);
    EXPECT_NEAR(tinted.green(), 182, 1);
    EXPECT_NEAR(tinted.blue(), 251, 1);
}

TEST_F(Settings, ShowModuleAndSelectConfigModule)
{
    ConfigDialog dialog(nullptr);
    const Ui::ConfigDialog& f = *dialog.form();
    dialog.showModule(ConfigDialog::Joystick);
    EXPECT_EQ(f.cfg_stack_->currentIndex(), 3);
    EXPECT_EQ(f.module_select_->currentRow(), 3);
    EXPECT_TRUE(f.module_select_->item(3)->isSelected());
    // One below the range, the first index past the last page, and one far outside: each must
    // leave page 3 showing.
    for (int idx : {-1, 6, 100}) {
        SCOPED_TRACE(idx);
        dialog.selectConfigModule(idx);
        EXPECT_EQ(f.cfg_stack_->currentIndex(), 3);
    }
    dialog.selectConfigModule(5);
    EXPECT_EQ(f.cfg_stack_->currentIndex(), 5);
    // Item views take mouse events on their viewport, and visualItemRect() answers in viewport
    // coordinates.
    QTest::mouseClick(f.module_select_->viewport(), Qt::LeftButton, {},
                      f.module_select_->visualItemRect(f.module_select_->item(1)).center());
    EXPECT_EQ(f.cfg_stack_->currentIndex(), 1);
}

TEST_F(Settings, OkAcceptsAndCancelRejectsWithoutTouchingTheOptions)
{
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        ConfigDialog dialog(nullptr);
        VntOptions options;
        options.fov_angle = 33;
        dialog.loadModules(options);
        dialog.show();
        QTest::mouseClick(ok ? dialog.form()->buttonOk : dialog.form()->buttonCancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        // Comparing the whole text form catches a change to any option that toText() writes, not
        // just to the angle set above.
        EXPECT_EQ(options.toText(), [] {
            VntOptions expected;
            expected.fov_angle = 33;
            return expected.toText();
        }());
    }
}
