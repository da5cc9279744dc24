// The logbook page: the pilot's flights with their IGC files. Empty until the logbook
// file arrives; its pilot name is empty.
#pragma once

#include <QString>
#include <QWidget>

class LogBook : public QWidget
{
    Q_OBJECT
public:
    explicit LogBook(QWidget* parent = nullptr);
    ~LogBook() override;

    void load();
    void save();
    QString pilotName() const { return pilotName_; }

signals:
    void analyzeIGC(const QString& path);

private:
    QString pilotName_;
};
