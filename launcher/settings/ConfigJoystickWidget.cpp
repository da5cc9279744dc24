/*
 * Lets the user bind joystick axes and buttons to simulator functions, and keeps the bindings in
 * joystick.dat. load first builds a record with defaults for each connected controller, then lays
 * the file's records over them by device id, so the order of these two steps matters. showDevice
 * picks the record of the chosen controller and fills both tables. Cell changes and the grab
 * dialogs pass through checkConflict before a new binding enters the record. The records are the
 * shared state: the option boxes edit them at once, and store writes them all out, including those
 * of controllers that are not plugged in.
 */
#include "launcher/settings/ConfigJoystickWidget.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkCfgFile.h"
#include "base/BtkLogger.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/settings/ConfigPageParts.h"
#include "launcher/settings/JoyAxisTableItem.h"
#include "launcher/settings/JoyGrabDialog.h"
#include "launcher/settings/JoystickProvider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace ConfigPageParts;

// The words of the func lines in joystick.dat, indexed by AxisFunction, so both orders must stay
// in step. Changing a word here makes axisIndex miss it in existing files, and that block is then
// kept as unknown text instead of becoming a binding.
const char* const ConfigJoystickWidget::axisFileNames[JoystickDevice::axisFunctions] = {
    "ailerons", "elevator", "rudder", "airbrakes", "throttle", "flaps", "trim", "wheelbrakes"};
// The same for buttons, indexed by ButtonFunction. Some functions, such as airbrakes and flaps,
// have an axis as well as buttons, so a func word is looked up in the table that fits its block
// type.
const char* const ConfigJoystickWidget::buttonFileNames[JoystickDevice::buttonFunctions] = {
    "zoom_in",       "zoom_out",      "reset_view",   "cycle_view",   "trim_up",      "trim_down",
    "pan_padlock",   "airbrakes_ext", "airbrakes_ret", "flaps_ext",   "flaps_ret",    "throttle_inc",
    "throttle_dec",  "gear",          "wheelbrakes",  "tow_release",  "auto_rudder",  "auto_speed",
    "auto_bank",     "auto_heading",  "speak",        "vario_mode",   "auto_pan"};

namespace {

// The values index the record's axes, the file names, the display names and the table rows alike,
// so a new function needs an entry at the same position in each. The last one carries the suffix
// Axis because unscoped enumerators share one scope and WheelBrakes is already a button function.
enum AxisFunction { Ailerons, Elevator, Rudder, Airbrakes, Throttle, Flaps, Trim, WheelBrakesAxis };
enum ButtonFunction {
    ZoomIn, ZoomOut, ResetView, CycleView, TrimUp, TrimDown, PanPadlock, AirbrakesExt, AirbrakesRet, FlapsExt,
    FlapsRet, ThrottleInc, ThrottleDec, Gear, WheelBrakes, TowRelease, AutoRudder, AutoSpeed, AutoBank,
    AutoHeading, Speak, VarioMode, AutoPan
};

// The order the file lists the functions in.
const int axisFileOrder[] = {Ailerons, Elevator, Rudder, Airbrakes, Flaps, Throttle, Trim, WheelBrakesAxis};
// writeJoystickFile walks this list instead of the enum, so a button function left out here would
// lose its binding at the next save. The order affects only the layout of the file, since reading
// finds functions by name.
const int buttonFileOrder[] = {PanPadlock,  ZoomIn,      ZoomOut,  ResetView,   CycleView,  TrimUp,
                               TrimDown,    AirbrakesExt, AirbrakesRet, FlapsExt, FlapsRet,  ThrottleInc,
                               ThrottleDec, Gear,        WheelBrakes, TowRelease, AutoRudder, AutoBank,
                               AutoHeading, AutoSpeed,   Speak,    VarioMode,   AutoPan};

// QT_TRANSLATE_NOOP only marks the text for the translation tools; the constructor does the
// translating with tr. The context given here must equal the class name, or tr would not find the
// translations.
const char* const axisDisplayNames[] = {
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Ailerons"),   QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Elevator"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Rudder"),     QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Airbrakes"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Throttle"),   QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Flaps"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Elevator Trim"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Wheel Brakes")};
const char* const buttonDisplayNames[] = {
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Zoom In"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Zoom Out"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Reset Camera View"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Cycle Camera View"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Elevator Trim Up"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Elevator Trim Down"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Padlock Pan Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Airbrakes Extend"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Airbrakes Retract"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Flaps Extend"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Flaps Retract"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Throttle Increase"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Throttle Decrease"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Gear Up/Down"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Wheel Brakes"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Tow release"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Auto Rudder Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Auto Speed Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Auto Bank Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Auto Heading Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Speak Button"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Vario Mode Toggle"),
    QT_TRANSLATE_NOOP("ConfigJoystickWidget", "Auto Pan Toggle")};

// Each default goes to one controller per program run.
bool rudderGiven = false;
bool stickGiven = false;
bool cameraButtonsGiven = false;

constexpr int lineSize = 1024;

// The file is written as UTF-8, so lines are decoded the same way. Trimming drops the indent,
// which writeJoystickFile builds anew from the stored depth.
QString trimmedLine(const char* line)
{
    return QString::fromUtf8(line).trimmed();
}

// The key of a line: its first word, before any blank or brace.
QString firstWord(const char* line)
{
    // Stopping at the brace as well as at blanks gives "axis" for both "axis {" and "axis{".
    const QString text = trimmedLine(line);
    int end = 0;
    while (end < text.size() && !text[end].isSpace() && text[end] != '{')
        ++end;
    return text.left(end);
}

// Expects trimmed text, since a blank after the brace would hide it.
bool opensBlock(const QString& text)
{
    return text.endsWith('{');
}

// Reads the rest of a block whose opening line was taken, as trimmed lines below depth
// (the closing brace included). False when the file ends first.
bool readBlockLines(BtkCfgFile& file, int depth, std::vector<JoystickDevice::Line>& lines)
{
    // The depth counts nesting inside the device block. Called with depth 1, it stores plain lines
    // at 1, the content of a nested block at 2, that block's closing brace at 1 again, and the
    // final closing brace at 0, level with the opening line the caller holds.
    char line[lineSize];
    int level = 0;
    while (file.getLine(line, sizeof line)) {
        const QString text = trimmedLine(line);
        if (BtkCfgFile::isBlockEnd(line)) {
            if (level == 0) {
                lines.push_back({depth - 1, text});
                return true;
            }
            // Lowered before the line is stored, so that a nested closing brace lines up with its
            // opening line, not with the block's content.
            --level;
        }
        lines.push_back({depth + level, text});
        // Raised after the line is stored, because the opening line still belongs to the outer
        // level.
        if (opensBlock(text))
            ++level;
    }
    return false;
}

QString quoted(const QString& text)
{
    return "\"" + text + "\"";
}

} // namespace

ConfigJoystickWidget::ConfigJoystickWidget(QWidget* parent, QWidget* deviceWindow)
    : QWidget(parent), deviceWindow_(deviceWindow)
{
    setObjectName("ConfigJoystickWidget");
    for (const char* name : axisDisplayNames)
        axisNames_ << tr(name);
    for (const char* name : buttonDisplayNames)
        buttonNames_ << tr(name);
    // The form is built before the slots below are connected, so setting ranges and initial states
    // cannot reach them. The translated names come first because their position in the lists is
    // the table row.
    buildForm();
    axisTable_->clear();
    axisTable_->setRowCount(0);
    buttonTable_->clear();
    buttonTable_->setRowCount(0);
    // A value of -1 means no device is shown. readJoystickFile then skips its refresh, and the
    // grab methods return without opening a dialog.
    currentDevice_ = -1;
    currentRecord_ = 0;
    connect(deviceBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigJoystickWidget::changeDevice);
    connect(axisTable_, &QTableWidget::itemSelectionChanged, this, &ConfigJoystickWidget::axisSelectionChanged);
    // clicked fires only on user action, unlike toggled. axisSelectionChanged can therefore call
    // setChecked to show a row's flags without writing them back to the record.
    connect(reverse_, &QCheckBox::clicked, this, &ConfigJoystickWidget::axisOptionsChanged);
    connect(exponential_, &QCheckBox::clicked, this, &ConfigJoystickWidget::axisOptionsChanged);
    connect(deadZone_, &QSlider::valueChanged, this, &ConfigJoystickWidget::axisOptionsChanged);
    connect(grabAxis_, &QPushButton::clicked, this, &ConfigJoystickWidget::grabAxis);
    connect(buttonTable_, &QTableWidget::itemSelectionChanged, this, &ConfigJoystickWidget::buttonSelectionChanged);
    connect(autoRepeat_, &QCheckBox::clicked, this, &ConfigJoystickWidget::buttonOptionsChanged);
    connect(grabButton_, &QPushButton::clicked, this, &ConfigJoystickWidget::grabButton);
}

ConfigJoystickWidget::~ConfigJoystickWidget()
{
    devices_.release();
}

void ConfigJoystickWidget::buildForm()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle("ConfigJoystickWidget",
                            "QTableWidget { background-color: #222; border: none; }\n"
                            "QTableWidget::item:selected { background-color: #0078bd; color: white; }\n"
                            "QGroupBox#axis_opt_, QGroupBox#button_opt_ { background-color: #222; }\n"
                            "QCheckBox:disabled, QPushButton:disabled { color: #777; }\n"));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_2", ":/images/iconmonstr-gamepad-11-64.png", tr("Joystick"));
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(label(this, "label_3", tr("Device")));
    deviceBox_ = named<QComboBox>(this, "curr_device_");
    deviceRow->addWidget(deviceBox_, 1);
    layout->addLayout(deviceRow);

    auto setUpTable = [this](const char* name) {
        auto* table = named<QTableWidget>(this, name);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Without focus the table takes no keyboard input, so rows are selected with the mouse.
        table->setFocusPolicy(Qt::NoFocus);
        table->setShowGrid(false);
        table->setCornerButtonEnabled(false);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        return table;
    };
    auto* grid = new QGridLayout;
    axisTable_ = setUpTable("joy_axis_table_");
    grid->addWidget(axisTable_, 0, 0);
    axisOptions_ = named<QGroupBox>(this, "axis_opt_");
    auto* axisLayout = new QGridLayout(axisOptions_);
    grabAxis_ = named<QPushButton>(axisOptions_, "grab_axis_button_");
    grabAxis_->setText(tr("Grab Axis"));
    axisLayout->addWidget(grabAxis_, 0, 0, 1, 3);
    reverse_ = named<QCheckBox>(axisOptions_, "axis_reverse_");
    reverse_->setText(tr("Reverse"));
    axisLayout->addWidget(reverse_, 1, 0, 1, 3);
    exponential_ = named<QCheckBox>(axisOptions_, "axis_exp_");
    exponential_->setText(tr("Exponential"));
    axisLayout->addWidget(exponential_, 2, 0, 1, 3);
    axisLayout->addWidget(label(axisOptions_, "label", tr("Dead Zone")), 3, 0);
    deadZone_ = named<QSlider>(axisOptions_, "axis_dz_value_");
    deadZone_->setOrientation(Qt::Horizontal);
    deadZone_->setRange(0, 100);
    axisLayout->addWidget(deadZone_, 3, 1);
    deadZoneBox_ = named<QSpinBox>(axisOptions_, "spinBox");
    deadZoneBox_->setRange(0, 100);
    axisLayout->addWidget(deadZoneBox_, 3, 2);
    axisLayout->setRowStretch(4, 1);
    // Slider and spin box drive each other. This ends by itself because setValue emits nothing
    // when the value is unchanged: the slider moves to 30, the box follows to 30, and its call
    // back to the slider has no effect.
    connect(deadZone_, &QSlider::valueChanged, deadZoneBox_, &QSpinBox::setValue);
    connect(deadZoneBox_, QOverload<int>::of(&QSpinBox::valueChanged), deadZone_, &QSlider::setValue);
    grid->addWidget(axisOptions_, 0, 1);

    buttonTable_ = setUpTable("joy_button_table_");
    grid->addWidget(buttonTable_, 1, 0);
    buttonOptions_ = named<QGroupBox>(this, "button_opt_");
    auto* buttonLayout = new QVBoxLayout(buttonOptions_);
    grabButton_ = named<QPushButton>(buttonOptions_, "grab_button_");
    grabButton_->setText(tr("Grab Button"));
    buttonLayout->addWidget(grabButton_);
    autoRepeat_ = named<QCheckBox>(buttonOptions_, "auto_repeat_");
    autoRepeat_->setText(tr("Auto repeat"));
    buttonLayout->addWidget(autoRepeat_);
    buttonLayout->addStretch(1);
    grid->addWidget(buttonOptions_, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 2);
    layout->addLayout(grid, 1);
    // Both option groups stay locked until a row is selected, as they would have no function to
    // apply to.
    axisOptions_->setEnabled(false);
    buttonOptions_->setEnabled(false);
}

QString ConfigJoystickWidget::joystickFilePath()
{
    return QString::fromStdString(Btk::userDir) + "/joystick.dat";
}

void ConfigJoystickWidget::load(VntOptions&)
{
    // The result is not tested on purpose of flow: with no controller, or after a failed init, the
    // file is still read, its records are added to the list, and store can write them back.
    initDevices();
    const QString path = joystickFilePath();
    if (!readJoystickFile(path))
        logError() << "Warning: couldn't load config file " << path;
}

// The options argument stays unused because the bindings live in a file of their own. A failed
// write is both logged and shown to the user, and the records in memory stay as they are.
void ConfigJoystickWidget::store(VntOptions&)
{
    const QString path = joystickFilePath();
    if (writeJoystickFile(path))
        return;
    logError() << "Error: couldn't write joystick config file " << path;
    LauncherPrompts::warning(this, tr("error"),
                             tr("Couldn't write joystick file!\n.Please ensure that you have write access to\n"
                                "the installation directory"));
}

// The flags are shared by every instance of the page, so a new page does not hand out the defaults
// again. After this call the next initDevices does.
void ConfigJoystickWidget::resetDefaultsGiven()
{
    rudderGiven = stickGiven = cameraButtonsGiven = false;
}

bool ConfigJoystickWidget::initDevices()
{
    // winId makes Qt create the native window if it does not exist yet. Without a device window
    // the provider gets a null handle.
    void* window = deviceWindow_ ? reinterpret_cast<void*>(deviceWindow_->winId()) : nullptr;
    if (!JoystickProvider::current().init(devices_, window)) {
        logError() << "Init joystick devices failed!";
        return false;
    }
    const bool any = devices_.size() > 0;
    deviceBox_->setEnabled(any);
    axisTable_->setEnabled(any);
    buttonTable_->setEnabled(any);
    // Having no controller counts as success; the box and the tables are merely disabled.
    if (!any)
        return true;
    deviceBox_->clear();
    for (int i = 0; i < devices_.size(); ++i) {
        GngJoystick& device = devices_.at(i);
        const QString name = QString::fromStdString(device.productName).trimmed();
        // The trimmed name goes back into the device because setDefaults reads it from there.
        device.productName = name.toStdString();
        // Adding the first entry to an empty box selects it and so calls changeDevice at once. On
        // the first load the records are still empty at that point, changeDevice ignores the call,
        // and showDevice below does the filling once all records exist.
        deviceBox_->addItem(name);
        JoystickDevice record;
        record.name = name;
        record.id = QString::fromStdString(device.guidText);
        setDefaults(device, record);
        records_.push_back(record);
    }
    deviceBox_->adjustSize();
    showDevice(0);
    return true;
}

void ConfigJoystickWidget::setDefaults(GngJoystick& device, JoystickDevice& record)
{
    // The rudder goes to the first controller seen, the stick axes to the first whose name lacks
    // "pedals". With pedals listed first and a stick second, the pedals get the rudder and the
    // stick gets ailerons, elevator and airbrakes. A single stick gets all four.
    if (!rudderGiven) {
        rudderGiven = true;
        record.axes[Rudder].axis = 5;
    }
    const QString name = QString::fromStdString(device.productName);
    if (!stickGiven && !name.contains("pedals", Qt::CaseInsensitive)) {
        stickGiven = true;
        record.axes[Ailerons].axis = 0;
        record.axes[Elevator].axis = 1;
        // Finds the first axis named "Slider". If there is none, slider stays -1, which leaves the
        // airbrakes unassigned.
        int slider = -1;
        for (size_t i = 0; i < device.axes.size() && slider < 0; ++i)
            if (device.axes[i].name == "Slider")
                slider = static_cast<int>(i);
        record.axes[Airbrakes].axis = slider;
    }
    // Four buttons are required because the indexes 0 to 3 are bound below; the table lists them
    // as Button 1 to Button 4. A controller with fewer leaves the defaults to a later one.
    if (!cameraButtonsGiven && device.buttons.size() >= 4) {
        cameraButtonsGiven = true;
        record.buttons[ResetView].button = 0;
        record.buttons[CycleView].button = 1;
        record.buttons[ZoomIn].button = 2;
        record.buttons[ZoomOut].button = 3;
    }
    // Set on every controller, bound or not, so a button assigned later starts with a repeat flag
    // that suits its function.
    for (int i = 0; i < JoystickDevice::buttonFunctions; ++i)
        record.buttons[i].repeat = i == ZoomIn || i == ZoomOut || i == WheelBrakes || i == Speak;
}

// Returns -1 for a name not in the table, which readJoystickFile takes as the sign to keep the
// block as text.
int ConfigJoystickWidget::buttonIndex(const QString& fileName)
{
    for (int i = 0; i < JoystickDevice::buttonFunctions; ++i)
        if (fileName == buttonFileNames[i])
            return i;
    return -1;
}

int ConfigJoystickWidget::axisIndex(const QString& fileName)
{
    for (int i = 0; i < JoystickDevice::axisFunctions; ++i)
        if (fileName == axisFileNames[i])
            return i;
    return -1;
}

// Ids are compared without regard to case, as in the other id lookups here, so a GUID written in
// another case still matches.
bool ConfigJoystickWidget::isDeviceConnected(const QString& id) const
{
    for (int i = 0; i < devices_.size(); ++i)
        if (id.compare(QString::fromStdString(devices_.at(i).guidText), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ConfigJoystickWidget::readJoystickFile(const QString& path)
{
    BtkCfgFile file(path.toStdString());
    // A file that cannot be opened ends the method before the save further down, so the defaults
    // stay in memory and reach the disk only through store.
    if (!file.is_open()) {
        logError() << "Couldn't load joystick file \"" << path << "\"!";
        return false;
    }
    char line[lineSize];
    int matched = 0;
    while (file.getLine(line, sizeof line)) {
        if (!file.isBlock(line, "device"))
            continue;
        JoystickDevice read;
        // Tells a proper end of the block from the end of the file. In the second case a warning
        // is logged and what was read so far is still used.
        bool closed = false;
        while (file.getLine(line, sizeof line)) {
            if (BtkCfgFile::isBlockEnd(line)) {
                closed = true;
                break;
            }
            std::string text;
            const QString key = firstWord(line);
            const bool isAxis = key == "axis";
            if ((isAxis || key == "button") && file.isBlock(line, isAxis ? "axis" : "button")) {
                // The opening line is put first, so that lines holds the whole block and can be
                // moved into unknown as it stands if the function turns out to be foreign.
                std::vector<JoystickDevice::Line> lines{{0, isAxis ? "axis {" : "button {"}};
                readBlockLines(file, 1, lines);
                QString func;
                // These start values apply to any key the block lacks. Without an id the function
                // stays at -1, that is, unassigned.
                int id = -1;
                bool reverse = false, exponential = false, repeat = false;
                double deadZone = 0;
                for (const JoystickDevice::Line& inner : lines) {
                    // Only depth 1 holds the block's own keys. This skips the opening line and the
                    // closing brace at 0, and the content of nested blocks at 2 or more, whose
                    // keys could otherwise overwrite these.
                    if (inner.depth != 1)
                        continue;
                    const std::string innerText = inner.text.toStdString();
                    std::string value;
                    if (BtkCfgFile::getString(innerText.c_str(), "func", value))
                        func = QString::fromStdString(value).trimmed();
                    // The getters run on every line with the same variables, so the loop relies on
                    // them leaving a variable alone when the line holds another key.
                    BtkCfgFile::getInt(innerText.c_str(), "id", id);
                    BtkCfgFile::getBool(innerText.c_str(), "reverse", reverse);
                    BtkCfgFile::getBool(innerText.c_str(), "exponential", exponential);
                    BtkCfgFile::getDouble(innerText.c_str(), "deadzone", deadZone);
                    BtkCfgFile::getBool(innerText.c_str(), "repeat", repeat);
                }
                const int function = isAxis ? axisIndex(func) : buttonIndex(func);
                if (function < 0) {
                    // A function only the simulator knows: kept for the rewrite.
                    read.unknown.insert(read.unknown.end(), lines.begin(), lines.end());
                } else if (isAxis) {
                    // Stored by function, so if two blocks name the same one, the later block
                    // wins.
                    read.axes[function] = {id, reverse, exponential, deadZone};
                } else {
                    read.buttons[function] = {id, repeat};
                }
            } else if (BtkCfgFile::getString(line, "name", text)) {
                read.name = QString::fromUtf8(text.c_str()).trimmed();
            } else if (BtkCfgFile::getString(line, "id", text)) {
                read.id = QString::fromUtf8(text.c_str()).trimmed();
            } else {
                const QString raw = trimmedLine(line);
                // Lines with other keys are kept at depth 0, and the body of a block they open
                // follows from depth 1. writeJoystickFile puts them back after the known bindings.
                read.unknown.push_back({0, raw});
                if (opensBlock(raw))
                    readBlockLines(file, 1, read.unknown);
            }
        }
        if (!closed)
            logWarning() << "Joystick file " << path << ": device block without its end";
        bool found = false;
        for (JoystickDevice& record : records_)
            if (record.id.compare(read.id, Qt::CaseInsensitive) == 0) {
                // The file's record replaces the default one as a whole, so a function the file
                // leaves out does not keep its default binding. Replacing in place keeps the
                // indexes valid, currentRecord_ among them.
                record = read;
                found = true;
                break;
            }
        if (found)
            ++matched;
        else
            records_.push_back(read);
    }
    // The tables were filled from the default records in initDevices and must be filled again now
    // that these may have been replaced.
    if (currentDevice_ >= 0)
        showDevice(currentDevice_);
    // Fewer matches than connected controllers means that at least one has no record in the file
    // yet. With two connected and one found, the file is rewritten at once with the defaults of
    // the other.
    if (matched < devices_.size()) {
        logInfo() << "New joystick connected, saving default config";
        if (!writeJoystickFile(path))
            logError() << "Error: couldn't write joystick config file " << path;
    }
    return true;
}

void ConfigJoystickWidget::writeAxis(QTextStream& out, int function, const JoystickDevice::Axis& axis) const
{
    // The indents of 3 and 7 blanks are those that writeJoystickFile computes for unknown lines of
    // depth 0 and 1, so both kinds of block look alike.
    out << "   axis {\n"
        << "       func    = " << axisFileNames[function] << "\n"
        << "       id      = " << axis.axis << "\n"
        << "       reverse = " << (axis.reverse ? "true" : "false") << "\n"
        << "       exponential = " << (axis.exponential ? "true" : "false") << "\n"
        << "       deadzone    = " << QString::number(axis.deadZone, 'g', 6) << "\n"
        << "   }\n";
}

void ConfigJoystickWidget::writeButton(QTextStream& out, int function, const JoystickDevice::Button& button) const
{
    out << "   button {\n"
        << "       func   = " << buttonFileNames[function] << "\n"
        << "       id     = " << button.button << "\n"
        << "       repeat = " << (button.repeat ? "true" : "false") << "\n"
        << "   }\n";
}

bool ConfigJoystickWidget::writeJoystickFile(const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit. If opening,
    // writing or committing fails, the previous joystick.dat stays intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "# joystick.dat: Ventora joystick definition.\n"
        << "# This file is auto-generated.\n"
        << "\n";
    for (const JoystickDevice& record : records_) {
        out << "device {\n"
            << "   id = " << record.id << "\n"
            << "   name = " << record.name << "\n";
        // Unassigned functions are left out, and with them their reverse, exponential and dead
        // zone settings.
        for (int function : axisFileOrder)
            if (record.axes[function].axis >= 0)
                writeAxis(out, function, record.axes[function]);
        for (int function : buttonFileOrder)
            if (record.buttons[function].button >= 0)
                writeButton(out, function, record.buttons[function]);
        // The indent follows from the depth: 3 blanks at depth 0, 7 at depth 1, 11 at depth 2.
        for (const JoystickDevice::Line& line : record.unknown)
            out << QString(3 + 4 * line.depth, ' ') << line.text << "\n";
        out << "}\n\n";
    }
    // The stream buffers its text, so it must be flushed before commit, or the end of the file
    // could be missing and a write error could go unseen.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

void ConfigJoystickWidget::fillTable(QTableWidget* table, const QStringList& names, const QStringList& choices,
                                     const std::vector<int>& values, bool axes)
{
    table->clear();
    table->setColumnCount(2);
    table->setRowCount(names.size());
    table->setColumnWidth(0, 180);
    const JoystickDevice* record = haveRecord() ? &records_[static_cast<size_t>(currentRecord_)] : nullptr;
    for (int row = 0; row < names.size(); ++row) {
        auto* item = new QTableWidgetItem(names[row]);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        table->setItem(row, 0, item);
        // choices and values run in parallel: the text at a position stands for the index at the
        // same position, with "None" and -1 at the front.
        auto* cell = new JoyAxisTableItem(table, row, choices, values);
        // The value is set before the signal is connected. The other way round, filling the table
        // could call axisChanged or buttonChanged as if the user had picked something.
        if (record)
            cell->setValue(axes ? record->axes[static_cast<size_t>(row)].axis
                                : record->buttons[static_cast<size_t>(row)].button);
        table->setCellWidget(row, 1, cell);
        if (axes)
            connect(cell, QOverload<int, int>::of(&JoyAxisTableItem::joyAxisChanged), this,
                    &ConfigJoystickWidget::axisChanged);
        else
            connect(cell, QOverload<int, int>::of(&JoyAxisTableItem::joyAxisChanged), this,
                    &ConfigJoystickWidget::buttonChanged);
    }
}

void ConfigJoystickWidget::showDevice(int device)
{
    // Also turns away the -1 that the combo box sends when it is cleared.
    if (device < 0 || device >= devices_.size())
        return;
    currentDevice_ = device;
    GngJoystick& joystick = devices_.at(device);
    const QString id = QString::fromStdString(joystick.guidText);
    currentRecord_ = 0;
    // Records are found by id, not by position, because the list may also hold controllers known
    // only from the file.
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].id.compare(id, Qt::CaseInsensitive) == 0) {
            currentRecord_ = static_cast<int>(i);
            break;
        }
    QStringList axisChoices{tr("None")};
    std::vector<int> axisValues{-1};
    // Absent axes are skipped, so list position and axis index can differ. With axes 0, 1 and 5
    // present, the values are -1, 0, 1 and 5, and the third axis in the list stands for index 5.
    for (size_t i = 0; i < joystick.axes.size(); ++i)
        if (joystick.axes[i].present) {
            axisChoices << QString::fromStdString(joystick.axes[i].name);
            axisValues.push_back(static_cast<int>(i));
        }
    QStringList buttonChoices{tr("None")};
    std::vector<int> buttonValues{-1};
    for (size_t n = 1; n <= joystick.buttons.size(); ++n) {
        buttonChoices << QString("Button %1").arg(n);
        // Buttons are shown counting from 1 but stored counting from 0, so "Button 1" is index 0.
        buttonValues.push_back(static_cast<int>(n) - 1);
    }
    fillTable(axisTable_, axisNames_, axisChoices, axisValues, true);
    fillTable(buttonTable_, buttonNames_, buttonChoices, buttonValues, false);
}

void ConfigJoystickWidget::changeDevice(int i)
{
    if (!records_.empty())
        showDevice(i);
}

void ConfigJoystickWidget::axisChanged(int func, int axis)
{
    JoyAxisTableItem* cell = axisItem(func);
    if (!cell || !haveRecord())
        return;
    JoystickDevice::Axis& bound = records_[static_cast<size_t>(currentRecord_)].axes[static_cast<size_t>(func)];
    // Choosing "None" cannot conflict with anything, so it needs no question. A value equal to the
    // bound one is ignored, which also ends the calls that setValue may cause when this class
    // itself updates a cell.
    if (axis < 0) {
        bound.axis = -1;
    } else if (axis != bound.axis) {
        if (checkAxisConflict(func, axis))
            bound.axis = axis;
        else
            cell->setValue(bound.axis);
    }
}

void ConfigJoystickWidget::buttonChanged(int func, int button)
{
    JoyAxisTableItem* cell = buttonItem(func);
    if (!cell || !haveRecord())
        return;
    JoystickDevice::Button& bound =
        records_[static_cast<size_t>(currentRecord_)].buttons[static_cast<size_t>(func)];
    if (button < 0) {
        bound.button = -1;
    } else if (button != bound.button) {
        if (checkButtonConflict(func, button))
            bound.button = button;
        else
            cell->setValue(bound.button);
    }
}

void ConfigJoystickWidget::axisSelectionChanged()
{
    if (!haveRecord())
        return;
    const int row = selectedRow(axisTable_);
    axisOptions_->setEnabled(row >= 0);
    if (row < 0)
        return;
    const JoystickDevice::Axis& axis = records_[static_cast<size_t>(currentRecord_)].axes[static_cast<size_t>(row)];
    // Both boxes must be set before the slider. A changed slider value calls axisOptionsChanged,
    // which copies all three controls into the record of the selected row; with the slider first,
    // the flags of the previous row would be stored in this one.
    reverse_->setChecked(axis.reverse);
    exponential_->setChecked(axis.exponential);
    // Rounded: truncating 0.29 * 100 would show 28 and store 0.28 on the next selection.
    const double deadZone = axis.deadZone >= 0.0 ? std::min(axis.deadZone, 1.0) : 0.0; // NaN gives 0
    deadZone_->setValue(static_cast<int>(std::lround(deadZone * 100.0)));
}

void ConfigJoystickWidget::axisOptionsChanged()
{
    const int row = selectedRow(axisTable_);
    if (!haveRecord() || row < 0)
        return;
    JoystickDevice::Axis& axis = records_[static_cast<size_t>(currentRecord_)].axes[static_cast<size_t>(row)];
    axis.reverse = reverse_->isChecked();
    axis.exponential = exponential_->isChecked();
    // The slider counts in hundredths, so position 37 is stored as 0.37.
    axis.deadZone = deadZone_->value() / 100.0;
}

void ConfigJoystickWidget::buttonSelectionChanged()
{
    if (!haveRecord())
        return;
    const int row = selectedRow(buttonTable_);
    buttonOptions_->setEnabled(row >= 0);
    if (row >= 0)
        autoRepeat_->setChecked(
            records_[static_cast<size_t>(currentRecord_)].buttons[static_cast<size_t>(row)].repeat);
}

void ConfigJoystickWidget::buttonOptionsChanged()
{
    const int row = selectedRow(buttonTable_);
    if (!haveRecord() || row < 0)
        return;
    records_[static_cast<size_t>(currentRecord_)].buttons[static_cast<size_t>(row)].repeat = autoRepeat_->isChecked();
}

bool ConfigJoystickWidget::checkAxisConflict(int function, int axis)
{
    return checkConflict(true, function, axis);
}

bool ConfigJoystickWidget::checkButtonConflict(int function, int button)
{
    return checkConflict(false, function, button);
}

// Asks before a binding is taken from another function or controller, and clears it on Yes. It
// never stores the new binding; the callers do that once it returns true.
bool ConfigJoystickWidget::checkConflict(bool axes, int function, int index)
{
    if (!haveRecord())
        return true;
    const QString ending = tr(".\nIf you continue, that assignment will be lost.\nAre you sure?");
    const QStringList& names = axes ? axisNames_ : buttonNames_;
    const int functions = axes ? JoystickDevice::axisFunctions : JoystickDevice::buttonFunctions;
    JoystickDevice& current = records_[static_cast<size_t>(currentRecord_)];
    // Returns a reference, so the loops below can both read and clear a binding, with one code
    // path for axes and buttons.
    auto boundIn = [axes](JoystickDevice& record, int k) -> int& {
        return axes ? record.axes[static_cast<size_t>(k)].axis : record.buttons[static_cast<size_t>(k)].button;
    };
    // Within the controller, one input serves one function. If Throttle holds axis 2 and the user
    // picks axis 2 for Flaps, Yes sets Throttle to -1 and its cell to "None".
    for (int k = 0; k < functions; ++k) {
        JoyAxisTableItem* cell = axes ? axisItem(k) : buttonItem(k);
        if (k == function || !cell || cell->currentIndex() <= 0 || boundIn(current, k) != index)
            continue;
        const QString text = (axes ? tr("This axis is already assigned to ") : tr("This button is already assigned to ")) +
                             quoted(names[k]) + ending;
        if (LauncherPrompts::warning(this, tr("Joystick"), text, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
            return false;
        // The record is cleared before the cell, whose change signal then only confirms the -1.
        boundIn(current, k) = -1;
        cell->setCurrentIndex(0);
    }
    // Across controllers, one function has one source, whatever the input's index. Records of
    // controllers that are not connected are passed over and keep their bindings.
    for (size_t r = 0; r < records_.size(); ++r) {
        JoystickDevice& other = records_[r];
        if (static_cast<int>(r) == currentRecord_ || !isDeviceConnected(other.id) || boundIn(other, function) < 0)
            continue;
        const QString text = tr("This function is already assigned to ") + quoted(other.name) + ending;
        if (LauncherPrompts::warning(this, tr("Joystick"), text, QMessageBox::Yes | QMessageBox::No) !=
            QMessageBox::Yes)
            return false;
        // Only the record needs changing here, because the tables show the current controller
        // alone.
        boundIn(other, function) = -1;
    }
    return true;
}

int ConfigJoystickWidget::selectedRow(QTableWidget* table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        // Looks at column 0 because column 1 holds a cell widget and no item. As selection works
        // by whole rows, the first column is enough.
        QTableWidgetItem* item = table->item(row, 0);
        if (item && item->isSelected())
            return row;
    }
    return -1;
}

JoyAxisTableItem* ConfigJoystickWidget::axisItem(int row) const
{
    // Gives null for a row out of range, so it can be called while the table is still empty;
    // qobject_cast also yields null when the cell holds no widget.
    return row >= 0 && row < axisTable_->rowCount() ? qobject_cast<JoyAxisTableItem*>(axisTable_->cellWidget(row, 1))
                                                     : nullptr;
}

JoyAxisTableItem* ConfigJoystickWidget::buttonItem(int row) const
{
    return row >= 0 && row < buttonTable_->rowCount()
               ? qobject_cast<JoyAxisTableItem*>(buttonTable_->cellWidget(row, 1))
               : nullptr;
}

void ConfigJoystickWidget::grabAxis()
{
    const int row = selectedRow(axisTable_);
    // The dialog needs a live device, and the result needs a record to go into, so both are
    // checked along with the selected row.
    if (row < 0 || currentDevice_ < 0 || currentDevice_ >= devices_.size() || !haveRecord())
        return;
    JoyGrabDialog dialog(this);
    dialog.setMessage(tr("Move the Joystick axis you want as ") + quoted(axisNames_[row]) + tr(" axis."));
    const int axis = dialog.grabAxis(devices_.at(currentDevice_));
    // A negative result means that no axis was taken, and the old binding stays. Otherwise the
    // conflict question comes first, as for a choice made in the table.
    if (axis < 0 || !checkAxisConflict(row, axis))
        return;
    // Bound first, so the cell's change finds nothing left to do.
    records_[static_cast<size_t>(currentRecord_)].axes[static_cast<size_t>(row)].axis = axis;
    if (JoyAxisTableItem* cell = axisItem(row))
        cell->setValue(axis);
}

void ConfigJoystickWidget::grabButton()
{
    const int row = selectedRow(buttonTable_);
    if (row < 0 || currentDevice_ < 0 || currentDevice_ >= devices_.size() || !haveRecord())
        return;
    JoyGrabDialog dialog(this);
    dialog.setTitle(tr("Grab Joystick Button"));
    dialog.setMessage(tr("Press the joystick button you want as ") + quoted(buttonNames_[row]) + tr(" button."));
    const int button = dialog.grabButton(devices_.at(currentDevice_));
    if (button < 0 || !checkButtonConflict(row, button))
        return;
    // As in grabAxis, storing first means buttonChanged sees an equal index and does not ask about
    // conflicts a second time.
    records_[static_cast<size_t>(currentRecord_)].buttons[static_cast<size_t>(row)].button = button;
    if (JoyAxisTableItem* cell = buttonItem(row))
        cell->setValue(button);
}
