/*
 * Shows the general options in a form and writes them back. The constructor builds the controls
 * with defaults; load then overwrites them from the options record, and store copies each control
 * into it again. Combo boxes carry meaning by row number, so the order of their items in buildForm
 * must match the comparisons in load and store. The folder buttons change only the list, which
 * reaches the options at the next store.
 */
#include "launcher/settings/ConfigGeneralWidget.h"

#include "base/BtkApplicationPaths.h"
#include "launcher/app/LauncherPrompts.h"
#include "launcher/settings/ConfigPageParts.h"
#include "navdata/VntOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ConfigPageParts;

ConfigGeneralWidget::ConfigGeneralWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName("ConfigGeneralWidget");
    resize(486, 464);
    // The controls have to exist before their signals can be connected.
    buildForm();
    connect(addFolder_, &QToolButton::clicked, this, &ConfigGeneralWidget::addSceneryFolder);
    connect(removeFolder_, &QToolButton::clicked, this, &ConfigGeneralWidget::removeSceneryFolder);
}

ConfigGeneralWidget::~ConfigGeneralWidget() = default;

void ConfigGeneralWidget::buildForm()
{
    // Without this attribute a QWidget subclass does not paint the background its style sheet asks
    // for.
    setAttribute(Qt::WA_StyledBackground);
    // The QLabel# selector matches by object name, so it has to stay in step with the name given
    // to the scenery label below.
    setStyleSheet(pageStyle("ConfigGeneralWidget",
                            "QLabel#sceneryFoldersLabel { font-family: \"Liberation Sans Narrow\"; "
                            "font-weight: normal; font-size: 16px; }\n"
                            "QToolButton { background-color: #333; border: none; border-radius: 4px; }\n"));
    auto* layout = new QVBoxLayout(this);
    addHeading(this, layout, "label_2", ":/images/iconmonstr-tools-3-64.png", tr("General"));

    auto* box = named<QGroupBox>(this, "groupBox");
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 9);
    QFormLayout* form = formLayout("formLayout", 9, 0, 0, 0, 0);
    boxLayout->addLayout(form);

    units_ = named<QComboBox>(box, "units_");
    units_->addItems({tr("Metric"), tr("Imperial")});
    form->addRow(label(box, "label_3", tr("Units of measure")), units_);
    altimeter_ = named<QComboBox>(box, "altimeter_setting_");
    altimeter_->addItems({tr("QFE"), tr("QNH")});
    form->addRow(label(box, "label_4", tr("Altimeter setting")), altimeter_);
    tugDescent_ = named<QComboBox>(box, "tug_descent_");
    tugDescent_->addItems({tr("Right"), tr("Left")});
    form->addRow(label(box, "label_5", tr("Tug descent")), tugDescent_);
    ropeLength_ = named<QSpinBox>(box, "tow_rope_length_");
    ropeLength_->setRange(10, 250);
    ropeLength_->setValue(40);
    ropeLength_->setSuffix(" m");
    form->addRow(label(box, "label_6", tr("Tow rope length")), ropeLength_);
    panSpeed_ = named<QSlider>(box, "cam_pan_speed_");
    panSpeed_->setOrientation(Qt::Horizontal);
    // The range goes first: a new slider ends at 99 and would cut the 100 set next.
    panSpeed_->setRange(10, 180);
    panSpeed_->setValue(100);
    form->addRow(label(box, "label_7", tr("Camera pan speed")), panSpeed_);
    startupHelp_ = named<QCheckBox>(box, "startup_help_");
    startupHelp_->setChecked(true);
    form->addRow(label(box, "label_8", tr("Show help on startup")), startupHelp_);
    layout->addWidget(box, 3);

    auto* folderBox = named<QGroupBox>(this, "groupBox_2");
    auto* folderLayout = new QGridLayout(folderBox);
    folderLayout->setContentsMargins(20, 12, 20, 12);
    folderLayout->addWidget(label(folderBox, "sceneryFoldersLabel", tr("Scenery Folders")), 0, 0, 1, 2);
    folders_ = named<QListWidget>(folderBox, "scenery_path_list_");
    folders_->setSelectionBehavior(QAbstractItemView::SelectRows);
    folderLayout->addWidget(folders_, 1, 0, 3, 1);
    addFolder_ = named<QToolButton>(folderBox, "add_path_button_");
    // A tool button shows its icon by default; the text appears only if there is no icon.
    addFolder_->setText("...");
    addFolder_->setIcon(QIcon(":/images/plus_24.png"));
    folderLayout->addWidget(addFolder_, 1, 1);
    removeFolder_ = named<QToolButton>(folderBox, "del_path_button_");
    removeFolder_->setText("...");
    removeFolder_->setIcon(QIcon(":/images/minus_24.png"));
    folderLayout->addWidget(removeFolder_, 2, 1);
    // The empty third row takes the spare height, which keeps both buttons at the top beside the
    // list.
    folderLayout->setRowStretch(3, 1);
    layout->addWidget(folderBox, 2);
}

// The spin box and the slider clamp what they are given, so a rope length of 300 shows as 250 and
// is stored as 250.
void ConfigGeneralWidget::load(VntOptions& options)
{
    tugDescent_->setCurrentIndex(options.tow_release_left ? 1 : 0);
    // A value other than 1 shows as Metric, and store turns it into 0.
    units_->setCurrentIndex(options.units == 1 ? 1 : 0);
    // The rows run opposite to the flag: QFE is row 0, so a true flag selects 0.
    altimeter_->setCurrentIndex(options.qfe_altimeter ? 0 : 1);
    startupHelp_->setChecked(options.show_help_on_startup);
    ropeLength_->setValue(truncated(options.tow_rope_length));
    // One slider stands for two options: the horizontal speed is read here, and store writes the
    // slider's value to both the horizontal and the vertical one.
    panSpeed_->setValue(truncated(options.cam_horiz_speed));
    // Emptied first, so that loading again does not append the folders a second time.
    folders_->clear();
    // Empty parts stay: ";;" is an empty folder entry that goes back as it came.
    const QStringList parts = QString::fromUtf8(options.scenery_path.c_str()).split(';');
    for (const QString& part : parts)
        folders_->addItem(QDir::toNativeSeparators(part));
}

void ConfigGeneralWidget::store(VntOptions& options)
{
    options.tow_release_left = tugDescent_->currentIndex() == 1;
    options.qfe_altimeter = altimeter_->currentIndex() == 0;
    options.units = units_->currentIndex() == 1 ? 1 : 0;
    options.tow_rope_length = ropeLength_->value();
    options.cam_horiz_speed = options.cam_vert_speed = panSpeed_->value();
    options.show_help_on_startup = startupHelp_->isChecked();
    QStringList parts;
    for (int i = 0; i < folders_->count(); ++i)
        parts << QDir::fromNativeSeparators(folders_->item(i)->text());
    // Joins in list order, so "a;;b" comes back as the three rows it was split into.
    options.scenery_path = parts.join(';').toUtf8().toStdString();
}

void ConfigGeneralWidget::addSceneryFolder()
{
    const QString folder = LauncherPrompts::getExistingDirectory(this, tr("Choose a directory"),
                                                                 QString::fromStdString(Btk::userDir));
    // A cancelled prompt returns an empty string and adds nothing. A folder already in the list is
    // added again.
    if (!folder.isEmpty())
        folders_->addItem(QDir::toNativeSeparators(folder));
}

void ConfigGeneralWidget::removeSceneryFolder()
{
    const int row = folders_->currentRow();
    // takeItem removes the item from the list and hands over its ownership, so it has to be
    // deleted here. Without a current row nothing happens.
    if (row >= 0)
        delete folders_->takeItem(row);
}
