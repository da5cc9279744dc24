// The options panel of the aircraft page: registration and competition number with their
// colours, and weight and balance: one slider and spin box per water tank, seat and fuel
// tank, the total take-off weight beside the maximum. It works on copies of the selected
// aircraft's values; the page copies them back and writes the file.
#pragma once

#include "launcher/setup/LoadStation.h"

#include <QColor>
#include <QFrame>
#include <QString>

#include <deque>

class AircraftSelect;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

class AircraftOptionsDialog : public QFrame
{
    Q_OBJECT
public:
    explicit AircraftOptionsDialog(QWidget* parent = nullptr);

    bool setAircraft(AircraftSelect* ac);
    QString registration() const;
    QString compId() const;
    QColor regColor() const { return regColour_; }
    QColor compColor() const { return compColour_; }
    void setRegColor(const QColor& colour);
    void setCompColor(const QColor& colour);

    // Stable addresses: each station's slider points back at it.
    const std::deque<LoadStation>& water() const { return water_; }
    const std::deque<LoadStation>& seats() const { return seats_; }
    const std::deque<LoadStation>& fuel() const { return fuel_; }
    double totalWeight() const { return totalWeight_; } // kg

signals:
    void registrationChanged();
    void compIdChanged();

public slots:
    void chooseRegColor();
    void chooseCompColor();
    void recalcTotal();

private:
    bool buildWeightAndBalance(AircraftSelect* ac);
    void clearLayout(QLayout* layout);
    void addMassSlider(QFormLayout* form, const QString& label, const QString& suffix, LoadStation& station);
    static void showSwatch(QToolButton* button, const QColor& colour);

    QColor compColour_;
    QColor regColour_;
    std::deque<LoadStation> water_, seats_, fuel_, fixedMasses_;
    double totalWeight_ = 0.0;

    QLabel* mainHeadingLabel_;
    QLineEdit* reg_edit_;
    QToolButton* reg_color_button_;
    QLineEdit* comp_edit_;
    QToolButton* comp_color_button_;
    QLabel* ballastHeadingLabel_;
    QVBoxLayout* wt_layout_;
    QLineEdit* tot_weight_;
    QLineEdit* max_weight_;
};
