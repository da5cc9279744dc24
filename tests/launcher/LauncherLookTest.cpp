// Every launcher page over the demo data as a pilot sees it, judged by what is drawn and
// by the widgets' own measures: each check box shows its state (its unchecked indicator
// stands out from what lies around it, and checking it changes the indicator), each
// combo box's text reads against its field, and no column, label or button is narrower
// than its text. Pictures of the pages go to the build tree as tests/launcher-look-*.png.
#include "IgcFileFixture.h"
#include "SituationFileFixture.h"

#include "launcher/analysis/AnalysisDialog.h"
#include "launcher/analysis/PlotWidget.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/app/MainWindow.h"
#include "launcher/setup/AircraftDialog.h"
#include "launcher/setup/Flight.h"
#include "launcher/setup/FlightEditDialog.h"
#include "launcher/setup/LocationDialog.h"
#include "launcher/setup/TaskDialog.h"
#include "launcher/setup/TaskListDialog.h"
#include "launcher/setup/WeatherDialog.h"
#include "launcher/settings/ConfigDialog.h"
#include "ui_ConfigDialog.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Largest difference of one colour channel, 0 to 255.
int distance(QRgb a, QRgb b)
{
    // The channel that differs most decides: (10, 20, 30) against (10, 70, 25) gives max(0, 50, 5)
    // = 50, just over the 48 that checkBoxes() asks for.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Relative luminance as WCAG defines it: the channels are made linear and weighted by how bright
// the eye finds them. The weights add up to 1, so black gives 0 and white 1, which is what gives
// contrast() its range.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        // Near black the curve is a straight line: values up to 10 (10 / 255 = 0.0392) take the
        // division, 11 and above take the power.
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double contrast(QRgb a, QRgb b)
{
    // The order of the colours does not matter, as the brighter one goes on top. The 0.05 keeps
    // black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour that fills most of an area, used to find a ground without knowing the style's
// palette. With ringOnly just the outer edge of the area is counted. An area wholly outside the
// image gives 0, a black with no opacity.
QRgb mostCommon(const QImage& image, const QRect& area, bool ringOnly)
{
    std::map<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // The ring is two pixels deep and shotOf() adds a margin of three, so over a whole
            // shot it takes in the page around the widget and none of the widget itself.
            const bool ring = x - r.left() < 2 || r.right() - x < 2 || y - r.top() < 2 || r.bottom() - y < 2;
            // The alpha byte is forced to opaque, so pixels that differ only there count as one
            // colour.
            if (!ringOnly || ring)
                ++counts[image.pixel(x, y) | 0xff000000u];
        }
    QRgb best = 0;
    // Starting below zero lets the first entry win. The strict comparison then keeps the
    // numerically smallest colour on a tie, so the result does not vary between runs.
    int most = -1;
    for (const auto& entry : counts)
        if (entry.second > most) {
            most = entry.second;
            best = entry.first;
        }
    return best;
}

// A widget without an object name is reported by its class, so a fault still says what kind of
// widget to look for.
std::string nameOf(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    return name.toStdString();
}

// What the page shows of a widget, with a margin of the page's pixels around it.
constexpr int margin = 3;
// The page is grabbed rather than the widget, so the shot has the real background and neighbours
// in it. The widget's own corner lies at (3, 3) of the image: rectangles in widget coordinates
// must be moved by the margin before they are used on it.
QImage shotOf(QWidget* page, QWidget* w)
{
    const QRect area(w->mapTo(page, QPoint(0, 0)), w->size());
    return page->grab(area.adjusted(-margin, -margin, margin, margin)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Measures one page and collects what it finds. The checks walk the widgets that visible() returns
// and write to faults through fail() instead of asserting, so one run names every fault found.
// Some checks change a widget's value for a shot and put it back before going on. The page is not
// owned and must outlive the inspector.
class Inspector
{
public:
    explicit Inspector(QWidget* page) : page_(page) {}

    // Draws each box unchecked and checked and compares the pixels of its indicator, first with
    // the page around the box and then between the two shots.
    void checkBoxes()
    {
        for (QCheckBox* box : visible<QCheckBox>()) {
            QStyleOptionButton option;
            option.initFrom(box);
            // The style says where it draws the indicator, in the box's own coordinates; the next
            // line moves that into the shot's.
            QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            indicator.translate(margin, margin);
            const bool was = box->isChecked();
            // Blocked signals keep the toggling from reaching whatever the page has connected to
            // the box. The state is restored while they are still blocked, and the earlier
            // blocking state comes back last.
            const bool blocked = box->blockSignals(true);
            box->setChecked(false);
            const QImage off = shotOf(page_, box);
            box->setChecked(true);
            const QImage on = shotOf(page_, box);
            box->setChecked(was);
            box->blockSignals(blocked);

            const QRgb around = mostCommon(off, off.rect(), true);
            int standOut = 0, changed = 0;
            const QRect r = indicator.intersected(off.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    // The comparison counts as 0 or 1, so these are numbers of pixels, not sums of
                    // differences.
                    standOut += distance(off.pixel(x, y), around) > 48;
                    changed += distance(off.pixel(x, y), on.pixel(x, y)) > 48;
                }
            // An indicator of 16 by 16 needs 32 pixels that stand out, about half of its one-pixel
            // outline of 60, so a plain frame is enough. An indicator that lies outside the shot
            // fails too.
            if (r.isEmpty() || standOut < r.width() + r.height())
                fail(box, "unchecked indicator hardly differs from its surroundings (" + std::to_string(standOut) +
                              " pixels)");
            // An eighth of the area must change: 32 of the 256 pixels of a 16 by 16 indicator,
            // which a check mark can reach without the whole square being filled.
            if (r.isEmpty() || changed < r.width() * r.height() / 8)
                fail(box, "checked and unchecked look alike (" + std::to_string(changed) + " pixels)");
        }
    }

    // A slider's groove must show beside the handle even at its lowest value, where none of it
    // is filled.
    void sliders()
    {
        for (QSlider* slider : visible<QSlider>()) {
            if (slider->orientation() != Qt::Horizontal || !slider->isEnabled())
                continue; // a greyed-out slider is meant to recede
            // initFrom() fills in just what widgets have in common. Range, position and
            // orientation are set by hand, with the position at the minimum, so that the handle's
            // rectangle matches the shot taken below.
            QStyleOptionSlider option;
            option.initFrom(slider);
            option.orientation = Qt::Horizontal;
            option.minimum = slider->minimum();
            option.maximum = slider->maximum();
            option.sliderPosition = option.sliderValue = slider->minimum();
            const QRect handle =
                slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
            const int was = slider->value();
            // As with the check boxes, the value goes to the minimum and back without the page
            // hearing of it.
            const bool blocked = slider->blockSignals(true);
            slider->setValue(slider->minimum());
            const QImage shot = shotOf(page_, slider);
            slider->setValue(was);
            slider->blockSignals(blocked);

            const QRgb around = mostCommon(shot, shot.rect(), true);
            // The groove is sampled along one row of pixels through the middle of the slider's
            // height.
            const int y = margin + slider->height() / 2;
            int length = 0, standOut = 0;
            // Four pixels are left out beside the handle and at the far end, where borders and
            // rounded ends would blur the count. With a width of 100 and the handle's right edge
            // at 15, x runs from 22 to 98: 77 pixels, of which 57 must stand out.
            for (int x = margin + handle.right() + 4; x < margin + slider->width() - 4; ++x, ++length)
                standOut += distance(shot.pixel(x, y), around) > 24;
            if (length <= 0 || standOut < length * 3 / 4)
                fail(slider, "groove hardly shows at the lowest value (" + std::to_string(standOut) + " of " +
                                 std::to_string(length) + " pixels)");
        }
    }

    // Takes the field's most common colour as its ground and looks for the pixel with the
    // strongest contrast to it. Smoothed letters have many paler pixels at their edges, so the
    // best one stands for the text's colour.
    void comboBoxes()
    {
        for (QComboBox* combo : visible<QComboBox>()) {
            if (!combo->isEnabled() || combo->currentText().isEmpty())
                continue; // a greyed-out field is meant to recede
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.currentText = combo->currentText();
            // The edit field leaves out the arrow, which could otherwise pass for well readable
            // text.
            QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            field.translate(margin, margin);
            const QImage shot = shotOf(page_, combo);
            const QRgb ground = mostCommon(shot, field, false);
            double best = 1;
            const QRect r = field.intersected(shot.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::max(best, contrast(shot.pixel(x, y), ground));
            // 4.5 is the least contrast that WCAG level AA accepts for normal text. A field
            // outside the shot leaves best at 1 and so fails as well.
            if (best < 4.5)
                fail(combo, "text \"" + combo->currentText().toStdString() + "\" at contrast " +
                                std::to_string(best) + " on its field");
        }
    }

    // Compares a column's width with what its header needs and with what its cells need, and
    // checks that columns which cannot be scrolled to end inside the list.
    void columns()
    {
        for (QTreeView* view : visible<QTreeView>()) {
            QHeaderView* header = view->header();
            if (!header || header->isHidden())
                continue;
            // The width inside the frame and beside a vertical scroll bar, in the same coordinates
            // as sectionViewportPosition(). One pixel over is allowed: in a viewport of 300, a
            // column that starts at 200 may be 101 wide but not 102.
            const int viewport = view->viewport()->width();
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const std::string column = "column " + std::to_string(i);
                const int size = header->sectionSize(i);
                if (size < header->sectionSizeHint(i))
                    fail(view, column + " header cut: " + std::to_string(size) + " < " +
                                   std::to_string(header->sectionSizeHint(i)));
                // Through the base: the tree's own override is protected.
                const int cells = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i);
                // A list without rows has no cells to cut, so there only the header counts.
                if (view->model() && view->model()->rowCount() > 0 && size < cells)
                    fail(view, column + " cells cut: " + std::to_string(size) + " < " + std::to_string(cells));
                // Past the right edge only counts where no scroll bar reaches it.
                if (view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                    header->sectionViewportPosition(i) + size > viewport + 1)
                    fail(view, column + " runs past the list's right edge");
            }
        }
    }

    void texts()
    {
        for (QLabel* label : visible<QLabel>()) {
            // A wrapped label may be narrower than its text, as the rest goes on the next line;
            // labels set to rich text are left out too.
            if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            if (label->width() < label->minimumSizeHint().width())
                fail(label, "label \"" + label->text().toStdString() + "\" cut");
        }
        // Buttons that carry just an icon have no text to cut.
        for (QPushButton* button : visible<QPushButton>())
            if (!button->text().isEmpty() && button->width() < button->minimumSizeHint().width())
                fail(button, "button \"" + button->text().toStdString() + "\" cut");
    }

    // Nothing the pilot reads or uses runs past the page's own edges.
    void insidePage()
    {
        for (QWidget* w : visible<QWidget>()) {
            // visible<QWidget>() also returns containers and the inner parts of widgets. This
            // keeps the kinds that show or take something; check boxes and push buttons come in as
            // QAbstractButton.
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QLabel*>(w) &&
                !qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QAbstractSpinBox*>(w) &&
                !qobject_cast<QLineEdit*>(w))
                continue;
            // Both rectangles are in page coordinates. A widget that ends exactly on the page's
            // edge still counts as inside.
            const QRect area(w->mapTo(page_, QPoint(0, 0)), w->size());
            if (!page_->rect().contains(area))
                fail(w, "runs past the page's edge");
        }
    }

    void all()
    {
        insidePage();
        checkBoxes();
        sliders();
        comboBoxes();
        columns();
        texts();
    }

    std::vector<std::string> faults;

private:
    // Finds widgets at any depth below the page, but not the page itself. isVisibleTo() leaves out
    // what sits on a hidden tab or stack page, which is why inspect() has to bring up each tab
    // before it looks. Widgets without a size have nothing to measure.
    template <class T>
    std::vector<T*> visible() const
    {
        std::vector<T*> out;
        for (T* w : page_->findChildren<T*>())
            if (w->isVisibleTo(page_) && w->width() > 0 && w->height() > 0)
                out.push_back(w);
        return out;
    }
    void fail(const QWidget* w, const std::string& what) { faults.push_back(nameOf(w) + ": " + what); }

    QWidget* page_;
};

// The name becomes part of the file name, so two inspections under the same name would overwrite
// each other's picture.
void save(QWidget* page, const std::string& name)
{
    page->grab().save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-look-" + name + ".png"));
}

// Shows the page (each tab of its tab widgets in turn), saves it and inspects it.
void inspect(QWidget* page, const std::string& name)
{
    SCOPED_TRACE(name);
    // Runs the event loop for a moment, so that pending layout and paint events are done before
    // widths are measured.
    QTest::qWait(30);
    std::vector<QTabWidget*> tabs;
    for (QTabWidget* t : page->findChildren<QTabWidget*>())
        if (t->isVisibleTo(page))
            tabs.push_back(t);
    std::vector<std::string> faults;
    // Widgets outside the tabs are seen again with each tab. A fault already in the list is not
    // added twice, so it is reported once for the whole page.
    auto look = [&](const std::string& shot) {
        save(page, shot);
        Inspector inspector(page);
        inspector.all();
        for (const std::string& f : inspector.faults)
            if (std::find(faults.begin(), faults.end(), f) == faults.end())
                faults.push_back(f);
    };
    if (tabs.empty())
        look(name);
    // A page with tabs is looked at through its tabs alone, and the last tab stays selected
    // afterwards.
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i) {
            t->setCurrentIndex(i);
            QTest::qWait(20);
            // The tab's caption becomes part of the picture's name: a tab "&Log Book" on page "x"
            // is saved as "x-log-book".
            look(name + "-" + t->tabText(i).toLower().remove('&').replace(' ', '-').toStdString());
        }
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    // An expectation rather than an assertion, so the pages after a faulty one are still
    // inspected.
    EXPECT_TRUE(faults.empty()) << all;
}

class LauncherLook : public SituationWindow
{
};

} // namespace

// Takes one window through its pages and then the dialogs. The steps build on each other: the turn
// point list, for example, is opened from the task panel that the step before it brought up.
TEST_F(LauncherLook, EveryPageShowsItsCheckBoxesCombosAndColumnsWhole)
{
    setFixedState();
    MainWindow& w = *window;
    // The widths judged below depend on this size, as the layouts share it out among columns and
    // labels.
    w.resize(1024, 640);
    const struct
    {
        MainWindow::Page page;
        const char* name;
    } pages[] = {{MainWindow::AircraftPage, "aircraft"},   {MainWindow::LocationPage, "location"},
                 {MainWindow::WeatherPage, "weather"},     {MainWindow::TrafficPage, "traffic"},
                 {MainWindow::LogbookPage, "logbook"},     {MainWindow::MultiplayerPage, "multiplayer"},
                 {MainWindow::AnalysisPage, "analysis"}};
    for (const auto& p : pages) {
        w.form()->mainStack->setCurrentIndex(p.page);
        inspect(&w, p.name);
    }
    // The multiplayer page's host view, and the analysis page's barogram.
    auto clickText = [&](QWidget* in, const char* text) {
        // Clicks the first visible button with exactly this caption. Hidden ones are passed over,
        // since other panels may use the same word; false lets the caller's assertion stop the
        // test when a caption has changed.
        for (QAbstractButton* b : in->findChildren<QAbstractButton*>())
            if (b->text() == text && b->isVisibleTo(&w)) {
                b->click();
                return true;
            }
        return false;
    };
    w.form()->mainStack->setCurrentIndex(MainWindow::MultiplayerPage);
    ASSERT_TRUE(clickText(w.form()->mainStack->currentWidget(), "Host Flight"));
    inspect(&w, "multiplayer-host");
    // A short flight's barogram: a four-minute hop from the demo airfield to 700 m.
    std::vector<igcfile::Fix> hop;
    // 25 fixes, ten seconds apart, from 12:00:00 to 12:04:00. The height climbs 15 m per fix to
    // 522 + 15 * 12 = 702 at the middle one and is back at 522 at the last.
    for (int i = 0; i <= 24; ++i)
        hop.push_back({12 * 3600 + 10 * i, 47.0863 + 0.0025 * i, 10.1649, 522 + (i <= 12 ? 15 * i : 15 * (24 - i))});
    // Nothing here turns to the analysis page: the click on "Barogram" below searches the current
    // page, so this call has to bring it up.
    ASSERT_TRUE(w.analyzeLastFlight(
        QString::fromStdString(folders.root.write("user/log/lastflight.igc", igcfile::file(hop)))));
    ASSERT_TRUE(clickText(w.form()->mainStack->currentWidget(), "Barogram"));
    inspect(&w, "analysis-barogram");
    PlotWidget* plot = w.analysisDialog()->plot();
    ASSERT_NE(plot, nullptr);
    EXPECT_GE(plot->valueLines(plot->rect()).size(), 2u) << "the altitude axis is labelled";
    // front() below needs at least one colour.
    ASSERT_FALSE(plot->colours().empty());
    // Worked out from the colour values instead of a picture, so smoothing of the thin line plays
    // no part.
    EXPECT_GT(contrast(plot->colours().front().rgb(), qRgb(33, 33, 33)), 4.5) << "the glider's line on the plot";
    // The aircraft page's settings and information panels.
    w.form()->mainStack->setCurrentIndex(MainWindow::AircraftPage);
    ASSERT_TRUE(clickText(w.aircraftDialog(), "Settings"));
    inspect(&w, "aircraft-settings");
    ASSERT_TRUE(clickText(w.aircraftDialog(), "Info"));
    inspect(&w, "aircraft-info");
    // The weather page's wind layers, as "Edit Layers" runs them.
    w.form()->mainStack->setCurrentIndex(MainWindow::WeatherPage);
    bool layersSeen = false;
    // The prompt handler calls this where the dialog would otherwise run and wait for a user. The
    // dialog is shown just for the inspection, and Rejected ends it as a cancel would.
    prompts.onDialog = [&](QDialog& dialog) {
        dialog.show();
        inspect(&dialog, "wind-layers");
        dialog.hide();
        layersSeen = true;
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(clickText(w.weatherDialog(), "Edit Layers"));
    // The click succeeds even if no dialog opens, so the flag is what proves that the layers were
    // inspected.
    EXPECT_TRUE(layersSeen);
    // The function refers to the local flag and would inspect a later dialog under the wrong name.
    prompts.onDialog = nullptr;
    // The location page's task panel, as its tool bar's "Task" opens it.
    w.form()->mainStack->setCurrentIndex(MainWindow::LocationPage);
    ASSERT_TRUE(clickText(w.locationDialog(), "Task"));
    ASSERT_TRUE(w.locationDialog()->taskDialog()->isVisibleTo(&w));
    inspect(&w, "location-task");
    // The turn point list that the task panel's "TP List" opens beside it.
    ASSERT_TRUE(clickText(w.locationDialog()->taskDialog(), "TP List"));
    QTest::qWait(30);
    // The list is a window of its own and not part of the main window's picture, so it is looked
    // up among the top-level windows by its object name.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == "WaypointListDialog")
            inspect(top, "waypoint-list");
    inspect(&w, "location-task-waypoints");

    // The task list over the demo scenery's tasks.
    TaskListDialog& tasks = *w.taskListDialog();
    tasks.show();
    inspect(&tasks, "task-list");
    tasks.hide();

    // The flight editor of an AI flight.
    QTreeWidget list;
    auto* flight = new Flight(&list);
    ASSERT_TRUE(flight->setupAIFlight());
    {
        // The inner block destroys the editor while the flight and the list it was made with still
        // exist.
        FlightEditDialog editor(&w, flight, &tasks);
        editor.show();
        inspect(&editor, "flight-editor");
    }

    // The settings dialog, page by page.
    ConfigDialog settings(nullptr);
    settings.show();
    // Indexed by the row in module_select_, so the order must match the list's, and a further
    // settings page needs its name added here.
    static const char* const names[] = {"general", "graphics", "sound", "joystick", "multiplayer", "nmea"};
    for (int i = 0; i < settings.form()->module_select_->count(); ++i) {
        settings.form()->module_select_->setCurrentRow(i);
        inspect(&settings, std::string("settings-") + names[i]);
    }
}

namespace {

// The contrast of the text with its background: the most common colour against the colour
// farthest from it.
double textContrast(const QImage& image)
{
    const QRgb background = mostCommon(image, image.rect(), false);
    // Starting from the background means that an area of a single colour gives a contrast of 1 and
    // fails the tests below.
    QRgb text = background;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixel(x, y), background) > distance(text, background))
                text = image.pixel(x, y);
    return contrast(background, text);
}

} // namespace

// What opens over the pages: the start method's drop-down list and the launcher's error
// box read as well as the pages (white on light grey does not).
TEST_F(LauncherLook, OpenListsAndErrorBoxesReadAgainstTheirBackground)
{
    setFixedState();
    window->resize(1024, 640);
    window->form()->mainStack->setCurrentIndex(MainWindow::LocationPage);
    window->locationDialog()->showAirportDialog(true);
    QComboBox* methods = window->locationDialog()->airportDialog()->findChild<QComboBox*>("start_method_");
    ASSERT_NE(methods, nullptr);
    methods->showPopup();
    QTest::qWait(50);
    // The drop-down list opens in a window of its own, so it is this window that is grabbed, not
    // the page.
    QWidget* popup = methods->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const QImage list = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    list.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-look-start-method-list.png"));
    for (int row = 0; row < methods->count(); ++row) {
        if (row == methods->currentIndex())
            continue; // the current row has the selection's colours
        SCOPED_TRACE(methods->itemText(row).toStdString());
        const QRect item = methods->view()->visualRect(methods->model()->index(row, 0));
        // visualRect() counts from the view's viewport, while the picture begins at the popup's
        // corner, so the frame between them has to be added.
        const QRect inPopup(methods->view()->viewport()->mapTo(popup, item.topLeft()), item.size());
        EXPECT_GT(textContrast(list.copy(inPopup.intersected(list.rect()))), 4.5) << "a start method in the list";
    }
    methods->hidePopup();

    // The box of no test handler, as the analysis page opens it for a flight it cannot show.
    std::unique_ptr<QMessageBox> box =
        LauncherPrompts::messageBox(LauncherPrompt::Warning, window->analysisDialog(), "error",
                                    "Couldn't find any aircraft. Check installation!", QMessageBox::Ok);
    // show() returns at once, where exec() would wait for somebody to press Ok.
    box->show();
    QTest::qWait(50);
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.save(QString::fromStdString(std::string(VT_BINARY_DIR) + "/tests/launcher-look-error-box.png"));
    // Stays empty unless a label starts with the text given above, which the assertion below then
    // reports.
    QRect area;
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().startsWith("Couldn't"))
            area = QRect(label->mapTo(box.get(), QPoint(0, 0)), label->size());
    ASSERT_FALSE(area.isEmpty()) << "the box has no such text";
    EXPECT_GT(textContrast(shown.copy(area)), 4.5) << "the box's text";
}
