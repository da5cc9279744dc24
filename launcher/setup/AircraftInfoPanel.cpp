/*
 * Shows two lines of text, the class above the name. The labels themselves are the storage, so the
 * getters return what the setters last wrote, or the placeholders from the constructor.
 */
#include "launcher/setup/AircraftInfoPanel.h"

#include <QGridLayout>
#include <QLabel>

AircraftInfoPanel::AircraftInfoPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName("AircraftInfoPanel");
    resize(496, 100);
    setStyleSheet("QFrame { background: rgba(0,0,0,170); color: white; }"
                  "QLabel { background: transparent; font-family: \"Liberation Sans Narrow\"; }"
                  "QLabel#class_label_ { font-size: 18px; } QLabel#name_label_ { font-size: 32px; }");
    auto* layout = new QGridLayout(this);
    class_label_ = new QLabel("Class");
    // The object names must match the # selectors in the style sheet, which give the class 18
    // pixel text and the name 32.
    class_label_->setObjectName("class_label_");
    name_label_ = new QLabel("Aircraft");
    name_label_->setObjectName("name_label_");
    layout->addWidget(class_label_, 0, 0);
    layout->addWidget(name_label_, 1, 0);
}

void AircraftInfoPanel::setNameText(const QString& text)
{
    name_label_->setText(text);
}

void AircraftInfoPanel::setClassText(const QString& text)
{
    class_label_->setText(text);
}

QString AircraftInfoPanel::nameText() const
{
    return name_label_->text();
}

QString AircraftInfoPanel::classText() const
{
    return class_label_->text();
}
