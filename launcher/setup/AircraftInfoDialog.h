// The information panel of the aircraft page: the aircraft's own HTML page, whose
// relative images and links resolve in the aircraft's "info" folder.
#pragma once

#include <QFrame>

class AircraftSelect;
class QTextBrowser;

class AircraftInfoDialog : public QFrame
{
    Q_OBJECT
public:
    explicit AircraftInfoDialog(QWidget* parent = nullptr);
    void setAircraft(AircraftSelect* ac);
    QTextBrowser* browser() const { return info_w_; }

private:
    QTextBrowser* info_w_;
};
