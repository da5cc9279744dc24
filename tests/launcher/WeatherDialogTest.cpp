/*
 * Checks the wind layer editor and the weather page through their child widgets, found by object
 * name, and through their getters. Values go in and out in metric, while the controls and the
 * table show the chosen units. The page's simple wind generates the editor's layers until a hand
 * edit drops the generation flag; after that updateSimpleWind() leaves them alone. Moving the wind
 * slider or dial as a user, or pressing reset, raises the flag again. The unit system is global,
 * so the page tests that depend on it hold a guard.
 */
#include "LauncherTestSupport.h"

#include "launcher/app/LauncherGlobals.h"
#include "launcher/app/QWindDial.h"
#include "launcher/setup/WeatherDialog.h"
#include "launcher/setup/WindLayerDialog.h"
#include "launcher/setup/WindLayerItem.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets the global unit system for one test and puts it back.
struct Units
{
    // The old value is saved before the global is overwritten. Here 1 means feet and knots, 0
    // metres and metres per second. A test may change the global again under the guard; the
    // destructor still restores the first value, also when an ASSERT leaves the test early.
    explicit Units(int units) : saved(displayUnits) { displayUnits = units; }
    ~Units() { displayUnits = saved; }
    int saved;
};

// The search goes through nested children by objectName, so renaming a widget in a dialog breaks
// the lookup here. EXPECT is used because a gtest ASSERT cannot stand in a function that returns a
// value.
template <class T> T* child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Holds the texts as shown, so a comparison covers rounding and decimals too: "5.0" and "5"
// differ.
struct Row
{
    QString altitude, direction, strength;
    bool operator==(const Row& o) const
    {
        return altitude == o.altitude && direction == o.direction && strength == o.strength;
    }
};
// gtest prints a failed comparison through this operator. It has to stay in the same namespace as
// Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& r)
{
    return out << r.altitude.toStdString() << " " << r.direction.toStdString() << " " << r.strength.toStdString();
}

// Rows come out top to bottom, which in this table is lowest layer first, so back() is the
// highest.
std::vector<Row> rows(WindLayerDialog& dialog)
{
    QTreeWidget* table = child<QTreeWidget>(dialog, "wind_layers_");
    std::vector<Row> result;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table->topLevelItem(i);
        result.push_back({item->text(0), item->text(1), item->text(2)});
    }
    return result;
}

// Makes the row current, which is what loads the layer into the edit controls and gives them
// something to write to.
void selectRow(WindLayerDialog& dialog, int row)
{
    QTreeWidget* table = child<QTreeWidget>(dialog, "wind_layers_");
    table->setCurrentItem(table->topLevelItem(row));
}

TEST(WindLayers, GeneratedProfileFromTheSimpleWind)
{
    launcherApplication();
    WindLayerDialog dialog;
    // The four layers take 0.5, 1.0, 1.3 and 1.5 times the simple wind, so 10 gives 5, 10, 13 and
    // 15. The top one is also turned by 45 degrees: 270 becomes 315. Generating does not count as
    // an edit.
    dialog.genLayers(10, 270);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"0", "270", "5.0"}, {"150", "270", "10.0"}, {"300", "270", "13.0"},
                                              {"1500", "315", "15.0"}}));
    EXPECT_FALSE(dialog.isEdited());
    const QList<WindLayerData> layers = dialog.getWindLayers();
    ASSERT_EQ(layers.size(), 4);
    EXPECT_DOUBLE_EQ(layers[2].altitude, 300);
    EXPECT_DOUBLE_EQ(layers[2].strength, 13.0);
    EXPECT_DOUBLE_EQ(layers[3].direction, 315);

    struct Case
    {
        double direction, top;
    };
    // The top direction drops the fraction, adds 45 and wraps at 360: 350 gives 395, so 35, and
    // 314.9 gives 314 + 45 = 359. The lowest layer keeps the fraction, as the second check shows.
    for (const Case& c : {Case{350, 35}, {360, 45}, {314.9, 359}, {0, 45}, {90.7, 135}}) {
        dialog.genLayers(8, c.direction);
        EXPECT_DOUBLE_EQ(dialog.getWindLayers().at(3).direction, c.top) << c.direction;
        EXPECT_DOUBLE_EQ(dialog.getWindLayers().at(0).direction, c.direction);
    }
}

TEST(WindLayers, AddPutsTheNewLayer1000mAboveTheHighest)
{
    launcherApplication();
    WindLayerDialog dialog;
    QPushButton* add = child<QPushButton>(dialog, "add_layer_");
    // With no layer to build on, the first one starts on the ground with 180 degrees and 5 m/s.
    // Later ones take the same wind and only the height changes.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"0", "180", "5.0"}}));
    EXPECT_TRUE(dialog.isEdited());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(rows(dialog).back(), (Row{"1000", "180", "5.0"}));

    dialog.genLayers(10, 270);
    // The highest generated layer is at 1500, so the new one goes to 2500.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(rows(dialog).back(), (Row{"2500", "180", "5.0"}));
    EXPECT_TRUE(dialog.isEdited());
}

TEST(WindLayers, ImperialTableShowsFeetAndKnotsAndReadsMetric)
{
    launcherApplication();
    WindLayerDialog dialog;
    dialog.unitsChanged(1);
    EXPECT_EQ(child<QSpinBox>(dialog, "layer_alt_edit_")->suffix(), " ft");
    EXPECT_EQ(child<QDoubleSpinBox>(dialog, "layer_str_edit_")->suffix(), " kts");
    dialog.addWindLayer({1500, 200, 15});
    // 1500 / 0.3048 is 4921.26 and 15 m/s is 29.16 knots; the table rounds to whole feet and
    // tenths of a knot.
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"4921", "200", "29.2"}}));
    const WindLayerData layer = dialog.getWindLayers().at(0);
    EXPECT_DOUBLE_EQ(layer.altitude, 1500); // as given, not read back from feet
    EXPECT_DOUBLE_EQ(layer.strength, 15.0);
    EXPECT_DOUBLE_EQ(layer.direction, 200);

    // Back to metric: the same layers, the same metric values.
    dialog.unitsChanged(1);
    // A repeated call must not convert again, or the feet would be taken for metres and grow once
    // more.
    EXPECT_EQ(rows(dialog).at(0).altitude, "4921") << "the same units change nothing";
    dialog.unitsChanged(0);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"1500", "200", "15.0"}}));
    // A tiny floating-point error is allowed after the switch there and back, but not the 8 cm
    // that reading 4921 ft would cost.
    EXPECT_NEAR(dialog.getWindLayers().at(0).altitude, 1500.0, 1e-5);
}

TEST(WindLayers, EditedAltitudeResortsFromTheGroundUp)
{
    launcherApplication();
    WindLayerDialog dialog;
    dialog.genLayers(10, 270);
    selectRow(dialog, 1);
    // The second row goes from 150 to 2000, above the 1500 layer, and so moves to the end. Its
    // strength of 10.0 moves with it.
    child<QSpinBox>(dialog, "layer_alt_edit_")->setValue(2000);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"0", "270", "5.0"}, {"300", "270", "13.0"}, {"1500", "315", "15.0"},
                                              {"2000", "270", "10.0"}}));
    EXPECT_TRUE(dialog.isEdited());

    // The moved layer now stands in row 3, so that is the row to select. Strength and dial then
    // have to reach the same layer.
    selectRow(dialog, 3);
    child<QDoubleSpinBox>(dialog, "layer_str_edit_")->setValue(22.5);
    child<QWindDial>(dialog, "wind_dial_")->setAngle(90);
    EXPECT_EQ(rows(dialog).back(), (Row{"2000", "90", "22.5"}));
}

TEST(WindLayers, SelectingARowEditsNothing)
{
    launcherApplication();
    WindLayerDialog dialog;
    dialog.genLayers(10, 270);
    // Loading the layer into the controls changes their values, which makes them signal just as
    // typing does. Those signals must not be taken for an edit.
    selectRow(dialog, 3);
    EXPECT_EQ(child<QSpinBox>(dialog, "layer_alt_edit_")->value(), 1500);
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(dialog, "layer_str_edit_")->value(), 15.0);
    EXPECT_EQ(child<QWindDial>(dialog, "wind_dial_")->angle(), 315);
    EXPECT_FALSE(dialog.isEdited());
}

TEST(WindLayers, NoLayerIsEditedAfterResetDeleteOrClear)
{
    launcherApplication();
    WindLayerDialog dialog;
    // Reset regenerates from this stored wind, so it is set before the loop.
    dialog.setSimpleWind(10, 270);
    const std::function<void()> actions[] = {
        [&] { QTest::mouseClick(child<QPushButton>(dialog, "reset_"), Qt::LeftButton); },
        [&] { QTest::mouseClick(child<QPushButton>(dialog, "del_layer_"), Qt::LeftButton); },
        [&] { dialog.clearWindLayers(); },
    };
    for (const auto& action : actions) {
        dialog.genLayers(10, 270);
        selectRow(dialog, 2);
        action();
        // Taken after the action, so it holds four rows after reset and three after delete. The
        // control changes that follow have no current layer and must alter nothing.
        const std::vector<Row> before = rows(dialog);
        child<QSpinBox>(dialog, "layer_alt_edit_")->setValue(7000);
        child<QDoubleSpinBox>(dialog, "layer_str_edit_")->setValue(3.0);
        child<QWindDial>(dialog, "wind_dial_")->setAngle(10);
        EXPECT_EQ(rows(dialog), before);
        EXPECT_EQ(dialog.currentLayer(), nullptr);
    }
}

TEST(WindLayers, DeleteRemovesTheCurrentRowAndResetRegenerates)
{
    launcherApplication();
    WindLayerDialog dialog;
    dialog.genLayers(10, 270);
    // Generated layers have no current row, so the button has nothing to remove and the edited
    // flag stays down.
    QTest::mouseClick(child<QPushButton>(dialog, "del_layer_"), Qt::LeftButton);
    EXPECT_EQ(rows(dialog).size(), 4u) << "nothing current, nothing deleted";
    EXPECT_FALSE(dialog.isEdited());
    selectRow(dialog, 1);
    QTest::mouseClick(child<QPushButton>(dialog, "del_layer_"), Qt::LeftButton);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"0", "270", "5.0"}, {"300", "270", "13.0"}, {"1500", "315", "15.0"}}));
    EXPECT_TRUE(dialog.isEdited());

    // Reset has to use this wind and not the 10 at 270 given to genLayers() above: 4 x 1.3 is 5.2,
    // and 90 + 45 is 135.
    dialog.setSimpleWind(4, 90);
    dialog.setMultiplayerMode(true);
    QSignalSpy reset(&dialog, &WindLayerDialog::layersReset);
    // A disabled button ignores a mouse click, so the signal also proves that reset stays usable
    // in multiplayer mode while adding is locked.
    QTest::mouseClick(child<QPushButton>(dialog, "reset_"), Qt::LeftButton);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows(dialog), (std::vector<Row>{{"0", "90", "2.0"}, {"150", "90", "4.0"}, {"300", "90", "5.2"},
                                              {"1500", "135", "6.0"}}));
    EXPECT_FALSE(dialog.isEdited());
    EXPECT_FALSE(child<QPushButton>(dialog, "add_layer_")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "close_button_")->isEnabled());
}

TEST(WeatherPage, ImperialAltitudesConvertBothWays)
{
    launcherApplication();
    {
        // The block ends the imperial guard, and destroys its page, before the metric guard below
        // takes over.
        Units imperial(1);
        WeatherDialog page;
        page.setCloudBase(1500);
        QSpinBox* base = child<QSpinBox>(page, "cloud_base_edit_");
        EXPECT_EQ(base->value(), 4921);
        EXPECT_EQ(base->suffix(), " ft");
        EXPECT_DOUBLE_EQ(page.getCloudBase(), 1500); // not the 1499.9208 m of 4921 ft
        // Once the user changes the control the exact 1500 no longer counts: 5000 x 0.3048 is
        // 1524.
        base->setValue(5000); // typed: read in feet
        EXPECT_NEAR(page.getCloudBase(), 1524.0, 1e-9);
        page.setThermalCeiling(2000);
        // 2000 / 0.3048 is 6561.68, rounded up and not cut off.
        EXPECT_EQ(child<QSpinBox>(page, "ceiling_edit_")->value(), 6562);
    }
    Units metric(0);
    WeatherDialog page;
    page.setCloudBase(1500);
    page.setThermalCeiling(3000);
    // The global is changed before the page is told, so code that reads either one sees the same
    // units.
    displayUnits = 1;
    page.unitsChanged(1);
    EXPECT_EQ(child<QSpinBox>(page, "cloud_base_edit_")->value(), 4921);
    EXPECT_EQ(child<QSpinBox>(page, "ceiling_edit_")->value(), 9843);
    displayUnits = 0;
    page.unitsChanged(0);
    EXPECT_EQ(child<QSpinBox>(page, "cloud_base_edit_")->value(), 1500);
    EXPECT_EQ(child<QSpinBox>(page, "cloud_base_edit_")->suffix(), " m");
    EXPECT_EQ(child<QSpinBox>(page, "ceiling_edit_")->value(), 3000);
}

TEST(WeatherPage, SettersRoundToTheControlStepAndGettersReadBack)
{
    launcherApplication();
    Units metric(0);
    WeatherDialog page;
    // In floating point 0.29 x 100 comes out just under 29, so cutting off the fraction would give
    // 28.
    page.setCumulusProb(0.29);
    EXPECT_EQ(child<QSlider>(page, "clouds_slider_")->value(), 29);
    EXPECT_DOUBLE_EQ(page.getCumulusProb(), 0.29);
    // The slider counts whole kilometres. 55.5 rounds to 56, and the getter returns the rounded
    // 56000, not the value passed in.
    page.setVisibility(55500);
    EXPECT_EQ(child<QSlider>(page, "visibility_slider_")->value(), 56);
    EXPECT_EQ(child<QSpinBox>(page, "visibility_spinbox_")->value(), 56);
    EXPECT_DOUBLE_EQ(page.getVisibility(), 56000);
    page.setThermalStrength(2.35);
    EXPECT_DOUBLE_EQ(page.getThermalStrength(), 2.4);
    page.setThermalRadius(249.5);
    EXPECT_DOUBLE_EQ(page.getThermalRadius(), 250);
    // Turbulence moves in hundredths, so 0.555 becomes 0.56. Thermal strength above moves in
    // tenths.
    page.setTurbulence(0.555);
    EXPECT_DOUBLE_EQ(page.getTurbulence(), 0.56);
    page.setTurbulence(9.0);
    EXPECT_DOUBLE_EQ(page.getTurbulence(), 2.0) << "clamped to the slider";
    page.setThermalActivity(1234);
    EXPECT_EQ(page.getThermalActivity(), 1234);
    // North is kept as 360, so a caller that compares directions must not expect its 0 back.
    page.setWindDirection(0);
    EXPECT_EQ(page.getWindDirection(), 360);
    page.setWindStrength(55);
    EXPECT_EQ(page.getWindStrength(), 55);

    WeatherDialog fresh;
    EXPECT_EQ(fresh.getDate(), "01072005");
    EXPECT_EQ(fresh.getTime(), "120000");
    EXPECT_EQ(child<QSlider>(fresh, "visibility_slider_")->value(), 100);
    EXPECT_EQ(child<QSpinBox>(fresh, "visibility_spinbox_")->value(), 100);
    // The parts come out in the order they go in, with single digits padded: 9, 3, 2021 becomes
    // 09032021.
    fresh.setDate(9, 3, 2021);
    fresh.setTime(7, 5, 3);
    EXPECT_EQ(fresh.getDate(), "09032021");
    EXPECT_EQ(fresh.getTime(), "070503");
}

TEST(WeatherPage, DialShowsTheSimpleWindInDisplayUnits)
{
    launcherApplication();
    Units imperial(1);
    WeatherDialog page;
    // The page's strength counts tenths of a metre per second, so 100 is 10 m/s, or 19.438 knots.
    page.setWindStrength(100);
    QWindDial* dial = child<QWindDial>(page, "wind_dial_");
    EXPECT_NEAR(dial->velocity(), 19.438, 1e-3);
    EXPECT_EQ(QString::number(dial->velocity(), 'f', 1), "19.4");
    EXPECT_EQ(dial->velocityUnits(), "kts");
    displayUnits = 0;
    page.unitsChanged(0);
    EXPECT_DOUBLE_EQ(dial->velocity(), 10.0);
    EXPECT_EQ(dial->velocityUnits(), "m/s");
    // The page passes the change of units on to its layer editor.
    EXPECT_EQ(page.windLayerDialog()->units(), 0);
}

TEST(WeatherPage, CloudBaseAndCeilingKeepTheirOrder)
{
    launcherApplication();
    Units metric(0);
    WeatherDialog page;
    QSpinBox* base = child<QSpinBox>(page, "cloud_base_edit_");
    QSpinBox* ceiling = child<QSpinBox>(page, "ceiling_edit_");
    page.setThermalCeiling(2000);
    page.setCloudBase(1000);
    // A change in the control pushes the other value along: a base of 2500 lifts the ceiling from
    // 2000. Below, a ceiling of 1000 pulls the base down from 1500.
    base->setValue(2500);
    EXPECT_EQ(ceiling->value(), 2500);
    base->setValue(1500);
    EXPECT_EQ(ceiling->value(), 2500) << "a lower base leaves the ceiling";
    ceiling->setValue(1000);
    EXPECT_EQ(base->value(), 1000);

    // Called from code, the two setters leave each other alone, even with the base ending up above
    // the ceiling.
    page.setCloudBase(3000);
    page.setThermalCeiling(500);
    EXPECT_EQ(base->value(), 3000) << "setters do not validate";
    EXPECT_EQ(ceiling->value(), 500);
}

TEST(WeatherPage, HandMadeLayersStandUntilTheSimpleWindIsMoved)
{
    launcherApplication();
    Units metric(0);
    RecordingPrompts prompts;
    WeatherDialog page;
    WindLayerDialog* layers = page.windLayerDialog();
    page.setWindStrength(80);
    page.setWindDirection(200);
    EXPECT_TRUE(page.getGenLayers());

    // Open and close without touching anything: the flag stays.
    QTest::mouseClick(child<QPushButton>(page, "edit_layers_button_"), Qt::LeftButton);
    EXPECT_EQ(prompts.dialogRuns, 1);
    EXPECT_TRUE(page.getGenLayers());
    // The untouched layers were generated from the page's wind: 80 tenths is 8.0 m/s, which the
    // 150 m layer takes unchanged.
    EXPECT_EQ(rows(*layers).at(1), (Row{"150", "200", "8.0"}));

    // Edit one layer by hand: the flag drops, and the next save keeps the edit.
    prompts.onDialog = [&](QDialog& dialog) {
        // Runs in place of the user while the editor is open. The edit goes into the layers at
        // once: the hook returns Rejected and the 200 m still stands.
        selectRow(*layers, 1);
        child<QSpinBox>(dialog, "layer_alt_edit_")->setValue(200);
        return QDialog::Rejected;
    };
    QTest::mouseClick(child<QPushButton>(page, "edit_layers_button_"), Qt::LeftButton);
    EXPECT_FALSE(page.getGenLayers());
    page.setWindStrength(120); // from a file: not the user
    page.setWindDirection(90);
    // With the flag down this must not regenerate, or the edited 200 m would fall back to 150.
    page.updateSimpleWind();
    EXPECT_FALSE(page.getGenLayers());
    EXPECT_DOUBLE_EQ(layers->getWindLayers().at(1).altitude, 200);

    // Opening again keeps the hand-made layers.
    prompts.onDialog = nullptr;
    QTest::mouseClick(child<QPushButton>(page, "edit_layers_button_"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(layers->getWindLayers().at(1).altitude, 200);
    EXPECT_FALSE(page.getGenLayers());

    // The user moves the wind slider: the standard layers come back on the next save.
    QSlider* wind = child<QSlider>(page, "simple_wind_str_");
    // Qt treats a position change as a drag only while the slider is held down. The setters above
    // never press it, which is how a loaded value differs from the user's hand.
    wind->setSliderDown(true);
    wind->setSliderPosition(60);
    wind->setSliderDown(false);
    EXPECT_TRUE(page.getGenLayers());
    page.updateSimpleWind();
    // The slider's 60 is 6 m/s; the direction of 90 comes from the setter call further up.
    EXPECT_EQ(rows(*layers), (std::vector<Row>{{"0", "90", "3.0"}, {"150", "90", "6.0"}, {"300", "90", "7.8"},
                                               {"1500", "135", "9.0"}}));
}

TEST(WeatherPage, ResetAndDialDragTurnGenerationBackOn)
{
    launcherApplication();
    Units metric(0);
    RecordingPrompts prompts;
    WeatherDialog page;
    page.setGenLayers(false);
    prompts.onDialog = [&](QDialog& dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, "reset_"), Qt::LeftButton);
        return QDialog::Rejected;
    };
    // Reset has to turn generation on in multiplayer mode as well, where the layer controls are
    // locked.
    page.setMultiplayerMode(true);
    QTest::mouseClick(child<QPushButton>(page, "edit_layers_button_"), Qt::LeftButton);
    EXPECT_TRUE(page.getGenLayers());
    // An untouched page has a simple wind of 10 m/s from 360 degrees.
    EXPECT_EQ(rows(*page.windLayerDialog()).at(1), (Row{"150", "360", "10.0"}));

    page.setMultiplayerMode(false);
    page.setGenLayers(false);
    QWindDial* dial = child<QWindDial>(page, "wind_dial_");
    dial->resize(120, 120);
    // Qt holds back the resize event of a widget that was never shown, so it is sent by hand to
    // give the dial its size before the mouse positions are used.
    QResizeEvent resize(QSize(120, 120), QSize());
    QApplication::sendEvent(dial, &resize);
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_FALSE(page.getGenLayers()) << "a press alone is no change by the user";
    // The centre is at 60, 60. The press was straight above it, at north; this point is straight
    // to the right, a quarter turn clockwise, hence 90.
    QMouseEvent move(QEvent::MouseMove, QPointF(110, 60), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dial, &move);
    EXPECT_TRUE(page.getGenLayers());
    EXPECT_EQ(page.getWindDirection(), 90);
}

TEST(WeatherPage, MultiplayerLocksTheServersWeatherOnly)
{
    launcherApplication();
    WeatherDialog page;
    page.setMultiplayerMode(true);
    for (const char* name : {"wind_dial_", "simple_wind_str_", "cloud_base_edit_", "ceiling_edit_", "time_edit_",
                             "date_edit_", "thm_size_edit_", "thm_str_edit_", "thermal_slider_"})
        EXPECT_FALSE(child<QWidget>(page, name)->isEnabled()) << name;
    for (const char* name : {"turb_slider_", "visibility_slider_", "clouds_slider_", "edit_layers_button_"})
        EXPECT_TRUE(child<QWidget>(page, name)->isEnabled()) << name;
    // The button still opens the editor, but its table is locked.
    EXPECT_FALSE(child<QWidget>(*page.windLayerDialog(), "wind_layers_")->isEnabled());
    // Turbulence stays under local control, so its setter must work in this mode too.
    page.setTurbulence(0.4);
    EXPECT_DOUBLE_EQ(page.getTurbulence(), 0.4);
    page.setMultiplayerMode(false);
    EXPECT_TRUE(child<QWidget>(page, "wind_dial_")->isEnabled());
}

TEST(WeatherPage, BeaufortBands)
{
    struct Case
    {
        double ms;
        const char* text;
    };
    // A band includes its lower limit and stops short of the next: 0.29 is still Calm and 0.3
    // Light air, 17.1 Near gale and 17.2 Gale.
    for (const Case& c : {Case{0.0, "Calm"}, {0.29, "Calm"}, {0.3, "Light air"}, {3.4, "Gentle breeze"},
                          {7.99, "Moderate breeze"}, {10.8, "Strong breeze"}, {17.1, "Near gale"}, {17.2, "Gale"}})
        EXPECT_EQ(WeatherDialog::beaufortText(c.ms), c.text) << c.ms;
}

TEST(WeatherPage, PicturesOfThePageAndTheEditor)
{
    launcherApplication();
    Units metric(0);
    WeatherDialog page;
    page.resize(900, 576);
    page.setWindStrength(85);
    page.setWindDirection(250);
    page.setCloudBase(1800);
    page.setThermalCeiling(2200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The picture goes into the build tree to be looked at; the test compares no pixels.
    page.grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-weather-page.png"));
    WindLayerDialog* editor = page.windLayerDialog();
    // Fills the editor from the page's wind before it is shown. The 8.5 m/s from 250 puts 295
    // degrees in the top row, which is then selected so that the edit controls show a layer.
    page.updateSimpleWind();
    editor->show();
    selectRow(*editor, 3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-wind-layers.png"));
    EXPECT_EQ(page.getWindDirection(), 250);
}

} // namespace
