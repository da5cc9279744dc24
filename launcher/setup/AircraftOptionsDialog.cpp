/*
 * Builds the options form once and refills it for each aircraft. setAircraft writes the texts and
 * colours, then buildWeightAndBalance copies the load stations into the deques and adds a linked
 * slider and spin box for every station that can be changed. Moving either one updates the
 * station's level and then the total. Changes to texts and colours leave through
 * registrationChanged and compIdChanged, which carry no values: listeners read them back with the
 * getters.
 */
#include "launcher/setup/AircraftOptionsDialog.h"

#include "launcher/app/LauncherPrompts.h"
#include "launcher/setup/AircraftSelect.h"
#include "launcher/setup/MassSlider.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const panelStyle =
    "QFrame { background: rgba(0,0,0,170); color: white; font-family: \"Roboto\"; font-weight: 500; "
    "font-size: 12px; }"
    "QLabel, QSlider { background: transparent; }"
    "QLineEdit { border: none; background: #333; color: white; }"
    "QSpinBox { background: #333; color: white; }"
    "QToolButton { color: #cccccc; background: #333; border: 1px solid #cccccc; }"
    "QToolButton:hover { border: 2px solid white; }"
    "QLabel#mainHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-size: 20px; }"
    "QLabel#ballastHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-size: 14px; }";

QFormLayout* newFormLayout(const char* name)
{
    auto* form = new QFormLayout;
    form->setObjectName(name);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

QLabel* newLabel(const char* name, const QString& text)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

} // namespace

AircraftOptionsDialog::AircraftOptionsDialog(QWidget* parent) : QFrame(parent)
{
    setObjectName("AircraftOptionsDialog");
    setWindowTitle("Form");
    resize(300, 221);
    setStyleSheet(panelStyle);

    auto* layout = new QVBoxLayout(this);
    mainHeadingLabel_ = newLabel("mainHeadingLabel", "Options");
    layout->addWidget(mainHeadingLabel_);

    QFormLayout* form = newFormLayout("formLayout");
    // edit and button are references to members, so each call creates the widgets and stores them
    // in the members it was given.
    auto textRow = [&](const char* labelName, const char* text, QLineEdit*& edit, const char* editName,
                       QToolButton*& button, const char* buttonName) {
        edit = new QLineEdit;
        edit->setObjectName(editName);
        button = new QToolButton;
        button->setObjectName(buttonName);
        button->setMinimumSize(18, 18);
        button->setIconSize(QSize(20, 20));
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(button);
        form->addRow(newLabel(labelName, text), row);
    };
    textRow("label_2", "Registration", reg_edit_, "reg_edit_", reg_color_button_, "reg_color_button_");
    textRow("label_3", "Comp. ID", comp_edit_, "comp_edit_", comp_color_button_, "comp_color_button_");
    layout->addLayout(form);

    layout->addSpacing(12);
    ballastHeadingLabel_ = newLabel("ballastHeadingLabel", "Weight & Balance");
    layout->addWidget(ballastHeadingLabel_);
    // Kept as a member because it is the part that clearLayout empties and the next aircraft fills
    // again.
    wt_layout_ = new QVBoxLayout;
    wt_layout_->setObjectName("wt_layout_");
    layout->addLayout(wt_layout_);

    QFormLayout* weights = newFormLayout("formLayout_2");
    auto weightRow = [&](const char* labelName, const char* text, QLineEdit*& edit, const char* editName) {
        edit = new QLineEdit;
        edit->setObjectName(editName);
        // Both weights are results, so the user can read but not edit them.
        edit->setReadOnly(true);
        edit->setMaximumWidth(60);
        weights->addRow(newLabel(labelName, text), edit);
    };
    weightRow("label", "Total takeoff weight", tot_weight_, "tot_weight_");
    weightRow("label_4", "Max takeoff weight", max_weight_, "max_weight_");
    layout->addLayout(weights);
    layout->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(reg_color_button_, &QToolButton::clicked, this, &AircraftOptionsDialog::chooseRegColor);
    connect(comp_color_button_, &QToolButton::clicked, this, &AircraftOptionsDialog::chooseCompColor);
    // editingFinished comes on Enter or when the field loses focus, not on each key, so listeners
    // are not called for half-typed text.
    connect(reg_edit_, &QLineEdit::editingFinished, this, &AircraftOptionsDialog::registrationChanged);
    connect(comp_edit_, &QLineEdit::editingFinished, this, &AircraftOptionsDialog::compIdChanged);
}

QString AircraftOptionsDialog::registration() const
{
    return reg_edit_->text();
}

QString AircraftOptionsDialog::compId() const
{
    return comp_edit_->text();
}

bool AircraftOptionsDialog::setAircraft(AircraftSelect* ac)
{
    // setRegColor and setCompColor emit signals. Unblocked, the first would reach listeners while
    // the competition number still belonged to the previous aircraft. The earlier blocking state
    // is restored afterwards, so a caller's own block survives.
    const bool blocked = blockSignals(true);
    reg_edit_->setText(ac->registration());
    setRegColor(ac->regColor());
    comp_edit_->setText(ac->compId());
    setCompColor(ac->compColor());
    blockSignals(blocked);
    return buildWeightAndBalance(ac);
}

void AircraftOptionsDialog::showSwatch(QToolButton* button, const QColor& colour)
{
    QPixmap swatch(20, 20);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
}

// Stores the colour, shows it on the button and emits the signal, even if the colour is the same
// as before.
void AircraftOptionsDialog::setRegColor(const QColor& colour)
{
    regColour_ = colour;
    showSwatch(reg_color_button_, colour);
    emit registrationChanged();
}

void AircraftOptionsDialog::setCompColor(const QColor& colour)
{
    compColour_ = colour;
    showSwatch(comp_color_button_, colour);
    emit compIdChanged();
}

void AircraftOptionsDialog::chooseRegColor()
{
    const QColor chosen = LauncherPrompts::getColor(regColour_, this);
    // An invalid colour means that nothing was chosen: the current one stays and no signal is
    // sent.
    if (chosen.isValid())
        setRegColor(chosen);
}

void AircraftOptionsDialog::chooseCompColor()
{
    const QColor chosen = LauncherPrompts::getColor(compColour_, this);
    if (chosen.isValid())
        setCompColor(chosen);
}

// Empties the layout recursively. takeAt hands the item over to the caller, so both it and its
// widget are deleted here.
void AircraftOptionsDialog::clearLayout(QLayout* layout)
{
    // QFormLayout warns on takeAt of an empty layout: ask for items only while it has some.
    while (layout->count() > 0) {
        QLayoutItem* item = layout->takeAt(0);
        if (!item)
            break;
        // A nested layout is itself the item: its contents go first, then the delete below removes
        // the layout. widget() is null for it, and deleting null does nothing.
        if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item->widget();
        delete item;
    }
}

bool AircraftOptionsDialog::buildWeightAndBalance(AircraftSelect* ac)
{
    fixedMasses_.clear();
    totalWeight_ = 0.0;
    // The old sliders hold pointers to the old stations, so they are destroyed before the deques
    // are refilled.
    clearLayout(wt_layout_);
    water_.assign(ac->water().begin(), ac->water().end());
    seats_.assign(ac->seats().begin(), ac->seats().end());
    fuel_.assign(ac->fuel().begin(), ac->fuel().end());
    fixedMasses_.assign(ac->fixedMasses().begin(), ac->fixedMasses().end());
    max_weight_->setText(QString::number(ac->mtow(), 'g', 6));

    struct Group {
        std::deque<LoadStation>* stations;
        const char* title;
        const char* suffix;
    };
    const Group groups[] = {{&water_, "Water Ballast", " L"}, {&seats_, "Cockpit", " kg"}, {&fuel_, "Fuel", " L"}};
    for (const Group& group : groups) {
        // An aircraft without, say, water tanks gets no heading for them.
        if (group.stations->empty())
            continue;
        wt_layout_->addWidget(new QLabel(group.title));
        auto* form = new QFormLayout;
        form->setHorizontalSpacing(12);
        form->setVerticalSpacing(0);
        wt_layout_->addLayout(form);
        // Iterates by reference: the slider must receive the address of the element in the deque,
        // not of a copy.
        for (LoadStation& station : *group.stations)
            addMassSlider(form, "   " + station.name, group.suffix, station);
    }
    // Needed even if no slider was added, because the fixed masses count towards the total.
    recalcTotal();
    return true;
}

void AircraftOptionsDialog::addMassSlider(QFormLayout* form, const QString& label, const QString& suffix,
                                          LoadStation& station)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The widgets work in whole numbers, so fractions are cut off: a level of 72.6 is shown as 72.
    const int low = int(station.min), high = int(station.max), value = int(station.level);
    auto* slider = new MassSlider(&station);
    slider->setRange(low, high);
    slider->setValue(value);
    // Connected after the start value is set, so that filling the slider does not write the
    // truncated number back into the station through this connection.
    connect(slider, &QSlider::valueChanged, slider, &MassSlider::setLevel);
    station.slider = slider;
    row->addWidget(slider, 4);
    slider->setRange(low, high);
    slider->setValue(value);

    auto* spin = new QSpinBox;
    spin->setSuffix(suffix);
    spin->setMinimumWidth(60);
    spin->setRange(low, high);
    spin->setValue(value);
    row->addWidget(spin, 1);

    // Slider and spin box drive each other. This ends after one round, because setValue emits
    // nothing when the value is unchanged.
    connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    // Connected after setLevel on purpose: Qt calls slots in the order of connection, so the
    // station already holds its new level when the sum is taken.
    connect(slider, &QSlider::valueChanged, this, &AircraftOptionsDialog::recalcTotal);
    form->addRow(label, row);
}

// Sums all four lists from scratch, so no rounding builds up over many moves. Levels of 80, 100
// and 250 show as 430; the text has at most six significant digits.
void AircraftOptionsDialog::recalcTotal()
{
    qDebug() << "recalcTotal()";
    totalWeight_ = 0.0;
    for (const auto* list : {&water_, &seats_, &fuel_, &fixedMasses_})
        for (const LoadStation& station : *list)
            totalWeight_ += station.level;
    tot_weight_->setText(QString::number(totalWeight_, 'g', 6));
}
