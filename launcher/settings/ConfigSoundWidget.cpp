/*
 * Builds the sound page, lists the output devices once at construction and converts volumes
 * between fractions in the options and slider steps of 0 to 100. The enable box switches every
 * other row on and off. load sets the controls and then the baseline in deviceChoice_; store
 * writes the volumes each time but the device name only when the user chose one.
 */
#include "launcher/settings/ConfigSoundWidget.h"

#include "base/BtkLogger.h"
#include "launcher/settings/ConfigPageParts.h"
#include "launcher/settings/SoundDeviceProvider.h"
#include "navdata/VntOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSlider>
#include <QVBoxLayout>

using namespace ConfigPageParts;

namespace {
// Volumes go through single precision both ways, so 0.55 shows 55 and 55 gives 0.55f.
int volumeToSlider(double volume)
{
    // Truncation would expose rounding errors of double arithmetic: 0.29 * 100 gives
    // 28.999999999999996 and so 28, while in single precision the product rounds to 29. Results
    // outside 0 to 100 are held to that range by the slider.
    return truncated(static_cast<float>(volume) * 100.0f);
}

double sliderToVolume(int value)
{
    // The double carries the single precision value, about 0.55000001 for 55, which volumeToSlider
    // turns back into 55.
    return static_cast<double>(static_cast<float>(value) / 100.0f);
}
} // namespace

ConfigSoundWidget::ConfigSoundWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigSoundWidget");
    resize(445, 353);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle("ConfigSoundWidget", "QSlider::groove:horizontal:disabled { background: #111; }\n"
                                                 "QSlider::sub-page:horizontal:disabled { background: #555; }\n"
                                                 "QSlider::handle:horizontal:disabled { background: #777; }\n"));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_2", ":/images/iconmonstr-audio-21-64.png", tr("Sound"));
    auto* box = named<QGroupBox>(this, "groupBox");
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    enable_ = named<QCheckBox>(box, "enable_sound_");
    enable_->setText(tr("Enable sound"));
    boxLayout->addWidget(enable_);
    QFormLayout* form = formLayout("formLayout_3", 12, 0, 12, 0, 0);
    boxLayout->addLayout(form);
    layout->addWidget(box);
    layout->addStretch(1);

    // Adds a label and its control, both disabled to match the unchecked enable box and then
    // following its toggles. It needs form and enable_ to exist already.
    auto addRow = [&](const char* labelName, const QString& text, QWidget* control) {
        QLabel* rowLabel = label(box, labelName, text);
        form->addRow(rowLabel, control);
        for (QWidget* widget : {static_cast<QWidget*>(rowLabel), control}) {
            widget->setEnabled(false);
            connect(enable_, &QCheckBox::toggled, widget, &QWidget::setEnabled);
        }
    };
    auto slider = [&](const char* name) {
        auto* control = named<QSlider>(box, name);
        control->setOrientation(Qt::Horizontal);
        control->setRange(0, 100);
        // A middle position to show until load sets the stored volume.
        control->setValue(50);
        control->setMinimumWidth(160);
        return control;
    };
    device_ = named<QComboBox>(box, "sound_device_");
    deviceChoice_.watch(device_);
    addRow("label", tr("Sound device"), device_);
    master_ = slider("master_volume_");
    addRow("label_3", tr("Master volume"), master_);
    effects_ = slider("fx_volume_");
    addRow("label_4", tr("Sound effects"), effects_);
    vario_ = slider("vario_volume_");
    addRow("label_5", tr("Variometer"), vario_);
    fillDevices();
}

ConfigSoundWidget::~ConfigSoundWidget() = default;

void ConfigSoundWidget::fillDevices()
{
    SoundDeviceList list = SoundDeviceProvider::current().devices();
    logDebug() << "OpenAL devices";
    // Without enumeration the combo box stays empty; its index is then -1 before and after load,
    // so store keeps the stored device name.
    if (list.enumeration == SoundDeviceList::None)
        return;
    logDebug() << (list.enumeration == SoundDeviceList::All ? "(ALC_enumerate_all_EXT)" : "(Default device)");
    logDebug() << "list of all available " << "output" << " devices:";
    if (!list.listed) {
        logDebug() << " - none";
        return;
    }
    for (const std::string& name : list.names) {
        logDebug() << "   " << name;
        device_->addItem(QString::fromStdString(name));
    }
}

void ConfigSoundWidget::load(VntOptions& options)
{
    enable_->setChecked(options.enable_sound);
    master_->setValue(volumeToSlider(options.master_volume));
    effects_->setValue(volumeToSlider(options.fx_volume));
    vario_->setValue(volumeToSlider(options.vario_volume));
    const QString stored = QString::fromUtf8(options.sound_device.c_str());
    // A stored name that is not listed changes nothing: the entry already current, at first the
    // one Qt selects when the list is filled, stays shown. Should a name occur twice, the last
    // match wins.
    for (int i = 0; i < device_->count(); ++i)
        if (device_->itemText(i) == stored)
            device_->setCurrentIndex(i);
    // Taken after the search, so that an entry shown merely for lack of a match does not count as
    // the user's choice.
    deviceChoice_.loaded();
}

void ConfigSoundWidget::store(VntOptions& options)
{
    options.enable_sound = enable_->isChecked();
    options.master_volume = sliderToVolume(master_->value());
    options.fx_volume = sliderToVolume(effects_->value());
    options.vario_volume = sliderToVolume(vario_->value());
    // Guards the stored name of a device that is absent now, which the entry shown would otherwise
    // replace.
    if (deviceChoice_.chosen())
        options.sound_device = device_->currentText().toUtf8().toStdString();
}
