// The choice cell of the joystick page's axis and button tables: a combo box whose entries
// each carry a value (an axis or button index, -1 for "None") and which reports the chosen
// value with the row's function.
#pragma once

#include <QComboBox>
#include <QStringList>

#include <vector>

class JoyAxisTableItem : public QComboBox
{
    Q_OBJECT
public:
    JoyAxisTableItem(QWidget* table, int function, const QStringList& choices, const std::vector<int>& values);

    int function() const { return function_; }
    // The value of the current entry, -1 without one.
    int value() const;
    // Selects the entry that carries the value; an unknown value leaves the selection.
    void setValue(int value);

signals:
    void joyAxisChanged(int function, int value);

public slots:
    void joyAxisChanged(int index);

private:
    int function_;
    std::vector<int> values_;
};
