/*
 * Puts one settings widget on each page of a stack and lets a list of icons switch between them.
 * The constructor creates the widgets, registers each through addModule under its Page value and
 * then fills the list; a row change reaches selectConfigModule, which turns the stack. loadModules
 * and storeModules hand one options record to the registered modules in Page order. Page value,
 * list row and stack index are the same number, so the three orders have to agree.
 */
#include "launcher/settings/ConfigDialog.h"

#include "launcher/settings/ConfigGeneralWidget.h"
#include "launcher/settings/ConfigGraphicsWidget.h"
#include "launcher/settings/ConfigJoystickWidget.h"
#include "launcher/settings/ConfigMultiplayerWidget.h"
#include "launcher/settings/ConfigNMEAWidget.h"
#include "launcher/settings/ConfigSoundWidget.h"
#include "ui_ConfigDialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QListWidgetItem>

namespace {
struct Entry
{
    const char* text;
    const char* icon;
};
// In the order of the Page enum. QT_TRANSLATE_NOOP only marks the texts for translation; the
// constructor translates them with tr when it fills the list.
const Entry entries[ConfigDialog::PageCount] = {
    {QT_TRANSLATE_NOOP("ConfigDialog", "General"), ":/images/iconmonstr-tools-3-64.png"},
    {QT_TRANSLATE_NOOP("ConfigDialog", "Graphics"), ":/images/iconmonstr-computer-5-64.png"},
    {QT_TRANSLATE_NOOP("ConfigDialog", "Sound"), ":/images/iconmonstr-audio-21-64.png"},
    {QT_TRANSLATE_NOOP("ConfigDialog", "Joystick"), ":/images/iconmonstr-gamepad-11-64.png"},
    {QT_TRANSLATE_NOOP("ConfigDialog", "Multiplayer"), ":/images/iconmonstr-networking-5-64.png"},
    {QT_TRANSLATE_NOOP("ConfigDialog", "NMEA"), ":/images/iconmonstr-smartphone-1-64.png"},
};
} // namespace

ConfigDialog::ConfigDialog(QWidget* parent) : QDialog(parent), ui_(new Ui::ConfigDialog)
{
    ui_->setupUi(this);
    ui_->hboxLayout->setStretch(0, 5);
    ui_->hboxLayout->setStretch(1, 1);
    ui_->hboxLayout->setStretch(2, 1);

    auto* general = new ConfigGeneralWidget(ui_->general_page_);
    // The widget is passed twice because it has two bases: as a QWidget for the layout and as a
    // ConfigModule for loading and storing.
    addModule(General, ui_->general_page_, general, general);
    auto* graphics = new ConfigGraphicsWidget(ui_->graphics_page_);
    addModule(Graphics, ui_->graphics_page_, graphics, graphics);
    auto* sound = new ConfigSoundWidget(ui_->sound_page_);
    addModule(Sound, ui_->sound_page_, sound, sound);
    auto* joystick = new ConfigJoystickWidget(ui_->joystick_page_, parent);
    addModule(Joystick, ui_->joystick_page_, joystick, joystick);
    auto* multiplayer = new ConfigMultiplayerWidget(ui_->mp_page_);
    addModule(Multiplayer, ui_->mp_page_, multiplayer, multiplayer);
    auto* nmea = new ConfigNMEAWidget(ui_->nmea_page_);
    addModule(NMEA, ui_->nmea_page_, nmea, nmea);

    setWindowTitle(tr("Configuration options"));
    connect(ui_->module_select_, &QListWidget::currentRowChanged, this, &ConfigDialog::selectConfigModule);
    // Accepting only closes the dialog; storeModules is a separate call for the caller to make.
    connect(ui_->buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QColor tint("#00b6fb");
    for (const Entry& entry : entries) {
        QIcon icon;
        icon.addFile(entry.icon, QSize(), QIcon::Normal);
        auto* item = new QListWidgetItem(tr(entry.text), ui_->module_select_);
        // Has to come before setIcon, since the item keeps its own copy of the icon.
        addTintedSelectedPixmap(icon, tint);
        item->setIcon(icon);
    }
    // Comes after the modules are registered, because selectConfigModule ignores a page that has
    // none.
    ui_->module_select_->setCurrentRow(0);
    ui_->module_select_->item(0)->setSelected(true);
}

ConfigDialog::~ConfigDialog()
{
    delete ui_;
}

// modules_ does not own the module: it is a child of its page and is destroyed with the dialog's
// widgets.
void ConfigDialog::addModule(int page, QWidget* stackPage, QWidget* module, ConfigModule* interface)
{
    auto* layout = new QGridLayout(stackPage);
    layout->addWidget(module, 0, 0);
    modules_[static_cast<size_t>(page)] = interface;
}

void ConfigDialog::addTintedSelectedPixmap(QIcon& icon, const QColor& tint)
{
    QSize size = icon.actualSize(QSize(64, 64), QIcon::Normal, QIcon::Off);
    // ARGB32 lets each scan line be read as QRgb values that are not premultiplied by alpha.
    QImage image = icon.pixmap(size, QIcon::Normal, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
    const float red = static_cast<float>(tint.redF());
    const float green = static_cast<float>(tint.greenF());
    const float blue = static_cast<float>(tint.blueF());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = QColor::fromRgba(row[x]);
            // White takes the tint itself, (0, 182, 251) for #00b6fb, black stays black, and alpha
            // is kept.
            colour.setRgbF(colour.redF() * red, colour.greenF() * green, colour.blueF() * blue, colour.alphaF());
            row[x] = colour.rgba();
        }
    }
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Selected, QIcon::Off);
}

void ConfigDialog::loadModules(VntOptions& options)
{
    for (ConfigModule* module : modules_)
        if (module)
            module->load(options);
}

void ConfigDialog::storeModules(VntOptions& options)
{
    for (ConfigModule* module : modules_)
        if (module)
            module->store(options);
}

void ConfigDialog::showModule(int page)
{
    if (page < 0 || page >= ui_->module_select_->count())
        return;
    // The row change signal turns the page; when the row is already current there is no signal and
    // none is needed.
    ui_->module_select_->setCurrentRow(page);
    ui_->module_select_->item(page)->setSelected(true);
}

ConfigModule* ConfigDialog::module(int page) const
{
    return page >= 0 && page < PageCount ? modules_[static_cast<size_t>(page)] : nullptr;
}

void ConfigDialog::selectConfigModule(int idx)
{
    // The list reports row -1 when it has no current item.
    if (idx < 0 || idx >= PageCount || !modules_[static_cast<size_t>(idx)])
        return;
    ui_->cfg_stack_->setCurrentIndex(idx);
}
