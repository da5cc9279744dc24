/*
 * Supplies the widgets, layouts and style shared by the settings pages, plus the tracking of combo
 * box choices. For the latter, a page calls watch once, loaded after each load, and chosen when
 * storing.
 */
#include "launcher/settings/ConfigPageParts.h"

#include "launcher/app/LauncherStyle.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QPixmap>

namespace ConfigPageParts {

int truncated(double value)
{
    // NaN is the one value unequal to itself.
    if (!(value == value))
        return 0;
    // Both limits are tested before the cast, since converting an out-of-range double to int is
    // undefined.
    if (value >= 2147483647.0)
        return 2147483647;
    // Written as a difference because 2147483648 does not fit an int literal.
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(value);
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* widget = named<QLabel>(parent, name);
    widget->setText(text);
    return widget;
}

void addHeading(QWidget* page, QBoxLayout* layout, const char* pictureName, const char* picture, const QString& text)
{
    auto* row = new QHBoxLayout;
    auto* icon = named<QLabel>(page, pictureName);
    icon->setPixmap(QPixmap(picture));
    icon->setMaximumSize(32, 32);
    icon->setScaledContents(true);
    row->addWidget(icon);
    row->addWidget(label(page, "mainHeadingLabel", text));
    row->addStretch(1);
    layout->addLayout(row);
}

QFormLayout* formLayout(const char* name, int verticalSpacing, int left, int top, int right, int bottom)
{
    // Created without a parent; the caller must install it in a widget or another layout, which
    // then owns it.
    auto* form = new QFormLayout;
    form->setObjectName(name);
    form->setHorizontalSpacing(50);
    form->setVerticalSpacing(verticalSpacing);
    form->setContentsMargins(left, top, right, bottom);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

QString pageStyle(const char* pageName, const QString& extra)
{
    // arg binds to this literal alone, so percent signs in the appended rules are left untouched.
    // extra comes last and wins over earlier rules of equal specificity.
    return QString("QWidget#%1 { background-color: #333; }\n"
                   "QGroupBox { background-color: #222; border: none; border-radius: 10px; }\n"
                   "QLabel#mainHeadingLabel { font-family: \"Liberation Sans Narrow\"; font-weight: normal; "
                   "font-size: 24px; }\n"
                   "QLabel:disabled { color: #777; }\n"
                   "QComboBox:disabled { color: #666; }\n"
                   "QCheckBox, QSlider { background-color: transparent; }\n")
               .arg(pageName) +
           LauncherStyle::checkBoxes + LauncherStyle::sliders + extra;
}

void ComboChoice::watch(QComboBox* box)
{
    box_ = box;
    // activated reports user picks, even of the entry already shown, but not setCurrentIndex. The
    // lambda holds this, so the ComboChoice must not move after watch.
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [this] { picked_ = true; });
}

void ComboChoice::loaded()
{
    loaded_ = box_->currentIndex();
    picked_ = false;
}

bool ComboChoice::chosen() const
{
    // The index comparison adds changes made without a pick, such as by setCurrentIndex.
    return picked_ || box_->currentIndex() != loaded_;
}

} // namespace ConfigPageParts
