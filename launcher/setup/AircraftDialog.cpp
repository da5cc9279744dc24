/*
 * Builds the aircraft page and keeps the list, the 3D preview and the panels over it on the same
 * aircraft. A click or an arrow button changes the list's selection, which leads through
 * selectionChanged and selectAircraft to showAircraft, where the preview and panels are filled.
 * The options panel holds the values being edited, so they are copied into the selected aircraft
 * and written out before the panel is given another one. Code that moves the list's highlight
 * itself blocks the list's signals, or the same change would run twice. Models belong to the
 * preview's scene, so the list is emptied while the preview still exists.
 */
#include "launcher/setup/AircraftDialog.h"

#include "base/BtkApplicationPaths.h"
#include "base/BtkLogger.h"
#include "engine/GngCubeMap.h"
#include "engine/GngImageIO.h"
#include "engine/GngState.h"
#include "launcher/app/FlickCharm.h"
#include "launcher/app/LauncherGlobals.h"
#include "launcher/setup/AircraftGraphicsScene.h"
#include "launcher/setup/AircraftInfoDialog.h"
#include "launcher/setup/AircraftInfoPanel.h"
#include "launcher/setup/AircraftMenuBar.h"
#include "launcher/setup/AircraftOptionsDialog.h"
#include "launcher/setup/AircraftSelect.h"

#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <GL/gl.h>

namespace {

const char* const frameStyle =
    "QFrame#frame { background: #333; border: 4px solid black; }"
    "QPushButton { color: white; background: black; border: none; outline: none; padding: 6px; }"
    "QPushButton:hover { padding: 2px; }"
    "QListWidget { background: #333; }"
    "QListWidget::item { background: #333; padding-top: 4px; padding-left: 4px; padding-right: 4px; "
    "font-family: \"Roboto\"; font-weight: 500; color: white; }"
    "QListWidget::item:selected { background: #0078bd; }";

QPushButton* arrowButton(const char* name, const char* icon)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(114, 30);
    button->setIcon(QIcon(icon));
    return button;
}

// The type check makes the static cast valid; a null or foreign item gives null, which callers
// treat as no aircraft.
AircraftSelect* asAircraft(QListWidgetItem* item)
{
    return item && item->type() == AircraftSelect::itemType ? static_cast<AircraftSelect*>(item) : nullptr;
}

} // namespace

AircraftDialog::AircraftDialog(QWidget* parent) : QWidget(parent)
{
    // Comes first, because it creates the list and the preview that everything below attaches to.
    buildForm();
    flick_ = new FlickCharm(this);
    flick_->enableOn(aircraft_bar_);

    // The grid sits on the preview widget itself, so the bars and panels lie over the 3D picture
    // instead of beside it.
    auto* grid = new QGridLayout(scene_w_);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new AircraftMenuBar(scene_w_);
    menuBar_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    optionsPanel_ = new AircraftOptionsDialog(scene_w_);
    optionsPanel_->setMinimumWidth(280);
    optionsPanel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    // Both side panels start hidden; the menu bar's two buttons show and hide them through the
    // connections below.
    optionsPanel_->hide();
    infoDialog_ = new AircraftInfoDialog(scene_w_);
    infoDialog_->setMinimumWidth(340);
    infoDialog_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    infoDialog_->hide();
    namePanel_ = new AircraftInfoPanel(scene_w_);
    namePanel_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    grid->addWidget(menuBar_, 0, 0, Qt::AlignTop);
    grid->addWidget(optionsPanel_, 1, 0, Qt::AlignRight);
    grid->addWidget(infoDialog_, 2, 0, Qt::AlignRight);
    grid->addWidget(namePanel_, 3, 0, Qt::AlignBottom);

    // This one connection serves mouse, keyboard and arrow buttons alike, since each of them ends
    // in a change of the list's selection.
    connect(aircraft_bar_, &QListWidget::itemSelectionChanged, this, &AircraftDialog::selectionChanged);
    connect(next_item_button_, &QPushButton::clicked, this, &AircraftDialog::nextAircraft);
    connect(prev_item_button_, &QPushButton::clicked, this, &AircraftDialog::prevAircraft);
    connect(menuBar_, &AircraftMenuBar::settingsButtonChecked, this, &AircraftDialog::openSettingsDialog);
    connect(optionsPanel_, &AircraftOptionsDialog::registrationChanged, this, &AircraftDialog::updateRegistration);
    connect(optionsPanel_, &AircraftOptionsDialog::compIdChanged, this, &AircraftDialog::updateCompId);
    connect(menuBar_, &AircraftMenuBar::infoButtonChecked, this, &AircraftDialog::openInfoDialog);
    connect(scene_w_, &QOpenGLWidget::resized, this, &AircraftDialog::recalcLayout);
}

AircraftDialog::~AircraftDialog()
{
    // The items hold models of the preview's scene: they go before the preview does.
    clearAircraftList();
}

void AircraftDialog::buildForm()
{
    setObjectName("AircraftDialog");
    setWindowTitle("Form");
    resize(788, 646);
    setStyleSheet("QWidget#AircraftDialog { background: white; }");
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName("horizontalLayout");
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    frame_ = new QFrame;
    frame_->setObjectName("frame");
    frame_->setFrameShape(QFrame::NoFrame);
    // The style's 4 px border on both sides leaves 122 - 8 = 114 px, the width of the arrow
    // buttons and the most the list may take.
    frame_->setFixedWidth(122);
    frame_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    frame_->setStyleSheet(frameStyle);
    auto* column = new QVBoxLayout(frame_);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    prev_item_button_ = arrowButton("prev_item_button_", ":/images/arrow_up_24.png");
    aircraft_bar_ = new QListWidget;
    aircraft_bar_->setObjectName("aircraft_bar_");
    aircraft_bar_->setMinimumSize(108, 130);
    aircraft_bar_->setMaximumWidth(114);
    aircraft_bar_->setFrameShape(QFrame::NoFrame);
    aircraft_bar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the list is moved by the arrow buttons, by the flick handling set
    // up in the constructor, or by Qt's own wheel and key scrolling.
    aircraft_bar_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    aircraft_bar_->setViewMode(QListView::IconMode);
    aircraft_bar_->setFlow(QListView::TopToBottom);
    aircraft_bar_->setWrapping(false);
    aircraft_bar_->setMovement(QListView::Static);
    aircraft_bar_->setResizeMode(QListView::Fixed);
    aircraft_bar_->setSpacing(0);
    aircraft_bar_->setGridSize(QSize(123, 128));
    aircraft_bar_->setIconSize(QSize(100, 100));
    aircraft_bar_->setUniformItemSizes(true);
    aircraft_bar_->setTextElideMode(Qt::ElideMiddle);
    aircraft_bar_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    aircraft_bar_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    aircraft_bar_->setDropIndicatorShown(false);
    aircraft_bar_->setSelectionRectVisible(true);
    next_item_button_ = arrowButton("next_item_button_", ":/images/arrow_down_24.png");
    next_item_button_->setIconSize(QSize(16, 16));
    next_item_button_->setShortcut(QKeySequence("Ctrl+S"));
    // The widgets were created without a parent; adding them to a layout that is set on a widget
    // gives them one, and with it an owner.
    column->addWidget(prev_item_button_);
    column->addWidget(aircraft_bar_);
    column->addWidget(next_item_button_);

    scene_w_ = new AircraftGraphicsScene;
    scene_w_->setObjectName("scene_w_");
    scene_w_->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addWidget(frame_);
    layout->addWidget(scene_w_);
}

void AircraftDialog::clearAircraftList()
{
    // The preview lets go of its aircraft first, because clear() deletes the items.
    if (scene_w_)
        scene_w_->setAircraft(nullptr);
    // Without the blocker, clearing could report a selection change while the items are being
    // deleted.
    const QSignalBlocker blocker(aircraft_bar_);
    aircraft_bar_->clear();
    // Must be reset along with the items: it would otherwise point to a deleted one, and
    // loadAircraft picks a first aircraft only while it is null. Nothing is saved here, so a
    // caller that wants the panel's values kept saves them beforehand.
    selected_ = nullptr;
}

void AircraftDialog::loadAircraft()
{
    GngState::envMapping = launcherOptions.env_mapping;
    // Stays null when environment mapping is off, and the aircraft are then loaded with a null
    // map.
    BtkRefPtr<GngCubeMap> environment;
    const QString data = QString::fromStdString(Btk::dataDir);
    if (GngState::envMapping) {
        const std::string base = Btk::dataDir + "/textures/env_";
        const std::string extension = "tif";
        logDebug() << "Loading environment map: " << base << "<face>." << extension;
        // The order matters, as the position is the face index: it follows OpenGL's cube map
        // order, +x, -x, +y, -y, +z, -z. Face 0 is read from "textures/env_posx.tif" in the data
        // folder.
        const char* faces[] = {"posx", "negx", "posy", "negy", "posz", "negz"};
        environment = new GngCubeMap(scene_w_->scene()->textureManager(), 3);
        for (int face = 0; face < 6; ++face)
            environment->setImage(GngImageIO::create(base + faces[face] + "." + extension), face);
        environment->setMinFilter(GL_LINEAR);
        environment->setMagFilter(GL_LINEAR);
    }
    QDir folder(data + "/aircraft");
    // Each subfolder is one candidate aircraft, and its name is the id used for selecting it.
    // Sorting ignores case, so the list order does not depend on how folders are capitalised.
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        auto* ac = new AircraftSelect(aircraft_bar_);
        if (!ac->load(scene_w_->scene(), environment.get(), name, folder.filePath(name))) {
            logWarning() << "Aircraft " << name.toStdString() << " not listed: its files in "
                         << folder.filePath(name).toStdString() << " cannot be read (see above)";
            // Deleting a list widget item also takes it out of its list, so a folder that cannot
            // be read leaves no empty entry and the scan goes on.
            delete ac;
            continue;
        }
        // The first aircraft that loads is shown at once; later ones find selected_ set and are
        // just added.
        if (!selected_)
            selectAircraft(name);
    }
}

void AircraftDialog::makeCurrent(QListWidgetItem* item)
{
    // Blocks the list's signals, not those of its selection model, so the highlight still moves
    // but selectionChanged is not entered again.
    const QSignalBlocker blocker(aircraft_bar_);
    aircraft_bar_->setCurrentItem(item);
}

void AircraftDialog::showAircraft(AircraftSelect* ac)
{
    // Set before the panels are filled, and the signal goes out last, so a receiver that asks for
    // currentAircraft() or reads the panels finds the new aircraft.
    selected_ = ac;
    scene_w_->setAircraft(ac);
    optionsPanel_->setAircraft(ac);
    infoDialog_->setAircraft(ac);
    namePanel_->setNameText(ac->aircraftType());
    namePanel_->setClassText(ac->compClass());
    emit aircraftChanged(ac);
}

void AircraftDialog::selectAircraft(QListWidgetItem* item)
{
    // Has to run before showAircraft: the panel still holds the old aircraft's values here, and
    // selected_ still points to that aircraft.
    if (selected_)
        saveAircraftOptions();
    // An item that is not an aircraft leaves the selection as it was. The highlight is not moved
    // here; callers do that with makeCurrent.
    if (AircraftSelect* ac = asAircraft(item))
        showAircraft(ac);
}

bool AircraftDialog::selectAircraft(const QString& id)
{
    // A linear search with an exact, case-sensitive match. The current aircraft's options are
    // saved once a match is found, so an unknown id changes nothing.
    for (int row = 0; row < aircraft_bar_->count(); ++row) {
        AircraftSelect* ac = asAircraft(aircraft_bar_->item(row));
        if (!ac || ac->id() != id)
            continue;
        if (selected_)
            saveAircraftOptions();
        showAircraft(ac);
        makeCurrent(ac);
        return true;
    }
    return false;
}

bool AircraftDialog::selectFirstAircraft()
{
    if (aircraft_bar_->count() == 0 || !asAircraft(aircraft_bar_->item(0)))
        return false;
    selectAircraft(aircraft_bar_->item(0));
    makeCurrent(aircraft_bar_->item(0));
    return true;
}

void AircraftDialog::selectionChanged()
{
    const QList<QListWidgetItem*> items = aircraft_bar_->selectedItems();
    // A cleared selection is ignored, so the last aircraft stays shown.
    if (items.isEmpty())
        return;
    selectAircraft(items.first());
    makeCurrent(items.first());
}

void AircraftDialog::nextAircraft()
{
    // Wraps round: with five aircraft, row 4 goes to 5 and then to 0. Without a current row (-1)
    // it starts at 0. Setting the row changes the selection, which does the rest.
    int row = aircraft_bar_->currentRow() + 1;
    if (row >= aircraft_bar_->count())
        row = 0;
    aircraft_bar_->setCurrentRow(row);
}

void AircraftDialog::prevAircraft()
{
    // The mirror case: from row 0 it gets -1 and goes to the last row, 4 of five.
    int row = aircraft_bar_->currentRow() - 1;
    if (row < 0)
        row = aircraft_bar_->count() - 1;
    aircraft_bar_->setCurrentRow(row);
}

void AircraftDialog::updateRegistration()
{
    // The preview is updated straight from the panel; the save then copies the same values into
    // the aircraft.
    scene_w_->setRegistration(optionsPanel_->registration(), optionsPanel_->regColor());
    saveAircraftOptions();
}

void AircraftDialog::updateCompId()
{
    scene_w_->setCompId(optionsPanel_->compId(), optionsPanel_->compColor());
    saveAircraftOptions();
}

void AircraftDialog::saveAircraftOptions()
{
    // Nothing is selected before the first load and after the list is cleared, so there is no
    // aircraft to write to.
    if (!selected_)
        return;
    selected_->setRegistration(optionsPanel_->registration());
    selected_->setCompId(optionsPanel_->compId());
    selected_->setRegColor(optionsPanel_->regColor());
    selected_->setCompColor(optionsPanel_->compColor());
    // Loads are handed over one station at a time, and the options are written once at the end,
    // after all values are in.
    for (const LoadStation& station : optionsPanel_->water())
        selected_->setWater(station);
    for (const LoadStation& station : optionsPanel_->seats())
        selected_->setSeat(station);
    for (const LoadStation& station : optionsPanel_->fuel())
        selected_->setFuel(station);
    selected_->writeOptions();
}

void AircraftDialog::openSettingsDialog(bool show)
{
    optionsPanel_->setVisible(show);
}

void AircraftDialog::openInfoDialog(bool show)
{
    infoDialog_->setVisible(show);
}

void AircraftDialog::recalcLayout()
{
    // The height left between the menu bar and the name panel: a preview 646 high with bars of 40
    // and 60 leaves 546. It is worked out again each time the preview is resized.
    const int maxHeight = scene_w_->height() - menuBar_->height() - namePanel_->height();
    optionsPanel_->setMaximumHeight(maxHeight);
    qDebug() << "AircraftDialog: maxHeight = " << maxHeight;
}
