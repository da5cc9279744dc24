/*
 * Builds the NMEA page, probes the serial ports once at construction and maps between the text
 * shown and the port name stored. Each list entry carries its stored name as item data; load
 * searches by that data and store reads it back. Text typed by the user has no such data and is
 * taken literally.
 */
#include "launcher/settings/ConfigNMEAWidget.h"

#include "base/BtkLogger.h"
#include "launcher/settings/ConfigPageParts.h"
#include "launcher/settings/SerialPortProvider.h"
#include "navdata/VntOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace ConfigPageParts;

ConfigNMEAWidget::ConfigNMEAWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigNMEAWidget");
    resize(473, 295);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle("ConfigNMEAWidget"));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_2", ":/images/iconmonstr-smartphone-1-64.png", tr("NMEA Output"));
    auto* box = named<QGroupBox>(this, "groupBox");
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    enable_ = named<QCheckBox>(box, "enable_nmea_");
    enable_->setText(tr("Enable NMEA Output"));
    boxLayout->addWidget(enable_);
    QFormLayout* form = formLayout("formLayout_3", 12, 0, 12, 0, 0);
    portLabel_ = label(box, "label", tr("Serial port"));
    port_ = named<QComboBox>(box, "nmea_port_");
    port_->setEditable(true);
    // A typed name stays text: Enter must not append it to the list.
    port_->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(portLabel_, port_);
    boxLayout->addLayout(form);
    layout->addWidget(box);
    layout->addStretch(1);
    // toggled fires only on a change, so the disabled start has to be set by hand to match the
    // unchecked box.
    portLabel_->setEnabled(false);
    port_->setEnabled(false);
    connect(enable_, &QCheckBox::toggled, portLabel_, &QWidget::setEnabled);
    connect(enable_, &QCheckBox::toggled, port_, &QWidget::setEnabled);
    // Runs before any load, which needs the probed entries to find the stored port among them.
    probePorts();
}

ConfigNMEAWidget::~ConfigNMEAWidget() = default;

void ConfigNMEAWidget::probePorts()
{
    QElapsedTimer timer;
    timer.start();
    // Keeps a repeated probe from listing ports twice.
    port_->clear();
    SerialPortProvider& ports = SerialPortProvider::current();
    for (int n = 1; n <= 10; ++n) {
        const QString name = QString("COM%1").arg(n);
        if (!ports.isPresent(name))
            continue;
        logDebug() << "NMEA: Found port = " << name;
        // Shown with the device it opens, which is what a Linux user knows the port by;
        // the options keep the COMn name.
        const QString device = ports.deviceOf(name);
        // The second argument is the item data that load and store work with; when the device name
        // equals the COM name, the text shows it just once.
        port_->addItem(device == name ? name : QString("%1 (%2)").arg(device, name), name);
    }
    logDebug() << "initNMEA took " << timer.elapsed() << "ms";
}

void ConfigNMEAWidget::load(VntOptions& options)
{
    enable_->setChecked(options.use_nmea);
    const QString stored = QString::fromUtf8(options.nmea_port.c_str());
    // Searches the data, not the visible text, and respects case: a stored "com1" does not match
    // "COM1" and becomes an entry of its own.
    const int found = port_->findData(stored, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0) {
        port_->setCurrentIndex(found);
        return;
    }
    logDebug() << "NMEA: using port from config file: " << stored;
    // Keeps a port that is absent now, such as an unplugged adapter, selectable and stored. The
    // entry stays in the list, so a later load of the same name finds it.
    port_->addItem(stored, stored);
    port_->setCurrentIndex(port_->count() - 1);
}

void ConfigNMEAWidget::store(VntOptions& options)
{
    options.use_nmea = enable_->isChecked();
    QString text = port_->currentText();
    const int row = port_->currentIndex();
    // Typing in an editable combo box can leave the current row unchanged, so the row counts only
    // while its text still matches. "/dev/ttyUSB0 (COM1)" yields "COM1"; "COM7" typed over it
    // stays "COM7".
    if (row >= 0 && text == port_->itemText(row)) // an entry of the list, not a typed name
        text = port_->itemData(row).toString();
    // An emptied field leaves the stored port as it was.
    if (!text.isEmpty())
        options.nmea_port = text.toUtf8().toStdString();
}
