// Pieces that every settings page builds its form from: named widgets, the heading row
// (picture and title) and the page style that adds to the dialog's dark theme.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QComboBox;
class QFormLayout;

namespace ConfigPageParts {

template <class T>
T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

// A value truncated toward zero, held within the int range (NaN gives 0) so that a wild
// value in the options file cannot overflow the conversion.
int truncated(double value);

QLabel* label(QWidget* parent, const char* name, const QString& text);
// The picture (at most 32 x 32, scaled) and "mainHeadingLabel", in a row of their own.
void addHeading(QWidget* page, QBoxLayout* layout, const char* pictureName, const char* picture, const QString& text);
// A form layout with the pages' spacings (horizontal 50) and margins.
QFormLayout* formLayout(const char* name, int verticalSpacing, int left, int top, int right, int bottom);
// The page style: its own background #333, the heading in the display face, disabled
// labels and combo texts dimmed; extra rules are appended.
QString pageStyle(const char* pageName, const QString& extra = QString());

// Whether the user chose in a combo box since the page's load: a pick, even of the entry
// shown, or a current entry other than the one load showed. Left alone, a page keeps the
// stored option, which may have no entry of its own (a screen mode this display lacks).
class ComboChoice
{
public:
    void watch(QComboBox* box); // once, when the page is built
    void loaded();              // after load has set the entry
    bool chosen() const;

private:
    QComboBox* box_ = nullptr;
    int loaded_ = -1;
    bool picked_ = false;
};

} // namespace ConfigPageParts
