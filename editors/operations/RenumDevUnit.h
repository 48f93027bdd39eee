#pragma once
// "Перенумеровать оборудование...": new numbers for the devices on the
// fire-fighting pipes of the active document's mine.
#include "model/operations/DeviceRenumber.h"

#include <QDialog>

class QPushButton;
class QRadioButton;
class IDocumentWindow;

class TfrmRenumDev : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRenumDev(long long start, QWidget* parent = nullptr);

    QRadioButton* FillFreeButton() const { return m_fillFree; }
    QRadioButton* AfterUzelsButton() const { return m_afterUzels; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    TRenumberMode Mode() const;

private:
    QRadioButton* m_fillFree = nullptr;
    QRadioButton* m_afterUzels = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The refusal of a mine without fire-pipe devices, the dialog, and on OK the
// renumbering with the grids, the schema and the 3D windows told. True when
// the devices were renumbered.
bool ShowRenumberDevicesDialog(IDocumentWindow& document);
