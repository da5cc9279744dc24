/*
 * Pairs each combo entry with the value at the same position of a parallel list, and turns Qt's
 * index change into a signal with the row's function and that value.
 */
#include "launcher/settings/JoyAxisTableItem.h"

#include <QDebug>

#include <algorithm>

JoyAxisTableItem::JoyAxisTableItem(QWidget* table, int function, const QStringList& choices,
                                   const std::vector<int>& values)
    : QComboBox(table), function_(function), values_(values)
{
    addItems(choices);
    // Connected after the entries are in, so building the cell reports nothing.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&JoyAxisTableItem::joyAxisChanged));
    setStyleSheet("margin: 3px;");
}

int JoyAxisTableItem::value() const
{
    const int index = currentIndex();
    // With values {-1, 0, 1}, entry 2 gives 1; an empty selection has index -1 and gives -1.
    return index >= 0 && index < static_cast<int>(values_.size()) ? values_[static_cast<size_t>(index)] : -1;
}

void JoyAxisTableItem::setValue(int value)
{
    // The first match wins if a value repeats. Moving to another entry also emits joyAxisChanged,
    // just as a choice by the user does.
    auto found = std::find(values_.begin(), values_.end(), value);
    if (found != values_.end() && found - values_.begin() < count())
        setCurrentIndex(static_cast<int>(found - values_.begin()));
}

void JoyAxisTableItem::joyAxisChanged(int index)
{
    qDebug() << "Joystick function " << function_ << " changed to axis " << index;
    if (index >= 0 && index < static_cast<int>(values_.size()))
        emit joyAxisChanged(function_, values_[static_cast<size_t>(index)]);
}
