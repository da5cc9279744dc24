/*
 * Builds the multiplayer page and moves its two settings between controls and options. The table
 * below fills the combo box in order, so a row number doubles as table index and as the stored
 * bandwidth_idx. load selects the row and then sets the baseline in rowChoice_; store asks
 * rowChoice_ whether the user chose before it derives the byte rates from the table. load should
 * therefore run before store.
 */
#include "launcher/settings/ConfigMultiplayerWidget.h"

#include "launcher/settings/ConfigPageParts.h"
#include "navdata/VntOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace ConfigPageParts;

// "Modem 56k" receives at 57600.
const ConfigMultiplayerWidget::Connection ConfigMultiplayerWidget::connections[connectionCount] = {
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Modem 33.6k"), 33600, 33600},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Modem 56k"), 57600, 33600},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "ISDN 64k"), 64000, 64000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "ISDN 128k"), 128000, 128000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "ADSL 1Mbit"), 1000000, 256000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "ADSL 2Mbit"), 2000000, 512000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Cable 1Mbit"), 1000000, 1000000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Cable 2Mbit"), 2000000, 2000000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Mobile GPRS"), 57600, 7200},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Ethernet"), 100000000, 100000000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "WLAN 11Mbit"), 11000000, 11000000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "WLAN 54Mbit"), 54000000, 54000000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Don't know (Broadband)"), 1000000, 256000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Don't know"), 1000000, 256000},
    {QT_TRANSLATE_NOOP("ConfigMultiplayerWidget", "Unlimited"), 0, 0},
};

ConfigMultiplayerWidget::ConfigMultiplayerWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigMultiplayerWidget");
    resize(522, 386);
    // A QWidget subclass paints its style sheet background only with this attribute; pageStyle
    // selects the page by the object name set above, so the two names must agree.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle("ConfigMultiplayerWidget"));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_2", ":/images/iconmonstr-networking-5-64.png", tr("Multiplayer"));
    auto* box = named<QGroupBox>(this, "groupBox");
    QFormLayout* form = formLayout("formLayout", 12, 20, 20, 20, 20);
    box->setLayout(form);
    bandwidth_ = named<QComboBox>(box, "bandwidth_");
    rowChoice_.watch(bandwidth_);
    bandwidth_->setToolTip(tr("Select your internet connection speed"));
    // QT_TRANSLATE_NOOP only marks the texts for translation; tr looks them up here, in the
    // language active when the page is built.
    for (const Connection& connection : connections)
        bandwidth_->addItem(tr(connection.text));
    // Row 12 is "Don't know (Broadband)". Until load runs, the baseline is -1, so this preset
    // would count as chosen in store.
    bandwidth_->setCurrentIndex(defaultConnection);
    form->addRow(label(box, "label", tr("Connection Speed")), bandwidth_);
    chatAutopilot_ = named<QCheckBox>(box, "chat_auto_pilot_");
    chatAutopilot_->setToolTip(tr("Enable this to engage auto pilot while typing in chat window"));
    form->addRow(label(box, "label_3", tr("Chat auto pilot")), chatAutopilot_);
    layout->addWidget(box);
    layout->addStretch(1);
}

ConfigMultiplayerWidget::~ConfigMultiplayerWidget() = default;

void ConfigMultiplayerWidget::load(VntOptions& options)
{
    // An index outside the table leaves no row current, and store then keeps the rates.
    bandwidth_->setCurrentIndex(options.bandwidth_idx >= 0 && options.bandwidth_idx < connectionCount
                                    ? options.bandwidth_idx
                                    : -1);
    // Must follow setCurrentIndex, because it records the row now shown as the one the user has
    // left alone.
    rowChoice_.loaded();
    chatAutopilot_->setChecked(options.chat_autopilot);
}

void ConfigMultiplayerWidget::store(VntOptions& options)
{
    const int row = bandwidth_->currentIndex();
    // The range test also covers the empty selection (-1) that load leaves for an unknown index.
    if (rowChoice_.chosen() && row >= 0 && row < connectionCount) {
        options.bandwidth_idx = row;
        // The table holds bits per second, the options bytes per second: row 1 gives 57600 / 8 =
        // 7200 in and 33600 / 8 = 4200 out. "Unlimited" stays 0.
        options.bandwidth_in = connections[row].bitsIn / 8;
        options.bandwidth_out = connections[row].bitsOut / 8;
    }
    options.chat_autopilot = chatAutopilot_->isChecked();
}
