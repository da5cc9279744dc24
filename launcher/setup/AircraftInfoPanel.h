// The name panel along the bottom of the aircraft preview: competition class over the
// aircraft type.
#pragma once

#include <QFrame>

class QLabel;

class AircraftInfoPanel : public QFrame
{
    Q_OBJECT
public:
    explicit AircraftInfoPanel(QWidget* parent = nullptr);
    void setNameText(const QString& text);
    void setClassText(const QString& text);
    QString nameText() const;
    QString classText() const;

private:
    QLabel* class_label_;
    QLabel* name_label_;
};
